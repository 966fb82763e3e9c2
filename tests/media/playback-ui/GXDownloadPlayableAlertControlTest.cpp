/*
 * Exercises the alert that offers to play a downloaded title: when it may appear, what its buttons
 * do and how it is laid out. A test builds a title, passes it to post, and checks whether the
 * dialog came up or the alert is waiting. Waiting has two forms: for artwork, with a ten-second
 * limit, and for a free moment, with a retry about every five seconds. The retry timer and the
 * waiting alert are shared by the whole class, so the fixture resets them around each test. Later
 * fixtures add the shipped texts and pictures for measuring and for screenshots.
 */
#include "media/playback-ui/GXDownloadPlayableAlertControl.h"

#include "media/images/GXImageNotifications.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMessageButton.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include "tests/media/doubles/NowPlayingDoubles.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/ui/GallerySheet.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// The video player: it takes the item it is given, as the system player does.
class MoviePlayer final : public ScriptedPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::movie(), GXMediaType::TVShow()}; }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return true; }
    // Succeeds only for an index inside the list, and then keeps both the chosen asset and the
    // whole list. With a negative index or one equal to the list's size, it returns false and
    // leaves the earlier item and list in place.
    bool setMediaAtIndexInTrackList(int64_t index, const AssetList& assets, pf::Ref<pf::Error>*) override {
        if (index < 0 || size_t(index) >= assets.size()) return false;
        item = assets[size_t(index)], list = assets;
        return true;
    }
};

// The alert always goes up under this one identifier, so tests can ask for it or dismiss it
// without holding the control.
constexpr const char* kAlert = kGXDownloadPlayableAlertIdentifier;

// A poster-shaped picture of one colour with a lighter band, so a person sees where it sits.
pf::Ref<KRXImage> poster(uint32_t colour, int width = 167, int height = 279) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), colour);
    for (int y = height / 3; y < height / 3 + height / 8; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y) * size_t(width) + size_t(x)] = 0xffd8d0c0u;
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

class GXDownloadPlayableAlertTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // The reset drops an alert or retry timer kept by the class, which would otherwise carry
        // over between tests. The player class is registered next, since the manager needs one
        // that accepts the titles before anything can be played.
        GXDownloadPlayableAlertControl::_resetForTesting();
        scope.manager->registerPlayerClass<MoviePlayer>();
    }
    // Dialogs go first, then the shared alert state, and then the queue is drained while the
    // manager and the settings still exist. The base class comes last because the steps before it
    // use the harness.
    void TearDown() override {
        GXDialog::dismissDialogWithIdentifier(kAlert);
        GXDialog::dismissDialogWithIdentifier("Other");
        GXDownloadPlayableAlertControl::_resetForTesting();
        ui().runUntilIdle();
        vtest::UIHarnessTest::TearDown();
    }

    pf::Ref<SongItem> title(const std::string& id, const std::string& name, bool artworkLoaded = true,
                            pf::Ref<GXMediaType> type = GXMediaType::movie()) {
        auto item = pf::make<SongItem>(std::move(type), id);
        item->name = name;
        item->video = true;
        auto art = pf::make<ArtProxy>();
        // The placeholder is set in either case, and the loaded picture only on request. Without
        // it the alert has something to show but holds back its dialog until artwork arrives,
        // fails or times out.
        art->placeholder = placeholder;
        if (artworkLoaded) art->loaded = artwork;
        item->art = pf::IRef<GXImageProxy>(art);
        return item;
    }
    // Draining the queue lets a dialog that may appear at once do so before the test looks. The
    // returned alert is not necessarily on screen: it may be waiting, or may have given up its
    // title.
    pf::Ref<GXDownloadPlayableAlertControl> post(const pf::Ref<SongItem>& item) {
        auto alert = GXDownloadPlayableAlertControl::control();
        alert->_postPlayableAlertForAsset(pf::IRef<GXMediaAsset>(item));
        ui().runUntilIdle();
        return alert;
    }
    // A player of the item presented full screen, playing.
    pf::Ref<ScriptedPlayer> play(const pf::Ref<SongItem>& item, bool visual) {
        auto player = pf::dynamicCast<ScriptedPlayer>(scope.manager->playerForMediaAsset(pf::IRef<GXMediaAsset>(item), nullptr));
        EXPECT_TRUE(player);
        // Item and state are written straight into the scripted player before it is presented, so
        // it is already playing when it first appears. With visual true it keeps alerts for other
        // titles back, as the test with the other film shows.
        player->item = pf::IRef<GXMediaAsset>(item);
        player->state = kGXMediaPlayerStatePlaying;
        player->visual = visual;
        scope.manager->presentPlayer(player);
        ui().runUntilIdle();
        return player;
    }
    static bool posted() { return GXDialog::isDialogPostedWithIdentifier(kAlert); }
    static KRXImage* shownImage(const GXDownloadPlayableAlertControl& alert) { return alert.imageControl()->image(); }

    pf::Ref<KRXImage> artwork = poster(0xff2a4d7au), placeholder = poster(0xff555555u);
    MainStackScope mainStack;
    MusicSettings settings;
    ManagerScope scope;
};

}  // namespace

TEST_F(GXDownloadPlayableAlertTest, PlayAfterTheGuardDismissesAndPlaysWithoutTheResumeMenu) {
    auto alert = post(title("m1", "Night Train"));
    ASSERT_TRUE(posted());
    EXPECT_EQ(shownImage(*alert), artwork.get());
    EXPECT_GE(ui().notificationCount(kGXScreenSaverDismiss), 1u);
    EXPECT_EQ(alert->titleControl()->text(), "ReadyToPlay");
    EXPECT_EQ(alert->directionsControl()->text(), "PressMenuToWatchLater");

    // Presses in the first 1.5 s were meant for the screen below.
    ui().advance(1.0);
    alert->gxEventAction(*GXEvent::eventWithActionValue(kGXRemotePlay, kGXEventValueButtonDown));
    ui().runUntilIdle();
    EXPECT_TRUE(posted());
    EXPECT_TRUE(scope.controllers.empty());

    ui().advance(0.6);
    EXPECT_TRUE(alert->gxEventAction(*GXEvent::eventWithActionValue(kGXRemotePlay, kGXEventValueButtonDown)));
    ui().runUntilIdle();
    EXPECT_FALSE(posted());
    ASSERT_EQ(scope.controllers.size(), 1u);
    EXPECT_EQ(scope.lastController()->options["resumeMenuDisabled"], pf::Value(true));
    EXPECT_EQ(scope.lastController()->player()->media()->assetID(), "m1");
}

TEST_F(GXDownloadPlayableAlertTest, EachPlayButtonPlaysAndMenuOnlyDismisses) {
    struct Case {
        int32_t action;
        bool plays, dismisses;
    };
    for (Case c : {Case{kGXRemotePlayPauseSelectButton, true, true}, Case{kGXRemotePlayPauseButton, true, true},
                   Case{kGXRemotePlay, true, true}, Case{kGXRemoteMenuButton, false, true},
                   Case{kGXRemoteUpButton, false, false}}) {
        // Screens and recorded controllers from the previous round are removed, so the count
        // checked below is 0 or 1 for this button alone.
        scope.takeScreensDown();
        scope.controllers.clear();
        auto alert = post(title("m" + std::to_string(c.action), "Night Train"));
        ASSERT_TRUE(posted());
        // Two seconds is past the 1.5 s guard; earlier, no button would have an effect and the
        // rows that play would fail.
        ui().advance(2);
        // The user's way: through the window to the focused dialog.
        if (vtest::UIHarness::isRemoteButton(c.action))
            ui().press(c.action);
        else
            ui().postEvent(GXEvent::eventWithActionValue(c.action, kGXEventValueButtonDown));
        ui().runUntilIdle();
        EXPECT_EQ(posted(), !c.dismisses) << c.action;
        EXPECT_EQ(scope.controllers.size(), c.plays ? 1u : 0u) << c.action;
        // Needed for the up button, which leaves the alert standing; the next round has to begin
        // without a dialog.
        GXDialog::dismissDialogWithIdentifier(kAlert);
        ui().runUntilIdle();
    }
}

TEST_F(GXDownloadPlayableAlertTest, ArtworkThatNeverArrivesIsReplacedByTheDefaultAfterTenSeconds) {
    auto alert = post(title("m1", "Night Train", false));
    EXPECT_FALSE(posted());
    EXPECT_EQ(shownImage(*alert), placeholder.get());
    // The two steps, 9.9 s and then 0.2 s, bracket the ten-second limit: no dialog at 9.9 s, and
    // one at 10.1 s with the placeholder still as its picture.
    ui().advance(9.9);
    EXPECT_FALSE(posted());
    ui().advance(0.2);
    EXPECT_TRUE(posted());
    EXPECT_EQ(shownImage(*alert), placeholder.get());
    EXPECT_FALSE(alert->isWaitingForArtwork());
}

TEST_F(GXDownloadPlayableAlertTest, ArtworkThatArrivesPostsAtOnce) {
    auto center = pf::NotificationCenter::defaultCenter();
    // The identifier joins the artwork's name and the requested size, so an announcement has to
    // match both to end the wait.
    const std::string id = "art-" + std::to_string(GXImageSizeMedium);
    auto other = pf::make<GXImageIDObject>("art-elsewhere");
    {
        auto alert = post(title("m1", "Night Train", false));
        // Another picture, or this one's id only in the user info of a failure, changes nothing.
        center->postNotificationNameObjectUserInfo(GXImageUpdated, nullptr,
                                                   pf::Value::dictionary({{GXImageIDKey, "art-elsewhere"},
                                                                          {GXImageKey, pf::Value(pf::Ref<pf::Object>(artwork))}}));
        // The two notifications carry their identifier in different places: an update in its user
        // info, a failure in its object. Here the object names another picture, so the matching
        // identifier in the user info must be ignored.
        center->postNotificationNameObjectUserInfo(GXImageNotAvailable, other.get(),
                                                   pf::Value::dictionary({{GXImageIDKey, id}}));
        ui().runUntilIdle();
        EXPECT_FALSE(posted());
        center->postNotificationNameObjectUserInfo(
            GXImageUpdated, nullptr,
            pf::Value::dictionary({{GXImageIDKey, id}, {GXImageKey, pf::Value(pf::Ref<pf::Object>(artwork))}}));
        ui().runUntilIdle();
        EXPECT_TRUE(posted());
        EXPECT_EQ(shownImage(*alert), artwork.get());
        // Its time-out is gone with the wait: ten seconds on, nothing posts again.
        GXDialog::dismissDialogWithIdentifier(kAlert);
        ui().advance(11);
        EXPECT_FALSE(posted());
    }
    {
        auto alert = post(title("m2", "Night Train", false));
        auto missing = pf::make<GXImageIDObject>(id);
        // The reverse of the failure above: the object now matches and the user info is empty. The
        // wait ends at once, and the alert goes up with its placeholder.
        center->postNotificationNameObjectUserInfo(GXImageNotAvailable, missing.get(), pf::Value::dictionary());
        ui().runUntilIdle();
        EXPECT_TRUE(posted());
        EXPECT_EQ(shownImage(*alert), placeholder.get());
    }
}

TEST_F(GXDownloadPlayableAlertTest, WaitsWhileAVideoPlaysAndPostsWhenItStops) {
    auto film = play(title("other", "Other Film"), true);
    auto alert = post(title("m1", "Night Train"));
    EXPECT_FALSE(posted());
    ASSERT_TRUE(GXDownloadPlayableAlertControl::retryTimer());
    ui().advance(5.1);
    EXPECT_FALSE(posted());
    // Stopping the film does not bring up the alert by itself. The alert learns of it at its next
    // retry, which falls within the 5 s advanced below.
    film->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    ui().runUntilIdle();
    EXPECT_FALSE(posted());
    ui().advance(5);
    EXPECT_TRUE(posted());
    EXPECT_FALSE(GXDownloadPlayableAlertControl::retryTimer());
}

TEST_F(GXDownloadPlayableAlertTest, ATitleStartedElsewhereIsNeverOffered) {
    // Holding off background tasks keeps the alert from posting, which leaves it on its retry
    // timer while the same title is started elsewhere.
    GXBackgroundTaskManager::holdOffBackgroundTasks();
    auto item = title("m1", "Night Train");
    auto alert = post(item);
    EXPECT_FALSE(posted());
    ASSERT_TRUE(GXDownloadPlayableAlertControl::retryTimer());
    play(item, false);
    // Starting the title does not cancel the wait at once. The next retry, within 5.1 s, sees that
    // the title was started and gives up for good.
    EXPECT_TRUE(GXDownloadPlayableAlertControl::retryTimer());
    ui().advance(5.1);
    EXPECT_FALSE(GXDownloadPlayableAlertControl::retryTimer());
    // A full minute takes in many retry periods and the end of the hold-off, so an alert that was
    // merely delayed would have appeared.
    ui().advance(60);
    EXPECT_FALSE(posted());

    // Already playing when it is asked for: no alert and no wait at all.
    scope.manager->presentedPlayer()->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    auto again = post(item);
    EXPECT_FALSE(GXDownloadPlayableAlertControl::retryTimer());
    // The control has let go of its title, so nothing is left that could be offered later.
    EXPECT_FALSE(again->asset());
}

TEST_F(GXDownloadPlayableAlertTest, ASecondAlertTakesOverTheRetryAndOtherDialogsComeFirst) {
    GXBackgroundTaskManager::holdOffBackgroundTasks();
    auto first = post(title("m1", "Night Train"));
    // The test holds its own reference because the class drops this timer when the second alert
    // takes over. Without it, isValid could not be asked afterwards, and a new timer might reuse
    // the old address and defeat the comparison below.
    pf::Ref<pf::Timer> firstTimer(GXDownloadPlayableAlertControl::retryTimer());
    ASSERT_TRUE(firstTimer);
    EXPECT_EQ(GXDownloadPlayableAlertControl::waitingControl(), first.get());
    auto second = post(title("m2", "Day Boat"));
    EXPECT_EQ(GXDownloadPlayableAlertControl::waitingControl(), second.get());
    EXPECT_FALSE(firstTimer->isValid());
    EXPECT_NE(GXDownloadPlayableAlertControl::retryTimer(), firstTimer.get());

    // Another dialog is up when the hold-off ends: the alert waits for it.
    auto other = pf::make<GXControl>();
    other->setFrame({0, 0, 200, 100});
    GXDialog::postDialogWithControlIdentifierStyleOpaque(other, "Other", kGXDialogStyleCrossfade, false);
    // The first step passes the end of the hold-off and the second adds another retry, so at least
    // one attempt runs with the other dialog as the only obstacle.
    ui().advance(31);
    ui().advance(5);
    EXPECT_FALSE(posted());
    GXDialog::dismissDialogWithIdentifier("Other");
    ui().runUntilIdle();
    // Closing the other dialog does not post the alert directly; the next retry does. Only the
    // second title is offered, since the first alert lost its place in the queue.
    ui().advance(5);
    ASSERT_TRUE(posted());
    EXPECT_EQ(second->asset()->assetID(), "m2");
    EXPECT_TRUE(second->active());
    EXPECT_FALSE(first->active());
}

namespace {

// The shipped texts in the harness's bundle, in place of the keys it answers otherwise.
void useShippedStrings() {
    const std::string bundle = pf::Bundle::mainBundle()->bundlePath();
    // Each folder is created before the copy, as copy_file does not make directories, and
    // overwriting lets a later test repeat the copy into the same bundle. A failed copy throws and
    // so fails the test, rather than leaving it to run with bare keys.
    for (const char* folder : {"/en.lproj", ""}) {
        std::filesystem::create_directories(bundle + folder);
        std::filesystem::copy_file(VIMMERA_SOURCE_RESOURCES "/strings/en.lproj/Localizable.strings",
                                   bundle + folder + "/Localizable.strings",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Has to follow the copying: the manager is told that the bundle has changed only once the new
    // files are in place.
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
}

// The build's pictures in the harness's bundle, as the program's bundle has them.
void useBuiltPictures() {
    const std::string bundle = pf::Bundle::mainBundle()->bundlePath();
    // The error is collected and not looked at, so a link left by an earlier test does not throw
    // here.
    std::error_code error;
    std::filesystem::create_directory_symlink(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI", bundle + "/NewUI", error);
}

class GXDownloadPlayableAlertFrames : public GXDownloadPlayableAlertTest {
protected:
    void SetUp() override {
        // The size is chosen before the base SetUp because that makes the first call to ui(). The
        // strings come after it, since they are written into the harness's bundle.
        useSize(1920, 1080);
        GXDownloadPlayableAlertTest::SetUp();
        useShippedStrings();
    }
};

// Reads entry i of the layout list, whose frame is a dictionary of four numbers. Callers check the
// number of entries first.
pf::Rect frameAt(const pf::Value& frames, size_t i) {
    const pf::Value& f = frames[i]["frame"];
    return {f["x"].doubleValue(), f["y"].doubleValue(), f["width"].doubleValue(), f["height"].doubleValue()};
}

}  // namespace

TEST_F(GXDownloadPlayableAlertFrames, ArtworkTopLeftAndTextCentredInItsColumn) {
    struct Case {
        pf::Ref<GXMediaType> type;
        double artworkHeight;
    };
    // Held off, the alerts wait and are only measured.
    GXBackgroundTaskManager::holdOffBackgroundTasks();
    for (const Case& c : {Case{GXMediaType::movie(), 279}, Case{GXMediaType::TVShow(), 205}}) {
        // A title long enough to take the column's whole width.
        auto alert = post(title("t", "The Long Night Train to the Northern Mountains and Back Again", true, c.type));
        const double H = 400;
        // The width passed is 0 and the frames still get their full widths, so the layout depends
        // on the height alone, measured with y growing upwards. For a movie the artwork's origin
        // is 400 - 279 = 121, for a TV show 400 - 205 = 195.
        pf::Value frames = alert->_computeFramesForSize({0, H});
        ASSERT_EQ(frames.count(), 4u);
        EXPECT_EQ(frameAt(frames, 0), pf::Rect(0, H - c.artworkHeight, 167, c.artworkHeight));
        EXPECT_EQ(frames[0]["view"].objectValue().get(), alert->imageControl());
        for (size_t i = 1; i < 4; ++i) {
            const pf::Rect f = frameAt(frames, i);
            EXPECT_LE(f.size.width, 549) << i;
            EXPECT_LE(f.size.height, 200) << i;
            // The text column starts at 167 + 70 = 237 and is 549 wide, which puts its centre at
            // 511.5, taken as 511. A text of the full 549 starts at 511 - 274 = 237, and one 100
            // wide at 461.
            EXPECT_EQ(f.origin.x, 511 - std::floor(f.size.width * 0.5)) << i;
        }
        // The three entries are stacked downwards from the top edge, with a gap of 20 below the
        // first and 60 below the second. Since each is placed from the one above, a title that
        // wraps to more lines pushes the rest down.
        EXPECT_EQ(frameAt(frames, 1).maxY(), H);
        EXPECT_EQ(frameAt(frames, 2).maxY(), frameAt(frames, 1).origin.y - 20);
        EXPECT_EQ(frameAt(frames, 3).maxY(), frameAt(frames, 2).origin.y - 60);
        EXPECT_EQ(frames[3]["view"].objectValue().get(), alert->playButton());
        // The wrapped title spans the column: 167 + 70 + 549.
        EXPECT_NEAR(alert->sizeThatFits({0, H}).width, 786, 1);
        EXPECT_TRUE(alert->isAccessibilityElement());
        EXPECT_EQ(alert->accessibilityLabel(), alert->titleControl()->accessibilityLabel() + ", " +
                                                   alert->directionsControl()->accessibilityLabel());
        ASSERT_EQ(alert->accessibilityControls().count(), 1);
        EXPECT_EQ(alert->accessibilityControls().objectAtIndex(0), alert->playButton());
    }
}

namespace {

// The alert as a person sees it before a merge, with the shipped texts, at both screen sizes.
class GXDownloadPlayableAlertGallery : public GXDownloadPlayableAlertTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // Only the larger size is requested; for 720 the harness keeps its default. As above, this
        // has to come before the base SetUp.
        if (GetParam() == 1080) useSize(1920, 1080);
        GXDownloadPlayableAlertTest::SetUp();
        useShippedStrings();
        useBuiltPictures();
    }
};

}  // namespace

TEST_P(GXDownloadPlayableAlertGallery, MovieAndTVShow) {
    std::vector<pf::Ref<pf::Image>> shots;
    for (auto type : {GXMediaType::movie(), GXMediaType::TVShow()}) {
        auto alert = post(title("t", type == GXMediaType::movie() ? "Night Train" : "The Harbour, Episode 3", true, type));
        ASSERT_TRUE(posted());
        // In a harness without the shipped strings the title is the bare key, so finding the key
        // here would mean that the texts were not loaded and the screenshot would be of no use.
        EXPECT_EQ(alert->titleControl()->text().find("ReadyToPlay"), std::string::npos);
        ui().settle(2);
        shots.push_back(ui().screenshot());
        // Dismissed after the screenshot and left to settle, so the next type's picture shows
        // neither this alert nor its way out.
        GXDialog::dismissDialogWithIdentifier(kAlert);
        ui().settle(2);
    }
    vtest::writeGallerySheet(shots, "playable-alert", GetParam());
}

// Both sizes apply to each parameterised test of this fixture, including the one further down:
// GoogleTest combines tests and values when the program starts, whatever their order here.
INSTANTIATE_TEST_SUITE_P(Lines, GXDownloadPlayableAlertGallery, testing::Values(720, 1080));

namespace {

// Every three-part picture below a control (buttons, badges, bars) with its frame.
void collectSegmentedWidgets(GXControl& control, std::vector<GXHorizontalSegmentedWidget*>& out) {
    if (auto* widget = dynamic_cast<GXHorizontalSegmentedWidget*>(&control)) out.push_back(widget);
    for (const auto& child : control.subviews()) collectSegmentedWidgets(*child, out);
}

}  // namespace

// A button stands as tall as its caps: with none it measured 0 and could not be seen or chosen.
TEST_P(GXDownloadPlayableAlertGallery, EveryButtonHasItsCapsAndASizeFocusedOrNot) {
    auto alert = post(title("t", "Night Train", true, GXMediaType::movie()));
    ASSERT_TRUE(posted());
    ui().settle(2);
    std::vector<GXHorizontalSegmentedWidget*> widgets;
    collectSegmentedWidgets(*alert, widgets);
    // Without this check an empty list would skip the loop below, and the test would pass without
    // having looked at a single button.
    ASSERT_FALSE(widgets.empty());
    EXPECT_NE(std::find(widgets.begin(), widgets.end(), alert->playButton()), widgets.end());
    for (GXHorizontalSegmentedWidget* widget : widgets) {
        SCOPED_TRACE(widget->accessibilityLabel());
        ASSERT_TRUE(widget->leftImage() && widget->centerImage() && widget->rightImage());
        EXPECT_GT(widget->frame().size.width, 0);
        EXPECT_GT(widget->frame().size.height, 0);
        EXPECT_GT(widget->leftEndLayer()->frame().size.height, 0);
    }
    // The alert's one button has the focus and shows the focused caps: the palette's highlight.
    GXMessageButton* play = alert->playButton();
    ASSERT_TRUE(play->isFocused());
    const pf::Image* cap = play->leftImage()->image().get();
    ASSERT_TRUE(cap);
    // Samples the left cap at its last column, halfway down, where it meets the centre piece and
    // is clear of the outer corners. The lowest byte must exceed 150 and the third byte stay under
    // 100: 0xff2060c0 would pass with 192 and 32, while an even grey such as 0xff808080 would fail
    // both.
    const uint32_t middle = cap->pixelAt(cap->width() - 1, cap->height() / 2);
    EXPECT_GT(middle & 0xff, 150u) << std::hex << middle;
    EXPECT_LT((middle >> 16) & 0xff, 100u) << std::hex << middle;
}
