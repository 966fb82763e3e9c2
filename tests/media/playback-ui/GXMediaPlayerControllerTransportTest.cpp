/*
 * Checks what lies over the picture on the playback screen: transport bar, description overlay,
 * floating buttons, chapter marks, related playback and the press-and-hold hint. The fixture
 * writes the strings and pictures, swaps in a recording speech line, and play() pushes a screen
 * for a scripted player that is already playing. From there tests send remote events straight to
 * the screen or post the player's notifications, then read the visible controls and the last
 * spoken text. Panel makers, the speech line and the hint's once-per-run flag are shared by all
 * screens, so they are set or cleared around each test.
 */
#include "media/playback-ui/GXDescriptionOverlayControl.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/playback-ui/GXPlaybackFloatingButtonPanelControl.h"
#include "media/playback-ui/GXTransportControl.h"
#include "media/playback-ui/GXTransportLayer.h"
#include "media/playback-ui/KRXRelatedPlaybackViewController.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMediatorProvider.h"

#include "tests/media/doubles/NowPlayingDoubles.h"
#include "tests/media/playback-ui/TransportFixture.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/RecordingSayline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using transport_test::TransportPlayer;

namespace {

// A player with a picture, the way a video plays.
class VideoTransportPlayer final : public TransportPlayer {
public:
    // With hasPicture off the player offers no visuals, which makes the screen fall back to its
    // audio display. Set it before play(), which also copies it to the item's video flag.
    pf::Ref<pf::Object> visuals() const override { return hasPicture ? picture : nullptr; }
    std::vector<pf::Ref<pf::Object>> subtitleOptions() const override { return subtitles; }
    bool hasPicture = true;
    std::vector<pf::Ref<pf::Object>> subtitles;
    pf::Ref<GXControl> picture = pf::make<GXControl>();
};

// Floating buttons that record what the screen tells them.
class Buttons final : public GXPlaybackFloatingButtonPanelControl {
public:
    // The given rectangle is ignored. The fixed answer lets a test see that the screen took the
    // panel's frame from this call.
    pf::Rect frameForFrame(const pf::Rect&) override { return {85, 85, 300, 60}; }
    void setButtonSets(const pf::Value& sets) override { given.push_back(sets); }
    // Counts only requests made through hideButtons(); a test that calls setHidden() itself leaves
    // the count alone.
    void hideButtons() override { ++hides, setHidden(true); }
    void playbackElapsedTimeChanged(double seconds) override { times.push_back(seconds); }
    int hides = 0;
    std::vector<double> times;
    std::vector<pf::Value> given;
};

// The related-playback overlay as a double: its availability is the test's.
class RelatedPlayback final : public KRXRelatedPlaybackViewController {
public:
    int32_t viewAvailability() const override { return availability; }
    // Moves the player's picture under this view, so after the takeover the picture's superview is
    // this view and no longer the screen.
    pf::Ref<GXControl> viewWithPlayerView(const pf::Ref<GXControl>& playerView) override {
        view->addSubview(playerView);
        return view;
    }
    bool active() const override { return false; }
    void prepareRelatedPlayback() override { ++prepares; }
    // Starts with nothing to offer, so related playback stays out of the way until a test raises
    // it.
    int32_t availability = kViewNone;
    int prepares = 0;
    pf::Ref<GXControl> view = pf::make<GXControl>();
};

// A screen whose context menu offers a row, as the music menu does for a song.
class MenuScreen final : public GXMediaPlayerController {
public:
    using GXMediaPlayerController::GXMediaPlayerController;
    // A single blank control is enough to make the menu count as having something in it.
    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override {
        return {pf::IRef<GXProvider>(GXMediatorProvider::providerWithControls({pf::make<GXControl>()}))};
    }
};

class GXMediaPlayerControllerTransportTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // Pictures and strings go to disk before the harness starts and before the string manager
        // is told of the bundle, so both are there when looked up.
        transport_test::writePictures(root().path() + "/Applications/Vimmera.app");
        const std::string bundle = root().path() + "/Applications/Vimmera.app";
        std::filesystem::create_directories(bundle);
        std::ofstream(bundle + "/GXAccessibility.strings")
            << "\"controlsShown\" = \"Controls shown\";\n\"controlsHidden\" = \"Controls hidden\";\n";
        ui();
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
        sayline = pf::make<RecordingSayline>();
        // Speech is enabled on the recorder before it becomes the shared one, so every screen made
        // later speaks into it.
        sayline->setEnabled(true);
        GXSayline::setShared(sayline);
        // The flag lasts for the whole process. Without this, whether the hint shows would depend
        // on which tests ran earlier.
        GXMediaPlayerController::resetExplanatoryTextShownForTesting();
        // A plain controller lies beneath the playback screen, so the stack is not left empty when
        // TearDown removes the screen.
        ui().pushController(pf::make<GXController>());
    }
    void TearDown() override {
        // The stack is null if the screen was never pushed or has already left. Removal comes
        // first, while the speech line is still in place for anything the screen says on its way
        // out.
        if (screen && screen->stack()) screen->stack()->removeController(screen);
        ui().settle();
        // The maker is a shared slot whose lambda holds a reference to the test's panel; clearing
        // it lets the panel go and keeps it out of the next test.
        GXPlaybackFloatingButtonPanelControl::maker() = nullptr;
        GXSayline::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    // A playing movie (with a description unless told otherwise) on its screen.
    GXMediaPlayerController& play(bool described = true, pf::Ref<GXMediaType> type = GXMediaType::movie(),
                                  bool settle = true, pf::Value buttonSets = {}) {
        auto movie = pf::make<SongItem>(type, "movie-1");
        movie->buttonSets = std::move(buttonSets);
        movie->name = "Night Train";
        if (described) movie->summary = "A train crosses the night.";
        movie->video = player->hasPicture;
        player->item = pf::IRef<GXMediaAsset>(movie);
        player->visual = true;
        // Written straight to the field before the screen is made, so the screen finds a player
        // that is already playing and sees no change to it.
        player->state = kGXMediaPlayerStatePlaying;
        // Goes through controllerForPlayer, so a factory that a test sets before play() decides
        // the class of the screen.
        if (!screen) screen = GXMediaPlayerController::controllerForPlayer(player);
        ui().pushController(screen);
        // Settling can be skipped by a test that has to measure time from the moment the screen is
        // pushed.
        if (settle) ui().settle();
        return *screen;
    }
    // Hands the event to the screen directly, past focus and the harness's queue, so results can
    // be checked on the next line without settling. Only the button-down half is sent.
    void press(int32_t action) {
        screen->gxEventAction(*GXEvent::eventWithActionValue(action, kGXEventValueButtonDown));
    }
    std::string lastSpoken() const { return sayline->spoken.empty() ? "" : sayline->spoken.back(); }

    pf::Ref<VideoTransportPlayer> player = pf::make<VideoTransportPlayer>();
    pf::Ref<GXMediaPlayerController> screen;
    pf::Ref<RecordingSayline> sayline;
};

}  // namespace

TEST_F(GXMediaPlayerControllerTransportTest, TheBarAndTheOverlaySitOverThePicture) {
    GXMediaPlayerController& shown = play();
    ASSERT_EQ(shown.state(), GXMediaPlayerController::State::Playing);
    ASSERT_TRUE(shown.transport());
    ASSERT_TRUE(shown.descriptionOverlay());
    EXPECT_EQ(shown.transport()->frame(), pf::Rect(115, 40, 1050, 70));
    EXPECT_EQ(shown.descriptionOverlay()->frame(), pf::Rect(122, 370, 1036, 290));
    // For a video the content is the player's own picture, with no wrapper around it.
    EXPECT_EQ(shown.content(), player->picture.get());
    // The picture below, then the script overlay, the bar and the overlay, all hidden while it plays.
    const auto& children = shown.subviews();
    // The order is from back to front, so a later child covers an earlier one. No panel maker is
    // set here, hence four children and no fifth for floating buttons.
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0].get(), player->picture.get());
    EXPECT_EQ(children[1].get(), shown.javascriptOverlay());
    EXPECT_EQ(children[2].get(), static_cast<GXControl*>(shown.transport()));
    EXPECT_EQ(children[3].get(), static_cast<GXControl*>(shown.descriptionOverlay()));
    EXPECT_TRUE(shown.transport()->isTransportHidden());
    EXPECT_TRUE(shown.descriptionOverlay()->isHidden());
    // Both sides are brought to the provider type first, because a base subobject may lie at
    // another address than the player itself.
    EXPECT_EQ(shown.transport()->dataProvider().get(), static_cast<GXTransportDataProvider*>(player.get()));
}

namespace {

class GXMediaPlayerControllerTransportFullHDTest : public GXMediaPlayerControllerTransportTest {
protected:
    void SetUp() override {
        // The size must be chosen before the base set-up, which calls ui() and so brings the
        // harness up.
        useSize(1920, 1080);
        GXMediaPlayerControllerTransportTest::SetUp();
    }
};

}  // namespace

TEST_F(GXMediaPlayerControllerTransportFullHDTest, TheBarScales) {
    GXMediaPlayerController& shown = play();
    ASSERT_TRUE(shown.transport());
    // The frame is not simply the smaller one times 1.5: 115 gives 172.5, shown as 173, and 40
    // gives 60, but 70 would give 105 where 104 is expected.
    EXPECT_EQ(shown.transport()->frame(), pf::Rect(173, 60, 1575, 104));
}

TEST_F(GXMediaPlayerControllerTransportTest, UpCyclesBarThenBarAndOverlayThenNothing) {
    GXMediaPlayerController& shown = play();
    GXTransportControl& bar = *shown.transport();
    press(kGXRemoteUpButton);
    EXPECT_FALSE(bar.isTransportHidden());
    EXPECT_TRUE(shown.descriptionOverlay()->isHidden());
    EXPECT_EQ(lastSpoken(), "Controls shown");

    press(kGXRemoteUpButton);
    EXPECT_FALSE(bar.isTransportHidden());
    EXPECT_FALSE(shown.descriptionOverlay()->isHidden());
    // With the overlay up, its own label is spoken, not the "Controls shown" text of the first
    // press.
    EXPECT_EQ(lastSpoken(), shown.descriptionOverlay()->accessibilityLabel());
    // Both stay for the long timeout: still there after 29.9 s.
    ui().advance(29.9);
    EXPECT_FALSE(bar.isFading());

    press(kGXRemoteUpButton);
    EXPECT_TRUE(bar.isTransportHidden());
    EXPECT_TRUE(shown.descriptionOverlay()->isHidden());
    EXPECT_EQ(lastSpoken(), "Controls hidden");
}

TEST_F(GXMediaPlayerControllerTransportTest, ASwipeUpAsksForTheOverlayWithoutThePressAndHoldLine) {
    // The subtitle options are blank objects, so only their presence can matter. They are set
    // before play() so the screen has them from the start.
    player->subtitles = {pf::make<pf::Object>(), pf::make<pf::Object>()};
    GXMediaPlayerController& shown = play();
    // Each pass makes the full round: bar, then overlay, then nothing. The second pass therefore
    // starts from the same hidden state as the first, and only the kind of Up differs.
    for (int32_t up : {kGXRemoteTouchSwipeUp, kGXRemoteUpButton}) {
        press(up);
        press(up);
        ASSERT_FALSE(shown.descriptionOverlay()->isHidden()) << up;
        EXPECT_EQ(shown.descriptionOverlay()->pressAndHoldLineShown(), up == kGXRemoteUpButton) << up;
        press(up);
        EXPECT_TRUE(shown.descriptionOverlay()->isHidden()) << up;
    }
}

TEST_F(GXMediaPlayerControllerTransportTest, WithoutADescriptionTheSecondUpHides) {
    // Without a summary the overlay step drops out, so the cycle is two presses long and not
    // three.
    GXMediaPlayerController& shown = play(false);
    press(kGXRemoteUpButton);
    EXPECT_FALSE(shown.transport()->isTransportHidden());
    press(kGXRemoteUpButton);
    EXPECT_TRUE(shown.transport()->isTransportHidden());
    EXPECT_TRUE(shown.descriptionOverlay()->isHidden());
}

TEST_F(GXMediaPlayerControllerTransportTest, DownHidesTheBarUnlessTheTitleIsScanned) {
    GXMediaPlayerController& shown = play();
    GXTransportControl& bar = *shown.transport();
    // The change of state alone brings the bar up; no button has been pressed yet.
    player->changeState(kGXMediaPlayerStateFastForwardLevel1);
    ASSERT_FALSE(bar.isTransportHidden());
    press(kGXRemoteDownButton);
    EXPECT_FALSE(bar.isTransportHidden()) << "scanning keeps the bar";
    // Pausing ends the scan but leaves the bar showing, so the same Down press now has something
    // it may hide.
    player->changeState(kGXMediaPlayerStatePaused);
    press(kGXRemoteDownButton);
    EXPECT_TRUE(bar.isTransportHidden());
    EXPECT_EQ(lastSpoken(), "Controls hidden");
    // Down brings the bar back only with floating buttons there and hidden; there are none.
    player->changeState(kGXMediaPlayerStatePlaying);
    // Hidden by hand so the last press starts from a known state, whatever the change to playing
    // did to the bar.
    bar.hideTransport();
    press(kGXRemoteDownButton);
    EXPECT_TRUE(bar.isTransportHidden());
}

TEST_F(GXMediaPlayerControllerTransportTest, TransportActivityShowsTheBarAndPutsTheButtonsAway) {
    auto buttons = pf::make<Buttons>();
    // Set before play(), since the panel is made along with the screen. The lambda returns the
    // test's own object, so the test can read what the screen told it.
    GXPlaybackFloatingButtonPanelControl::maker() = [buttons] { return pf::Ref<GXPlaybackFloatingButtonPanelControl>(buttons); };
    // The item's button sets reach the panel, which starts hidden.
    const pf::Value sets = pf::Value::array({pf::Value("set")});
    GXMediaPlayerController& shown = play(true, GXMediaType::movie(), true, sets);
    ASSERT_EQ(shown.floatingButtonPanel(), buttons.get());
    EXPECT_EQ(buttons->frame(), pf::Rect(85, 85, 300, 60));
    ASSERT_FALSE(buttons->given.empty());
    EXPECT_EQ(buttons->given.back(), sets);
    auto activity = [&](int action, int from, int to) {
        player->post(GXMediaPlayerTransportActivity,
                     pf::Value::dictionary({{GXMediaPlayerTransportActivityActionKey, pf::Value(action)},
                                            {GXMediaPlayerTransportActivityOldStateKey, pf::Value(from)},
                                            {GXMediaPlayerTransportActivityNewStateKey, pf::Value(to)}}));
    };
    // With the same old and new state nothing moves. The second call, which goes from 3 to 1 with
    // another action, shows the bar and hides the buttons exactly once.
    activity(3, 3, 3);
    EXPECT_TRUE(shown.transport()->isTransportHidden());
    EXPECT_EQ(buttons->hides, 0);
    activity(10, 3, 1);
    EXPECT_FALSE(shown.transport()->isTransportHidden());
    EXPECT_EQ(buttons->hides, 1);

    // Progress reaches the buttons; shown buttons put the bar and the overlay away, and Menu
    // puts only them away.
    player->elapsed = 42;
    // The notification carries no time, so the 42 that reaches the buttons was read from the
    // player. That is why elapsed is set before posting.
    player->post(GXMPPlaybackProgressChanged);
    EXPECT_EQ(buttons->times.back(), 42);
    // The test makes the panel visible and then announces it, with the panel as the notification's
    // object, in that order so the screen finds it already showing.
    buttons->setHidden(false);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXPlaybackFloatingButtonPanelStateChanged, buttons.get());
    EXPECT_TRUE(shown.transport()->isTransportHidden());
    press(kGXRemoteMenuButton);
    EXPECT_TRUE(buttons->isHidden());
    // A popped screen may have no stack, so the check yields null and fails cleanly instead of
    // following a null pointer.
    EXPECT_EQ(shown.stack() ? shown.stack()->peekController() : nullptr, &shown) << "the screen stays";
}

TEST_F(GXMediaPlayerControllerTransportTest, OnlyFeatureVideosFloatTheirButtonSets) {
    auto buttons = pf::make<Buttons>();
    GXPlaybackFloatingButtonPanelControl::maker() = [buttons] { return pf::Ref<GXPlaybackFloatingButtonPanelControl>(buttons); };
    const pf::Value sets = pf::Value::array({pf::Value("set")});
    // One screen serves all the cases; the loop swaps the player's item and announces it, as
    // happens when a list moves on.
    play(true, GXMediaType::movie(), true, sets);
    const struct {
        pf::Ref<GXMediaType> type;
        bool floats;
    } cases[] = {
        {GXMediaType::movie(), true},
        {GXMediaType::TVShow(), true},
        {GXMediaType::storeRentalMovie(), true},
        {GXMediaType::demoRentalMovie(), true},
        {GXMediaType::storeRentalTVShow(), true},
        {GXMediaType::streamingVideo(), true},
        {GXMediaType::videoClip(), true},
        {GXMediaType::liveVideo(), false},
        {GXMediaType::musicVideo(), false},
        {GXMediaType::movieTrailer(), false},
        {GXMediaType::moviePreview(), false},
    };
    for (const auto& c : cases) {
        // The next item of the list carries button sets from its page.
        auto item = pf::make<SongItem>(c.type, "item-" + c.type->canonicalName());
        item->buttonSets = sets;
        item->video = true;
        player->item = pf::IRef<GXMediaAsset>(item);
        // Emptied before each item, so a size of one means that this item led to exactly one
        // update.
        buttons->given.clear();
        player->post(GXMPCurrentAssetChanged);
        ASSERT_EQ(buttons->given.size(), 1u) << c.type->canonicalName();
        // A type that does not float still gets an update, with an empty value. That clears the
        // sets of the item before it, which would otherwise stay on the panel.
        EXPECT_EQ(buttons->given.back(), c.floats ? sets : pf::Value()) << c.type->canonicalName();
        EXPECT_TRUE(buttons->isHidden());
    }
}

TEST_F(GXMediaPlayerControllerTransportTest, ChapterMarkerModeShowsTheMarksOnTheBar) {
    player->chapterList = {TransportPlayer::chapter("One", 0), TransportPlayer::chapter("Two", 300)};
    player->chapterTotal = 2;
    GXMediaPlayerController& shown = play();
    GXTransportControl& bar = *shown.transport();
    // Down with chapters puts the player's event handler into chapter selection.
    press(kGXRemoteDownButton);
    ASSERT_TRUE(shown.inChapterMode());
    EXPECT_TRUE(bar.transportLayer()->showChapterMarks());
    EXPECT_FALSE(bar.isTransportHidden());
    EXPECT_TRUE(bar.fadeTimerPending());
    // Marks are fractions of the running time, 600 seconds here: 300 / 600 gives 0.5, and 450 /
    // 600 below gives 0.75. The chapter at 0 gets no mark.
    EXPECT_EQ(bar.transportLayer()->chapterMarkers(), (std::vector<float>{0.5f}));
    // New chapters while in the mode: the marks are made again.
    player->chapterList.push_back(TransportPlayer::chapter("Three", 450));
    player->post(GXMediaPlayerChaptersChanged);
    EXPECT_EQ(bar.transportLayer()->chapterMarkers(), (std::vector<float>{0.5f, 0.75f}));
    // Up leaves the mode: the bar goes with the marks.
    press(kGXRemoteUpButton);
    EXPECT_FALSE(shown.inChapterMode());
    EXPECT_FALSE(bar.transportLayer()->showChapterMarks());
    EXPECT_TRUE(bar.isTransportHidden());
}

TEST_F(GXMediaPlayerControllerTransportTest, RelatedPlaybackTakesOverInTheLastSecond) {
    auto related = pf::make<RelatedPlayback>();
    GXMediaPlayerController& shown = play();
    shown.setRelatedPlaybackViewController(related);
    // Being prepared when the user skips: due once it is there.
    related->availability = KRXRelatedPlaybackViewController::kViewBeingPrepared;
    // The skip leaves the state at 2, due but not shown, because the view is still being prepared.
    player->post(kGXMediaPlayerTimeSkipped);
    EXPECT_EQ(shown.relatedPlaybackState(), 2);
    related->availability = KRXRelatedPlaybackViewController::kViewAvailable;
    // Of 600 seconds, 598 leaves two and nothing happens; 599 leaves one, and the view takes over
    // on that progress notice.
    player->elapsed = 598;
    player->post(GXMPPlaybackProgressChanged);
    EXPECT_EQ(shown.relatedPlaybackState(), 2) << "two seconds left";
    // Cleared just before the takeover, so the count of one below covers only what the next notice
    // sets off.
    ui().clearRecords();
    player->elapsed = 599;
    player->post(GXMPPlaybackProgressChanged);
    EXPECT_EQ(player->state, kGXMediaPlayerStatePaused);
    EXPECT_EQ(shown.relatedPlaybackState(), 3);
    EXPECT_EQ(shown.content(), related->view.get());
    // The picture is moved and not copied: it now hangs in the related view, and the end of
    // related playback has to bring it back.
    EXPECT_EQ(player->picture->superview(), related->view.get());
    EXPECT_EQ(ui().notificationCount(GXMediaPlayerControllerWillPresentRelatedPlaybackOptions), 1u);
    // When it ends, the picture comes back.
    shown.relatedPlaybackDidEndForRelatedPlaybackViewController(*related);
    EXPECT_EQ(shown.relatedPlaybackState(), 4);
    EXPECT_EQ(shown.content(), player->picture.get());
}

TEST_F(GXMediaPlayerControllerTransportTest, TurningTheTransportOffRemovesTheBar) {
    GXMediaPlayerController& shown = play();
    ASSERT_TRUE(shown.transport());
    // Takes effect at once in both directions, which is why there is no settling between the calls
    // and the checks.
    shown.setTransportControlDisabled(true);
    EXPECT_FALSE(shown.transport());
    shown.setTransportControlDisabled(false);
    ASSERT_TRUE(shown.transport());
    EXPECT_EQ(shown.transport()->superview(), &shown);
    // A rebuild with the transport off takes the bar away.
    shown.setTransportControlDisabled(true);
    player->post(kGXMediaPlayerVisualControlChanged);
    EXPECT_FALSE(shown.transport());
    // The accessor alone would not reveal a bar that the screen had let go of but left among its
    // children, so the children are searched as well.
    for (const auto& child : shown.subviews()) EXPECT_FALSE(dynamic_cast<GXTransportControl*>(child.get()));
}

TEST_F(GXMediaPlayerControllerTransportTest, PhotosGetNoBar) {
    GXMediaPlayerController& shown = play(true, GXMediaType::photo());
    EXPECT_FALSE(shown.transport());
}

TEST_F(GXMediaPlayerControllerTransportTest, TheHintShowsOncePerRunForASongWithAMenu) {
    GXMediaPlayerController::setFactory([](const pf::Ref<GXMediaPlayer>& p) {
        return pf::Ref<GXMediaPlayerController>(pf::make<MenuScreen>(p));
    });
    // Without a picture the screen shows its audio display, as it does for a song.
    player->hasPicture = false;
    GXMediaPlayerController& shown = play(false, GXMediaType::song(), false);
    // Cleared before the first assertion can leave the test, since this fixture's TearDown does
    // not reset the factory.
    GXMediaPlayerController::setFactory(nullptr);
    ASSERT_TRUE(shown.audioVisualizer());
    ASSERT_TRUE(shown.explanatoryTextControl());
    // The expected text is the key itself, as the strings written in set-up hold no entry for it.
    EXPECT_EQ(shown.explanatoryTextControl()->text(), "GXPressAndHoldSelectForVideoDescription");
    EXPECT_EQ(shown.explanatoryTextControl()->frame().origin.y, 77);
    EXPECT_EQ(shown.explanatoryTextControl()->alpha(), 1);
    // 4.9 s is still within the hint's time and 5.1 s is past it, so it goes at about five
    // seconds.
    ui().advance(4.9);
    EXPECT_EQ(shown.explanatoryTextControl()->alpha(), 1);
    ui().advance(0.2);
    EXPECT_EQ(shown.explanatoryTextControl()->alpha(), 0);

    // Once a run: a second song shows none; nor does a music video.
    player->post(kGXMediaPlayerVisualControlChanged);
    EXPECT_FALSE(shown.explanatoryTextControl());
    // With the flag reset, a missing hint can only come from the item being a music video and not
    // from the hint having been shown before.
    GXMediaPlayerController::resetExplanatoryTextShownForTesting();
    auto video = pf::make<SongItem>(GXMediaType::musicVideo(), "video-1");
    player->item = pf::IRef<GXMediaAsset>(video);
    player->post(kGXMediaPlayerVisualControlChanged);
    EXPECT_FALSE(shown.explanatoryTextControl());
}
