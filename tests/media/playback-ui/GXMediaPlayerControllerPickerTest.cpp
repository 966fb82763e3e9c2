// The playback screen's picking state and music context menu, and its passcode screen when the
// screen has a window of its own, driven through the headless UI.
#include "media/model/GXParentalControlManagerInterface.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXMusicContextMenuUtility.h"
#include "media/playback-ui/GXChapterSubtitleAudioPickerControl.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"

#include "tests/media/doubles/PickerDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/MainStackScope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using State = GXMediaPlayerController::State;

// The music feature's menus as a test sees them: one row, and what was chosen.
class RecordingMenus final : public GXMusicContextMenuUtility {
public:
    // The request is recorded before the refusal check, so asked counts requests that get no
    // provider too. The chooser kept is the one from the latest request, and a test calls it to
    // play the user's choice. A null return means there is nothing to offer.
    pf::IRef<GXProvider> contextMenuProviderForNowPlayingObject(const pf::Value& object, Selection selection) override {
        asked.push_back(object);
        chooser = std::move(selection);
        if (!offersRows) return nullptr;
        return pf::IRef<GXProvider>(GXMediatorProvider::providerWithControls({pf::make<GXMenuItem>()}));
    }
    void handleSelectionForObjectSenderContext(const pf::Value& object, const pf::Ref<pf::Object>& sender,
                                               const pf::Value& context) override {
        // The context is reduced to its address here, so a test can only compare it with the
        // screen and must do so while that screen is alive.
        chosen.push_back({object, sender, context.objectValue().get()});
    }
    struct Choice {
        pf::Value object;
        pf::Ref<pf::Object> sender;
        // The screen asks with itself as the context and holds these menus: a strong hold
        // here would keep the screen, and its now-playing control, past the test.
        const pf::Object* context;
    };
    bool offersRows = true;
    std::vector<pf::Value> asked;
    std::vector<Choice> chosen;
    Selection chooser;
};

// Answers from plain fields whatever asset or category is asked about. A test can change the
// fields between two calls on the same screen to see that the answer is read afresh.
class Parental final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return enabled; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return assetMode; }
    int32_t computeAccessModeForApplianceWithCategoryIdentifier(const std::string& appliance,
                                                                const std::string& category) override {
        // The two identifiers are joined by a slash so that a single string comparison checks
        // both, as in "appliance/category".
        asked.push_back(appliance + "/" + category);
        return settingsMode;
    }
    bool enabled = true;
    int32_t assetMode = 0, settingsMode = 0;
    std::vector<std::string> asked;
};

// Makes an empty passcode screen and remembers what it guards. Nothing here accepts a passcode: a
// test does that itself by swapping the guarded controller back in.
class Passcodes final : public GXParentalControlsPasscodeControllerInterface {
public:
    pf::Ref<GXController> passcodeEntryControllerGuardingHideDigits(pf::Ref<GXController> g, bool) override {
        guarded = g;
        // A new screen is made for each request, so a test that clears this field first can tell
        // by a non-null value that it was asked again.
        screen = pf::make<GXController>();
        return screen;
    }
    pf::Ref<GXController> guarded, screen;
};

// A player of movies and songs whose picture is a plain control.
class ScreenPlayer final : public TracksPlayer {
public:
    // The manager is given the class, not an instance, so these static answers are what describes
    // the player before one exists. The list has to cover the types of the items presented below.
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() {
        return {GXMediaType::movie(), GXMediaType::song(), GXMediaType::musicVideo(), GXMediaType::radioStation()};
    }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return true; }
};

// Holds the doubles and presents items through the real player manager. The doubles are members,
// and the shared hooks get bare addresses or a captured this, so TearDown must unhook them before
// the fixture is destroyed.
class GXMediaPlayerControllerPickerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        manager = GXMediaPlayerManager::sharedInstance();
        // The manager is shared by the whole process, so it is reset here as well as in TearDown.
        // No test then depends on what the one before it left registered or presented.
        manager->_resetForTesting();
        manager->registerPlayerClass<ScreenPlayer>();
        GXMediaPlayerController::install();
        GXParentalControlManagerInterface::setShared(&parental);
        GXParentalControlsPasscodeControllerInterface::setShared(&passcodes);
        menus = pf::make<RecordingMenus>();
        // The factory returns the same object each time, so what the screen asks of its menus can
        // be read from the fixture.
        GXMusicContextMenuUtility::registerUtilityFactory([this] { return pf::Ref<GXMusicContextMenuUtility>(menus); });
        // Observes with no object filter, so the count goes up whoever ends the picking: the
        // screen itself or the finalize() helper. The returned token is needed to remove the
        // observer later.
        finalized = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXChapterSubtitleAudioPickerControlSelectionFinalizedNotification, nullptr, nullptr,
            [this](pf::Notification*) { ++finals; });
    }
    void TearDown() override {
        pf::NotificationCenter::defaultCenter()->removeObserver(finalized.get());
        // The screen is taken from its own stack, not from ui().stack(), because a screen with its
        // own window lives in a different one.
        if (GXMediaPlayerController* shown = manager->presentedController())
            if (GXControllerStack* stack = shown->stack()) stack->removeController(pf::Ref<GXController>(shown));
        ui().settle();
        // The reset comes after the screen has been removed and the UI has settled, since the
        // presented controller is looked up through this manager.
        manager->_resetForTesting();
        // The factory set in SetUp captures the fixture, so leaving it registered would let a
        // later call reach a destroyed object.
        GXMusicContextMenuUtility::registerUtilityFactory(nullptr);
        GXParentalControlManagerInterface::setShared(nullptr);
        GXParentalControlsPasscodeControllerInterface::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    // The item presented through the player manager as the shell presents it, already playing.
    pf::Ref<ScreenPlayer> present(pf::Ref<DescribedItem> item, const pf::Value& options = {}) {
        // The manager creates or finds the player, and the cast then gives access to the scripted
        // fields. If another class came back the result is null, which the callers' assertions on
        // the player catch.
        auto found = pf::dynamicCast<ScreenPlayer>(manager->playerForMediaAsset(pf::IRef<GXMediaAsset>(item), nullptr));
        if (!found) return nullptr;
        found->item = pf::IRef<GXMediaAsset>(item);
        found->list = {found->item};
        // Only a video item gets a picture, so a song is presented with neither a picture nor the
        // visual flag. That difference is what keeps the picker from opening over music.
        found->picture = item->video ? pf::make<GXControl>() : nullptr;
        found->visual = item->video;
        found->length = 600;
        // Playing is set before the presentation so that the screen opens directly on playback,
        // without the start sequence and its resume menu.
        found->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
        manager->presentPlayer(found, options);
        ui().settle();
        return found;
    }
    static pf::Ref<DescribedItem> movie() {
        auto item = pf::make<DescribedItem>(GXMediaType::movie(), "movie");
        item->name = "The Long Way Home";
        return item;
    }
    static pf::Ref<DescribedItem> song(pf::Ref<GXMediaType> type = GXMediaType::song()) {
        auto item = pf::make<DescribedItem>(type, "song");
        // Of the music types only the music video counts as video, so present() gives it a picture
        // while a song or a radio station gets none.
        item->video = type == GXMediaType::musicVideo();
        item->name = "Blue Train";
        return item;
    }
    GXMediaPlayerController* screen() const { return manager->presentedController(); }
    // Null both when no screen is presented and when the content is something else, so a false
    // result can be read as "not picking".
    GXChapterSubtitleAudioPickerControl* picker() const {
        return screen() ? dynamic_cast<GXChapterSubtitleAudioPickerControl*>(screen()->content()) : nullptr;
    }
    // Sends only the button-down event, with no release. The same call opens the picker and, when
    // it is already open, closes it.
    void contextMenu() {
        ui().postEvent(GXEvent::eventWithActionValue(kGXRemoteContextMenu, kGXEventValueButtonDown));
        ui().settle();
    }
    // Ends the picking as the picker's own announcement would, optionally with user info such as
    // the request to remain paused. It also raises finals, because the fixture listens to the same
    // notification.
    void finalize(const pf::Value& userInfo = {}) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXChapterSubtitleAudioPickerControlSelectionFinalizedNotification, nullptr, userInfo);
        ui().settle();
    }

    MainStackScope mainStack;
    MusicSettings settings;
    Parental parental;
    Passcodes passcodes;
    pf::Ref<RecordingMenus> menus;
    pf::Ref<GXMediaPlayerManager> manager;
    pf::Ref<pf::Object> finalized;
    // Never reset within a test, so expectations on it are running totals.
    int finals = 0;
};

}  // namespace

// One screen goes through all the cases. With a duration of 600, 599.5 elapsed leaves 0.5 seconds
// and the player stays paused, while 599 leaves exactly 1 second and it plays on. With NAN no
// remaining time can be worked out, and playback resumes.
TEST_F(GXMediaPlayerControllerPickerTest, TheContextMenuPausesAVideoAndClosingPlaysOnUnlessTheEndIsNear) {
    struct Case {
        const char* name;
        double duration, elapsed;
        pf::Value userInfo;
        bool plays;
    } cases[] = {
        {"half a second left", 600, 599.5, {}, false},
        {"one second left", 600, 599, {}, true},
        {"no known duration", NAN, 10, {}, true},
        {"a speaker still switching",
         600,
         10,
         pf::Value::dictionary({{kGXChapterSubtitleAudioPickerControlSelectionFinalizedShouldRemainPaused, true}}),
         false},
    };
    auto player = present(movie());
    ASSERT_TRUE(player && screen());
    for (const Case& c : cases) {
        // The previous case may have left the player paused. Without this the pause expected below
        // could be a leftover and would prove nothing.
        player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
        contextMenu();
        ASSERT_EQ(screen()->state(), State::ChaptersSubtitlesAndAlternateAudioPicking) << c.name;
        EXPECT_EQ(player->state, kGXMediaPlayerStatePaused) << c.name;
        ASSERT_TRUE(picker()) << c.name;
        EXPECT_EQ(picker()->player(), player.get());
        // The cursor is looked for among the screen's direct subviews, beside the picker and not
        // inside it.
        bool cursor = false;
        for (const auto& child : screen()->subviews()) cursor = cursor || dynamic_cast<GXCursorControl*>(child.get());
        EXPECT_TRUE(cursor) << "the focus cursor comes with the picker";

        // The times change only after the picker has opened, so the result depends on what the
        // player reports at closing time.
        player->length = c.duration, player->elapsed = c.elapsed;
        finalize(c.userInfo);
        // The screen's Playing state means that the picture is back, not that the player runs. It
        // is expected even in the cases where the player stays paused.
        EXPECT_EQ(screen()->state(), State::Playing) << c.name;
        EXPECT_EQ(player->state == kGXMediaPlayerStatePlaying, c.plays) << c.name;
        EXPECT_EQ(screen()->content(), player->picture.get()) << c.name;
    }
}

// Three ways of closing are tried on one screen, and finals rises by one each time, so a double
// announcement would show up as well as a missing one.
TEST_F(GXMediaPlayerControllerPickerTest, ThePickerClosesOnTheContextMenuOnMenuAndWhenPlaybackStartsElsewhere) {
    auto player = present(movie());
    ASSERT_TRUE(player);
    contextMenu();
    ASSERT_TRUE(picker());
    contextMenu();
    EXPECT_EQ(finals, 1) << "a second press closes it";
    EXPECT_EQ(screen()->state(), State::Playing);

    contextMenu();
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(finals, 2);
    ASSERT_TRUE(screen()) << "Menu closes the picker, not the screen";
    EXPECT_EQ(screen()->state(), State::Playing);

    contextMenu();
    ASSERT_TRUE(picker());
    // The state is changed on the player itself, without any key press, so the screen can only
    // learn of it by following the player.
    player->setStateWithError(kGXMediaPlayerStateFastForwardLevel1, nullptr);
    ui().settle();
    EXPECT_EQ(finals, 3) << "scanning from a remote app ends the picking";
    EXPECT_EQ(screen()->state(), State::Playing);
}

// Covers two separate reasons for refusing the picker: a song that has no picture, and a movie
// that has one but is still loading.
TEST_F(GXMediaPlayerControllerPickerTest, NoPickerWithoutAPictureOrWhileThePlayerLoads) {
    auto player = present(song());
    ASSERT_TRUE(player && screen());
    contextMenu();
    EXPECT_EQ(screen()->state(), State::Playing) << "music has no tracks to pick";
    EXPECT_FALSE(picker());

    // The song's presentation is ended first, so that screen() refers to the movie's screen from
    // here on.
    manager->endPresentation();
    ui().settle();
    player = present(movie());
    // Loading has to be set after present(), which leaves its player in the playing state.
    player->setStateWithError(kGXMediaPlayerStateLoading, nullptr);
    contextMenu();
    EXPECT_EQ(screen()->state(), State::Playing);
    EXPECT_EQ(player->state, kGXMediaPlayerStateLoading) << "left alone";
}

// Asks the screen for its providers directly instead of pressing the button. The enabled flags are
// set on the menus during such a request, so each check of a flag follows a new request made under
// the changed conditions.
TEST_F(GXMediaPlayerControllerPickerTest, MusicOffersItsContextMenuAndPassesTheChoiceOn) {
    struct Case {
        const char* name;
        pf::Ref<DescribedItem> item;
        bool offered;
    } cases[] = {
        {"song", song(), true},
        {"music video", song(GXMediaType::musicVideo()), true},
        {"movie", movie(), false},
    };
    for (const Case& c : cases) {
        present(c.item);
        ASSERT_TRUE(screen()) << c.name;
        // The one-time hint has asked for the menu as the song started.
        menus->asked.clear();
        EXPECT_EQ(screen()->providersForContextMenu().size(), c.offered ? 1u : 0u) << c.name;
        // The count shows that for a movie the menus are not even asked, which an empty result
        // alone would not tell.
        EXPECT_EQ(menus->asked.size(), c.offered ? 1u : 0u) << c.name;
        EXPECT_FALSE(screen()->cancelProviderForContextMenu());
        manager->endPresentation();
        ui().settle();
    }

    auto sent = song();
    sent->olvent = true;
    present(sent);
    EXPECT_TRUE(screen()->providersForContextMenu().empty()) << "a sender's song has its own controls";
    manager->endPresentation();
    ui().settle();

    auto item = song();
    auto player = present(item);
    menus->offersRows = false;
    EXPECT_TRUE(screen()->providersForContextMenu().empty()) << "no provider, nothing offered";
    menus->offersRows = true;
    // Mode 1 blocks the settings category here, but only while access control is on. The same mode
    // is left in place below when the control is switched off, and the flag becomes true again.
    parental.settingsMode = 1;
    ASSERT_EQ(screen()->providersForContextMenu().size(), 1u);
    EXPECT_FALSE(menus->melviraSettingsEnabled()) << "speaker settings blocked by parental controls";
    EXPECT_EQ(parental.asked.back(), "com.zelto.dorvane.appliance.settings/settings-melvira");
    parental.enabled = false;
    // The result is dropped on purpose: the call is made to bring the flags on the menus up to
    // date with the new parental setting.
    screen()->providersForContextMenu();
    EXPECT_TRUE(menus->melviraSettingsEnabled());
    EXPECT_TRUE(menus->startMerrowEnabled() && menus->createStationEnabled() && !menus->buyRadioTrackEnabled());

    // A track of the radio service may be bought, but is no library item.
    auto radio = pf::make<KRXDataClient>("radio", kKRXDataClientTypeRadio);
    auto data = pf::make<KRXDataItem>(radio);
    data->setValueWithoutTransactionForProperty(kKRXDataTypeSong, kKRXDataPropertyMediaType);
    // The item is exchanged under the running screen, so the next request must read it from the
    // player and not from a copy taken when the screen opened.
    player->item = pf::IRef<GXMediaAsset>(pf::make<GXStreamingMediaAsset>(data));
    ASSERT_EQ(screen()->providersForContextMenu().size(), 1u);
    EXPECT_TRUE(menus->buyRadioTrackEnabled());
    // The flags are joined with "or", so a single one left on fails the check.
    EXPECT_FALSE(menus->startMerrowEnabled() || menus->createStationEnabled() || menus->browseArtistEnabled() ||
                 menus->storeViewAlbumEnabled() || menus->addRemoveToWishListEnabled() || menus->onTheGoEnabled() ||
                 menus->navigateToArtistForBrowseArtist() || menus->navigateToAlbumForBrowseAlbum());
    // The song goes back before the choice is made. The chooser still held came with the radio
    // track's request, yet the song is expected below: the choice applies to the item the player
    // has when the user chooses.
    player->item = pf::IRef<GXMediaAsset>(item);

    auto sender = pf::make<GXMenuItem>();
    menus->chooser(pf::Value(pf::Ref<pf::Object>(sender)));
    ASSERT_EQ(menus->chosen.size(), 1u);
    EXPECT_EQ(menus->chosen[0].object.objectValue().get(), static_cast<pf::Object*>(item.get()));
    EXPECT_EQ(menus->chosen[0].sender.get(), static_cast<pf::Object*>(sender.get()));
    EXPECT_EQ(menus->chosen[0].context, static_cast<pf::Object*>(screen()));
}

// Runs once with the screen in a window of its own and once in the main stack. Mode 2 makes the
// screen ask for a passcode, which takes it off its stack while the presentation must live on.
TEST_F(GXMediaPlayerControllerPickerTest, APasscodeScreenStandingInForTheScreenDoesNotEndThePresentation) {
    parental.assetMode = 2;
    for (bool ownWindow : {true, false}) {
        // Cleared so that the assertion below speaks for this pass and not for the one before.
        passcodes.screen = nullptr;
        auto item = movie();
        // The player is set up by hand because present() would start it playing, and a playing
        // player skips the start sequence that asks for the passcode.
        auto found = pf::dynamicCast<ScreenPlayer>(manager->playerForMediaAsset(pf::IRef<GXMediaAsset>(item), nullptr));
        ASSERT_TRUE(found);
        found->item = pf::IRef<GXMediaAsset>(item);
        found->list = {found->item};
        found->picture = pf::make<GXControl>();
        found->visual = true;
        found->state = kGXMediaPlayerStateStopped;
        // The option is the opposite of the loop variable: ownWindow true passes nonWindowedMode
        // false.
        manager->presentPlayer(found, pf::Value::dictionary({{"nonWindowedMode", !ownWindow}}));
        ui().settle();
        ASSERT_TRUE(passcodes.screen) << "the passcode is asked for";
        // The stack is taken from the passcode screen, since it is the main one in only one of the
        // two passes. The swap back must happen on that same stack.
        GXControllerStack* stack = passcodes.screen->stack();
        ASSERT_TRUE(stack);
        EXPECT_EQ(stack == &ui().stack(), !ownWindow);
        auto guarded = pf::dynamicCast<GXMediaPlayerController>(passcodes.guarded);
        ASSERT_TRUE(guarded);
        EXPECT_EQ(guarded->player(), pf::Ref<GXMediaPlayer>(found)) << "the screen keeps its player " << ownWindow;
        EXPECT_EQ(guarded->state(), State::PINEntry);

        // The passcode is accepted: the passcode screen hands the screen back and playback starts.
        stack->swapController(guarded);
        ui().settle();
        // The very controller that was guarded has to be the presented one again, not a second
        // screen made for the same player.
        EXPECT_EQ(manager->presentedController(), guarded.get()) << ownWindow;
        EXPECT_EQ(guarded->state(), State::Playing) << ownWindow;
        EXPECT_EQ(found->state, kGXMediaPlayerStatePlaying) << ownWindow;
        EXPECT_EQ(guarded->content(), found->picture.get()) << ownWindow;
        // Ends this pass's presentation so that the next one starts with nothing presented.
        manager->endPresentation();
        ui().settle();
    }
}
