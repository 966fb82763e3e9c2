// The slideshow settings screen through the headless harness, over a real preview player of
// ready photos and in-memory music libraries. The gallery test draws its menus into
// test-artifacts/slideshow-settings-720.png and -1080.png, to be looked at.

#include "photos/GXSlideshowSettingsController.h"

#include "media/model/GXPhotoMediaCollection.h"
#include "media/player/GXLumoraLibraryUtilitiesAccess.h"
#include "photos/HNOstrelPhotoPlayerRegistration.h"
#include "photos/KRXSlideshowPlaylistController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/photos/MusicLibraryTestSupport.h"
#include "tests/photos/PhotoPlayerTestSupport.h"
#include "tests/photos/WalkingLibrary.h"
#include "tests/support/ui/GallerySheet.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/lists/GXOstrelMenuView.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace musictest;
using namespace phototest;

class SettingsScreenTest : public vtest::UIHarnessTest {
protected:
    // Shared objects are pointed at this test's doubles before a screen exists. The stored style,
    // transition and time are set as well, since they outlive a test; several tests count on
    // Reflections and Dissolve as the starting choice.
    void SetUp() override {
        HNOstrelPhotoPlayerRegisterWithPlayerManager();
        KRXLNSManagerInterface::setShared(&lanshare);
        library = pf::make<WalkingLibrary>();
        GXLumoraLibraryUtilitiesAccess::sharedInstance()->setLumoraUtilitiesDelegate(pf::IRef<GXLumoraUtilities>(library));
        auto facade = KRXSettingsFacade::sharedInstance();
        facade->setOstrelSlideshowStyle("Reflections");
        facade->setSlideshowSelectedTransitionName("Dissolve");
        facade->setSlideshowSecondsPerSlide(3);
    }
    void TearDown() override {
        // The screen leaves the stack while the harness and the doubles still exist. A screen that
        // was already removed, as by the memory notices, has no stack and is skipped.
        if (screen && screen->stack()) screen->stack()->removeController(screen);
        screen = nullptr;
        // The music choice is shared too and would otherwise show up in the next test's music row.
        KRXSettingsFacade::sharedInstance()->setOstrelSlideshowMusicSetting(nullptr);
        GXLumoraLibraryUtilitiesAccess::sharedInstance()->setLumoraUtilitiesDelegate(nullptr);
        // The shared pointer refers to a member of this fixture, so it is cleared before that
        // member goes away.
        KRXLNSManagerInterface::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }

    void open(bool withPlay = true) {
        // A plain controller lies beneath, so the stack is not left empty when the settings screen
        // is removed.
        ui().pushController(pf::make<GXViewController>());
        auto collection = pf::make<GXPhotoMediaCollection>(pf::Value());
        collection->setMediaAssets(plainPhotos(4));
        GXSlideshowSettingsController::PlayHandler play;
        // Without a play row wanted, the handler stays an empty function, and that is how the
        // screen learns there is nothing to play.
        if (withPlay) play = [this](GXSlideshowSettingsController* controller) { played.push_back(controller); };
        screen = GXSlideshowSettingsController::initWithMediaCollectionPlayHandler(collection, play);
        ui().pushController(screen);
        ui().settle();
    }
    GXListView& list() const { return *screen->ostrelMenuView()->list(); }
    // Asks the screen for the row and not the list for what it currently draws, so the answer
    // reflects the present settings even for a row out of sight. Null means either no such row or
    // one that is no GXMenuItem.
    pf::Ref<GXMenuItem> item(int32_t section, int32_t row) {
        auto made = screen->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(section, row));
        return made ? pf::dynamicCast<GXMenuItem>(*made) : nullptr;
    }
    // A section without an answer reads as -1, which keeps it apart from a section with 0 rows.
    int32_t rows(int32_t section) { return screen->listNumberOfRowsInSection(list(), section).value_or(-1); }
    pf::Ref<pf::IndexPath> focused() const { return list().selectedIndexPath(); }
    void focus(int32_t section, int32_t row) {
        list().selectRowAtIndexPath(*pf::IndexPath::make(section, row));
        ui().runUntilIdle();
    }
    // The focus is placed directly, but the choice itself goes through the remote's Select button
    // and so takes the same path as a user's press.
    void select(int32_t section, int32_t row) {
        focus(section, row);
        ui().press(kGXRemoteSelectButton);
        ui().runUntilIdle();
    }
    // The list reports a row's focus once it has stopped moving onto it: the settle starts then.
    bool waitForFocusNotice(int32_t section, int32_t row) {
        // Checks the path as well as the flag, because a settle still running for the row just
        // left must not count as the new row's.
        auto settling = [&] {
            const pf::IndexPath* path = screen->ignoreRepeatEventsForIndexPath();
            return screen->focusSettling() && path && path->isEqual(*pf::IndexPath::make(section, row));
        };
        // Waits at most 100 * 0.02 = 2 s. The small step keeps the result close to the true start:
        // 1.9 s after returning, at most about 1.92 s of settling have passed, so a limit of 2 s
        // can be tested from both sides.
        for (int i = 0; i < 100 && !settling(); ++i) ui().advance(0.02);
        return settling();
    }
    // A theme switch of the preview passes through black before the new theme shows.
    bool previewSwitching() const { return screen->ostrelMenuView()->themeSwitchInFlight(); }
    std::string previewTheme() const { return screen->ostrelMenuView()->currentTheme(); }
    // Finds a theme by the key stored on its row's layer, not by its shown text. It gives -1 for a
    // theme that is not offered, which the first test uses to check for absence.
    int32_t themeRow(const std::string& key) {
        for (int32_t row = 0; row < rows(2); ++row)
            if (item(2, row)->layer()->valueForKey("slideshowStyle").stringValue() == key) return row;
        return -1;
    }

    // Members are destroyed in reverse order, so the scope, declared first, outlasts the others.
    ManagerScope scope;
    Lanshare lanshare;
    pf::Ref<WalkingLibrary> library;
    // Held here as well as by the stack, so a test can still compare it after the stack has let it
    // go.
    pf::Ref<GXSlideshowSettingsController> screen;
    std::vector<GXSlideshowSettingsController*> played;
};

}  // namespace

TEST_F(SettingsScreenTest, ThePlayRowAndItsHeaderComeOnlyWithAPlayHandler) {
    struct Row {
        bool withPlay;
        int32_t playRows;
        bool settingsHeader;
    };
    for (Row row : {Row{true, 1, true}, Row{false, 0, false}}) {
        SCOPED_TRACE(row.withPlay ? "with play" : "without play");
        open(row.withPlay);
        // There are three sections in both cases. Without a play handler the first one merely has
        // no rows, so the settings stay section 1 and the themes section 2.
        EXPECT_EQ(screen->numberOfSectionsInList(list()), 3);
        EXPECT_EQ(rows(0), row.playRows);
        EXPECT_EQ(rows(1), 4);
        auto header = screen->listSectionHeaderForSection(list(), 1);
        EXPECT_EQ(header && *header, row.settingsHeader);
        // Floating and the cover cascade are no slideshows of a collection; Random comes first.
        EXPECT_EQ(item(2, 0)->layer()->valueForKey("slideshowStyle").stringValue(), "Random");
        EXPECT_EQ(themeRow("Floating"), -1);
        EXPECT_EQ(themeRow("CoverCascade"), -1);
        ASSERT_TRUE(focused());
        if (row.withPlay) {
            EXPECT_TRUE(focused()->isEqual(*pf::IndexPath::make(0, 0)));
            // With a play row the focus starts on it, so a bare Select must start the show and
            // pass this very screen to the handler.
            ui().press(kGXRemoteSelectButton);
            ui().runUntilIdle();
            EXPECT_EQ(played, std::vector<GXSlideshowSettingsController*>{screen.get()});
        } else {
            // Without a play row the focus goes to the stored theme, which also wears the check
            // mark.
            EXPECT_TRUE(focused()->isEqual(*pf::IndexPath::make(2, themeRow("Reflections"))));
            EXPECT_TRUE(item(2, themeRow("Reflections"))->accessories().count(kGXMenuItemAccessoryCheckMark));
        }
        ui().stack().removeController(screen);
        ui().settle();
    }
}

TEST_F(SettingsScreenTest, ARowPreviewsOnlyOnceTheFocusHasRestedOnItForTwoSeconds) {
    open(false);
    const int32_t reflections = themeRow("Reflections");
    // Two themes have to lie above Reflections. Row 0 is Random, so the upper one, reflections -
    // 2, must be at least row 1.
    ASSERT_GT(reflections, 2);
    EXPECT_EQ(previewTheme(), "Reflections");
    // Up across two themes: the first is left 1.9 s after its focus arrived, and then more than
    // 2 s pass: it is never previewed.
    ui().press(kGXRemoteUpButton);
    ASSERT_TRUE(waitForFocusNotice(2, reflections - 1));
    ui().advance(1.9);
    ui().press(kGXRemoteUpButton);
    ASSERT_TRUE(waitForFocusNotice(2, reflections - 2));
    ui().advance(1.9);
    // About 3.8 s have passed since the first row got the focus, but just 1.9 s on the second one.
    // A timer that kept running across the move would have switched by now.
    EXPECT_FALSE(previewSwitching());
    EXPECT_EQ(previewTheme(), "Reflections");
    ui().advance(0.1);
    EXPECT_TRUE(previewSwitching());
    // The switch has begun but goes through black, so the new theme's name is read after another
    // second.
    ui().advance(1.0);
    EXPECT_EQ(previewTheme(), item(2, reflections - 2)->layer()->valueForKey("slideshowStyle").stringValue());
}

TEST_F(SettingsScreenTest, RestingOnRandomDrawsAThemeTwelveAndTwentyTwoSecondsAfterTheFocusArrives) {
    open(false);
    focus(2, 3);
    ASSERT_TRUE(waitForFocusNotice(2, 3));
    // Two seconds of rest and one for the switch: the preview now shows row 3's theme, a known one
    // to compare the first draw with.
    ui().advance(3.0);
    const std::string before = previewTheme();
    EXPECT_EQ(before, item(2, 3)->layer()->valueForKey("slideshowStyle").stringValue());
    for (int i = 0; i < 3; ++i) ui().press(kGXRemoteUpButton);  // onto Random
    ASSERT_TRUE(waitForFocusNotice(2, 0));
    std::vector<std::string> drawn;
    for (double tick : {12.0, 10.0}) {
        // The first round waits 11.9 s. The second waits 10 - 0.1 - 1.0 = 8.9 s, because the
        // second spent watching the last switch already belongs to its ten. Both end 0.1 s short,
        // so that a draw that comes early is caught.
        ui().advance(tick - 0.1 - (drawn.empty() ? 0 : 1.0));
        EXPECT_FALSE(previewSwitching()) << tick;
        EXPECT_TRUE(screen->randomThemeSwapping());
        ui().advance(0.1);
        EXPECT_TRUE(previewSwitching()) << tick;
        ui().advance(1.0);
        drawn.push_back(previewTheme());
    }
    // Each draw has to differ from the theme on show, otherwise the change would not be visible.
    EXPECT_NE(drawn[0], before);
    EXPECT_NE(drawn[1], drawn[0]);
    for (const std::string& theme : drawn) {
        EXPECT_NE(theme, "Random");
        EXPECT_NE(theme, "CoverCascade");
    }
    // Leaving Random ends the drawing by the time the new row has been rested on for two seconds.
    ui().press(kGXRemoteDownButton);
    ASSERT_TRUE(waitForFocusNotice(2, 1));
    ui().advance(2.0);
    EXPECT_FALSE(screen->randomThemeSwapping());
}

TEST_F(SettingsScreenTest, ClassicOpensItsDetailsWhereTheTimePerSlideSteps) {
    open(false);
    // PhotoWall is the contrast to Classic: choosing it stores the style and stays in the main
    // menu, whereas Classic stores its style and opens a further menu.
    select(2, themeRow("PhotoWall"));
    EXPECT_EQ(KRXSettingsFacade::sharedInstance()->ostrelSlideshowStyle(), "PhotoWall");
    EXPECT_EQ(screen->currentMenuType(), GXSlideshowSettingsController::kMainMenu);

    select(2, themeRow("Classic"));
    EXPECT_EQ(KRXSettingsFacade::sharedInstance()->ostrelSlideshowStyle(), "Classic");
    ASSERT_EQ(screen->currentMenuType(), GXSlideshowSettingsController::kThemeDetailsMenu);
    // Expected texts in these tests are string keys. In this file the gallery test alone puts the
    // shipped texts into the bundle.
    EXPECT_EQ(screen->ostrelMenuView()->title(), "SlideshowSettingsClassicMenuTitle");
    EXPECT_EQ(rows(1), 14);
    ASSERT_TRUE(focused());
    EXPECT_TRUE(focused()->isEqual(*pf::IndexPath::make(1, 2)));  // Dissolve, the stored one

    struct Step {
        int64_t stored, next;
    };
    // From 20 the time wraps round to 2, and 5 goes on to 10. A stored 7 also leads to 2 and not
    // to the next larger value. Each value is stored behind the screen's back, so the row has to
    // read the setting when it is pressed.
    for (Step step : {Step{20, 2}, Step{7, 2}, Step{5, 10}}) {
        SCOPED_TRACE(step.stored);
        KRXSettingsFacade::sharedInstance()->setSlideshowSecondsPerSlide(step.stored);
        select(0, 0);
        EXPECT_EQ(KRXSettingsFacade::sharedInstance()->slideshowSecondsPerSlide(), step.next);
    }

    // A transition looked at but not chosen goes back when the details are left.
    focus(1, 1);
    ui().advance(2.0);
    EXPECT_EQ(screen->ostrelMenuView()->currentTransitions(), "Cube");
    ui().press(kGXRemoteMenuButton);
    ui().runUntilIdle();
    EXPECT_EQ(screen->currentMenuType(), GXSlideshowSettingsController::kMainMenu);
    EXPECT_EQ(screen->ostrelMenuView()->currentTransitions(), "Dissolve");
    EXPECT_EQ(KRXSettingsFacade::sharedInstance()->slideshowSelectedTransitionName(), "Dissolve");
}

TEST_F(SettingsScreenTest, NotSpecifiedRemovesTheChoiceAndMutesThePreview) {
    Library den(kKRXDataServerTypeLibrary, MusicClient::Connect::now);
    den.choose(KRXSettingsFacade::ostrelSlideshowAllSongsPlaylistID());
    lanshare.computers = {den.server};
    open();
    EXPECT_EQ(item(1, 2)->rightJustifiedText(), "MusicAllSongsListHeader");
    select(1, 2);
    ASSERT_EQ(screen->currentMenuType(), GXSlideshowSettingsController::kMusicLibraryMenu);
    // Opening the screen and then the library menu adds up to a single request for computers, with
    // this one type.
    EXPECT_EQ(lanshare.askedTypes, std::vector<uint32_t>{10});
    EXPECT_EQ(item(1, 0)->text(), "Den");
    EXPECT_TRUE(focused()->isEqual(*pf::IndexPath::make(1, 0)));  // the chosen library

    // The row above the libraries clears the whole choice. A setting that is gone and a muted
    // player are checked separately, because the preview runs on and would otherwise go on playing
    // the old music.
    select(0, 0);
    EXPECT_FALSE(KRXSettingsFacade::sharedInstance()->ostrelSlideshowMusicSetting());
    ASSERT_TRUE(screen->ostrelMenuView()->slideshowPhotoPlayer());
    EXPECT_TRUE(screen->ostrelMenuView()->slideshowPhotoPlayer()->muted());
    ui().press(kGXRemoteMenuButton);
    ui().runUntilIdle();
    EXPECT_EQ(item(1, 2)->rightJustifiedText(), "SlideshowSettingsDefaultMusicNotSpecified");
}

TEST_F(SettingsScreenTest, AConnectedLibraryListsItsPlaylistsAndAnotherGoesThroughThePlaylistScreen) {
    struct Row {
        const char* name;
        MusicClient::Connect connect;
        bool connectedFirst;
        bool empty;
    };
    // The rows differ in whether the library is connected before it is chosen. One that is not
    // goes through the playlist screen, which connects it and then leaves, so each row must end
    // with the settings screen on top in its playlist menu.
    for (Row row : {Row{"connected", MusicClient::Connect::now, true, false},
                    Row{"connected, no playlists", MusicClient::Connect::now, true, true},
                    Row{"not connected", MusicClient::Connect::now, false, false}}) {
        SCOPED_TRACE(row.name);
        Library den(kKRXDataServerTypeLibrary, row.connect);
        // The empty library is put in before connecting, so the client has no playlists from the
        // start.
        if (row.empty) den.client->setLibrary(pf::make<KRXDataLibrary>());
        if (row.connectedFirst) den.client->connect();
        lanshare.computers = {den.server};
        open();
        select(1, 2);
        select(1, 0);
        ui().settle();
        ASSERT_EQ(screen->currentMenuType(), GXSlideshowSettingsController::kPlaylistMenu);
        EXPECT_EQ(ui().stack().controllers().back().get(), screen.get()) << "the playlist screen removed itself";
        EXPECT_EQ(screen->ostrelMenuView()->title(), "MusicNameInList");
        EXPECT_EQ(item(0, 0)->text(), "MusicAllSongsListHeader");
        if (row.empty) {
            // Without playlists their section is dropped altogether, and the row for all songs
            // remains on its own in section 0.
            EXPECT_EQ(screen->numberOfSectionsInList(list()), 1);
        } else {
            ASSERT_EQ(screen->numberOfSectionsInList(list()), 2);
            EXPECT_EQ(rows(1), 2);
            // Choosing a playlist stores it and keeps the menu open.
            select(1, 0);
            auto chosen = KRXSettingsFacade::sharedInstance()->ostrelSlideshowMusicSetting();
            ASSERT_TRUE(chosen);
            EXPECT_EQ(chosen->serverID(), pf::Value("den"));
            EXPECT_EQ(screen->currentMenuType(), GXSlideshowSettingsController::kPlaylistMenu);
            EXPECT_TRUE(item(1, 0)->accessories().count(kGXMenuItemAccessoryCheckMark));
        }
        // The library lives for one round of the loop, so the screen that uses it is removed
        // before the round ends. The choice is cleared as well, so that the next round opens
        // without a stored playlist.
        ui().stack().removeController(screen);
        ui().settle();
        KRXSettingsFacade::sharedInstance()->setOstrelSlideshowMusicSetting(nullptr);
    }
}

TEST_F(SettingsScreenTest, ALibraryThatCannotBeConnectedLeavesTheSettingsOnTheLibraryMenu) {
    Library den(kKRXDataServerTypeLibrary, MusicClient::Connect::fails);
    lanshare.computers = {den.server};
    open();
    select(1, 2);
    select(1, 0);
    ui().settle();
    // This reference keeps the playlist screen alive while the plain pointer below is in use.
    auto top = ui().stack().controllers().back();
    auto* playlists = dynamic_cast<KRXSlideshowPlaylistController*>(top.get());
    ASSERT_NE(playlists, nullptr);
    // A failed connection keeps the playlist screen on top with an alert as its view, unlike a
    // success, where it removes itself. Menu then leads back to the libraries, not to the main
    // menu.
    EXPECT_NE(dynamic_cast<GXAlertControl*>(playlists->view()), nullptr);
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(ui().stack().controllers().back().get(), screen.get());
    EXPECT_EQ(screen->currentMenuType(), GXSlideshowSettingsController::kMusicLibraryMenu);
}

TEST_F(SettingsScreenTest, AChoiceWhoseLibraryIsAwayIsKeptAndReadsUnavailable) {
    // Optional, so that the library can be destroyed in the middle of the test: it has to exist
    // for the choice to be made and be gone when the screen opens. The list of computers stays
    // empty throughout.
    std::optional<Library> den(std::in_place, kKRXDataServerTypeLibrary, MusicClient::Connect::now);
    den->choose(uint64_t(den->road));
    den.reset();
    open();
    EXPECT_EQ(item(1, 2)->rightJustifiedText(), "SlideshowSettingsDefaultMusicUnavailable");
    // A library that is away must not cost the user the choice, so the setting stays and just the
    // row's text changes.
    ASSERT_TRUE(KRXSettingsFacade::sharedInstance()->ostrelSlideshowMusicSetting());
    EXPECT_TRUE(screen->defaultMusicSettings());
}

TEST_F(SettingsScreenTest, TheSecondMemoryNoticeRemovesTheScreenFromUnderADialog) {
    open();
    auto dialog = pf::make<GXViewController>();
    // The dialog lies above the settings screen, so the screen has to be taken out of the middle
    // of the stack and not simply popped.
    ui().pushController(dialog);
    ui().settle();
    auto center = pf::NotificationCenter::defaultCenter();
    center->postNotificationNameObject(GXMemoryPressureNotification, nullptr);
    ui().settle();
    // The two notices act in steps: the first gives up the player and leaves the screen where it
    // is, the second removes the screen itself.
    EXPECT_FALSE(screen->ostrelMenuView()->slideshowPhotoPlayer()) << "the first stops the preview";
    EXPECT_TRUE(screen->stack());
    center->postNotificationNameObject(GXMemoryPressureNotification, nullptr);
    ui().settle();
    auto controllers = ui().stack().controllers();
    EXPECT_EQ(std::count(controllers.begin(), controllers.end(), pf::Ref<GXController>(screen)), 0);
    EXPECT_EQ(controllers.back().get(), dialog.get());
}

class SettingsScreenGallery : public SettingsScreenTest, public testing::WithParamInterface<int> {};

TEST_P(SettingsScreenGallery, TheFourMenus) {
    int lines = GetParam();
    // The size is set before ui() is first called, and the bundle folder is filled after it.
    useSize(lines * 16 / 9, lines);
    Library den(kKRXDataServerTypeLibrary, MusicClient::Connect::now);
    // Connected in advance, so choosing the library leads straight to its playlists without the
    // playlist screen in between.
    den.client->connect();
    lanshare.computers = {den.server};
    ui();
    // The shipped English texts, in the harness's bundle for this test.
    const std::string bundle = root().path() + "/Applications/Vimmera.app";
    std::filesystem::copy_file(VIMMERA_SOURCE_RESOURCES "/strings/en.lproj/Localizable.strings",
                               bundle + "/Localizable.strings", std::filesystem::copy_options::overwrite_existing);
    // The string manager is shared and has to be told that the file has changed before the screen
    // asks it for texts.
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
    std::vector<pf::Ref<pf::Image>> shots;
    auto shoot = [&] {
        // Settling first lets menus come to rest, so that a shot does not catch one halfway
        // through a change.
        ui().settle();
        shots.push_back(ui().screenshot());
    };
    open();
    shoot();
    select(2, themeRow("Classic"));
    shoot();
    // Leaves the Classic details first, since row 2 of section 1 is the music row in the main menu
    // alone.
    ui().press(kGXRemoteMenuButton);
    select(1, 2);
    shoot();
    select(1, 0);
    shoot();
    ASSERT_EQ(shots.size(), 4u);
    vtest::writeGallerySheet(shots, "slideshow-settings", lines);
    // Neighbouring shots must differ: a menu that failed to open would repeat the picture before
    // it.
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_NE(shots[i]->pngData(), shots[i - 1]->pngData()) << i;
    // Removing the texts and announcing the change again puts the string keys back for later
    // tests, which compare against them.
    std::filesystem::remove(bundle + "/Localizable.strings");
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
}

INSTANTIATE_TEST_SUITE_P(Lines, SettingsScreenGallery, testing::Values(720, 1080));

TEST_F(SettingsScreenTest, TheMusicRowNamesTheChosenPlaylistOnceItsLibraryAnswers) {
    Library den(kKRXDataServerTypeLibrary, MusicClient::Connect::now);
    // The choice stores the playlist by its number and not by its name, so the name has to be
    // looked up in the library before the row can show "Road".
    den.choose(uint64_t(den.road));
    open();
    // The computer was connected for the lookup, which asked for the names only.
    EXPECT_EQ(lanshare.connects, 1);
    ASSERT_TRUE(screen->defaultPlaylistName());
    EXPECT_EQ(*screen->defaultPlaylistName(), "Road");
    EXPECT_EQ(item(1, 2)->rightJustifiedText(), "Road");
    // (The preview's player, made before it is told it owns no music, may ask too.)
    size_t namesOnly = 0;
    // Counts the queries whose property list is exactly the name. Others are let through, so an
    // extra query by the player does not fail the test, while a second lookup of the name does.
    for (const auto& query : den.client->asked())
        if (query->properties() == std::vector<std::string>{kKRXDataPropertyName}) ++namesOnly;
    EXPECT_EQ(namesOnly, 1u);
}
