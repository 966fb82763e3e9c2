// The up-next overlay's machine over a scripted player on a manual clock: preparation, the
// countdown and its overrun once the video has ended, the ways the overlay ends, the remote, and
// an asset change. The view is a recording double.

#include "media/model/GXBaseMediaAsset.h"
#include "media/playback-ui/KRXRelatedPlaybackViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/RunLoop.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXStateMachine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Carries just the two numbers the overlay's timing is worked out from: when the up-next view is
// due and how long it counts down.
class UpNextAsset final : public GXBaseMediaAsset {
public:
    UpNextAsset(uint32_t time, uint32_t duration) : GXBaseMediaAsset(nullptr), _time(time), _duration(duration) {}
    uint32_t upNextPresentationTimeInSeconds() const override { return _time; }
    uint32_t upNextPresentationDurationInSeconds() const override { return _duration; }

private:
    uint32_t _time, _duration;
};

class UpNextPlayer final : public ScriptedPlayer {
public:
    pf::IRef<GXMediaAsset> upNextMedia() const override { return next; }
    // Null unless a test sets it, which stands for having nothing to play next.
    pf::IRef<GXMediaAsset> next;
};

// Shows and hides at the test's word; a transition without animation hides at once, as the real
// view does.
class RecordingView final : public GXControl, public KRXRelatedPlaybackViewInterface {
public:
    // The double is its own control, so the overlay gets the same object as view and as control.
    GXControl& relatedPlaybackControl() override { return *this; }
    void setPlayerView(pf::Ref<GXControl> view) override { playerView = std::move(view); }
    void setDelegate(pf::IWeak<KRXRelatedPlaybackViewDelegate> d) override { delegate = std::move(d); }
    bool isVisible() const override { return visible; }
    void setVisibilityHandler(VisibilityHandler handler) override { _handler = std::move(handler); }
    bool isPlayerFocused() const override { return playerFocused; }
    void transitionBackWithAnimation(bool animated) override {
        // Recorded before hiding, because setVisible() calls back into the overlay and may change
        // its state before this method returns. With animation the view stays visible until the
        // test hides it, so a test can look at the state in between.
        transitions.push_back(animated);
        if (!animated) setVisible(false);
    }
    void setVisible(bool v) {
        // The flag is set before the handler runs, so a handler that asks isVisible() gets the new
        // value.
        visible = v;
        if (_handler) _handler(v);
    }
    // A press the view's own controls did not take.
    bool press(int32_t action) {
        bool handled = false;
        auto event = GXEvent::eventWithActionValue(action, 1);
        // The delegate answers through the handled reference. It is set when the overlay accepts
        // the view, so a press before that would have no delegate to reach.
        delegate.strongRef()->relatedPlaybackViewDidReceiveEventWasHandled(*this, *event, handled);
        return handled;
    }

    pf::Ref<GXControl> playerView;
    pf::IWeak<KRXRelatedPlaybackViewDelegate> delegate;
    bool visible = false, playerFocused = false;
    std::vector<bool> transitions;

private:
    ~RecordingView() override = default;
    VisibilityHandler _handler;
};

// Replaces the hooks of the real controller with counters. Preparing does nothing by itself, so
// the machine stays in "Preparing" until the test calls _didPrepareRelatedPlaybackWithView() with
// a view or with null.
class Overlay final : public KRXRelatedPlaybackViewController {
public:
    using KRXRelatedPlaybackViewController::KRXRelatedPlaybackViewController;
    void _prepareRelatedPlayback() override { ++prepares; }
    void _cancelPreparation() override { ++cancels; }
    void _presentationDidBegin() override { ++presentations; }
    // Keeps the value as it stood at the moment of the call, so a test can check the sequence and
    // not just the final number.
    void _remainingPlaybackTimeDidChange() override { countdowns.push_back(remainingPlaybackTime()); }
    int prepares = 0, cancels = 0, presentations = 0;
    std::vector<double> countdowns;
};

class Screen final : public pf::Object, public KRXRelatedPlaybackViewControllerDelegate {
public:
    void didPrepareRelatedPlaybackForRelatedPlaybackViewController(KRXRelatedPlaybackViewController&) override { ++prepared; }
    void relatedPlaybackNotAvailableForRelatedPlaybackViewController(KRXRelatedPlaybackViewController&) override { ++notAvailable; }
    void relatedPlaybackDidEndForRelatedPlaybackViewController(KRXRelatedPlaybackViewController&) override { ++ended; }
    int prepared = 0, notAvailable = 0, ended = 0;
};

class KRXRelatedPlaybackViewControllerTest : public testing::Test {
protected:
    // By default the overlay is due at 100 s and counts for 10 s, so it ends with the video at 110
    // s. A longer duration runs past the end, and 0 means no countdown. Tests call this repeatedly
    // to get a fresh player, overlay, screen and view for each case.
    void start(uint32_t duration = 10, double length = 110) {
        player = pf::make<UpNextPlayer>();
        player->item = pf::IRef<GXMediaAsset>(pf::make<UpNextAsset>(100, duration));
        player->length = length;
        player->state = kGXMediaPlayerStatePlaying;
        overlay = pf::make<Overlay>(player);
        screen = pf::make<Screen>();
        // The overlay gets a weak reference, so the fixture's own member is what keeps the screen
        // alive.
        overlay->setDelegate(pf::IWeak<KRXRelatedPlaybackViewControllerDelegate>(screen));
        view = pf::make<RecordingView>();
        states.clear();
        auto center = pf::NotificationCenter::defaultCenter();
        // The old observer is tied to the previous overlay's machine and has to go before a new
        // one is registered. The block captures this, so TearDown removes the last one before the
        // fixture is destroyed.
        if (token) center->removeObserver(token.get());
        token = center->addObserverForNameObjectQueueUsingBlock(
            GXStateMachineStateChanged, overlay->stateMachine(), nullptr, [this](pf::Notification* n) {
                states.push_back(n->userInfo().objectForKey(GXStateMachineNewState).stringValue());
            });
    }
    void TearDown() override {
        if (token) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    }
    // Prepared and shown at `elapsed`.
    void showAt(double elapsed) {
        // The time is set first, because the overlay picks its presented state from what is left
        // when the view appears. Showing the view runs the visibility handler, and that moves the
        // machine out of "Prepared". A failed assertion here leaves this helper, not the calling
        // test.
        player->elapsed = elapsed;
        overlay->prepareRelatedPlayback();
        overlay->_didPrepareRelatedPlaybackWithView(view);
        ASSERT_EQ(overlay->viewWithPlayerView(pf::make<GXControl>()).get(), view.get());
        view->setVisible(true);
    }
    void progressAt(double elapsed) {
        // The notification doesn't carry the time, so the player must already hold it when the
        // overlay is told.
        player->elapsed = elapsed;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPPlaybackProgressChanged, player.get());
    }
    void tick() {
        // Moves the manual clock by a second, then gives the run loop one turn without waiting, so
        // that a timer now due can fire.
        clock.advance(1.0);
        pf::RunLoop::current()->runOnce(0);
    }
    std::string state() const { return overlay->currentState(); }

    // Declared first and so destroyed last: the manual clock outlasts the overlay and its timer.
    ManualClockScope clock;
    pf::Ref<UpNextPlayer> player;
    pf::Ref<Overlay> overlay;
    pf::Ref<Screen> screen;
    pf::Ref<RecordingView> view;
    pf::Ref<pf::Object> token;
    // The machine's states since start(), in order.
    std::vector<std::string> states;
};

TEST_F(KRXRelatedPlaybackViewControllerTest, PreparationAndAvailability) {
    start();
    // With a stopped player the request is ignored: the state stays "Idle" and the hook isn't
    // called.
    player->state = kGXMediaPlayerStateStopped;
    overlay->prepareRelatedPlayback();
    EXPECT_EQ(state(), "Idle");
    EXPECT_EQ(overlay->prepares, 0);

    player->state = kGXMediaPlayerStatePlaying;
    overlay->prepareRelatedPlayback();
    EXPECT_EQ(state(), "Preparing");
    EXPECT_EQ(overlay->viewAvailability(), KRXRelatedPlaybackViewController::kViewBeingPrepared);
    // Null is the answer for nothing to show. The screen is told, and a request for the view gives
    // null from then on.
    overlay->_didPrepareRelatedPlaybackWithView(nullptr);
    EXPECT_EQ(state(), "NotAvailable");
    EXPECT_EQ(overlay->viewAvailability(), KRXRelatedPlaybackViewController::kViewNotAvailable);
    EXPECT_EQ(screen->notAvailable, 1);
    EXPECT_EQ(overlay->viewWithPlayerView(pf::make<GXControl>()), nullptr);
    // Until the asset changes.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, player.get());
    EXPECT_EQ(state(), "Idle");
    // The asset change calls the cancel hook even though preparation had already finished without
    // a view.
    EXPECT_EQ(overlay->cancels, 1);
    EXPECT_EQ(overlay->viewAvailability(), KRXRelatedPlaybackViewController::kViewNone);

    overlay->prepareRelatedPlayback();
    overlay->_didPrepareRelatedPlaybackWithView(view);
    EXPECT_EQ(state(), "Prepared");
    EXPECT_EQ(overlay->viewAvailability(), KRXRelatedPlaybackViewController::kViewAvailable);
    EXPECT_EQ(screen->prepared, 1);
    // The cast picks the delegate base of the overlay, so that both sides of the comparison have
    // the same pointer type.
    EXPECT_EQ(view->delegate.strongRef().get(), static_cast<KRXRelatedPlaybackViewDelegate*>(overlay.get()));
}

TEST_F(KRXRelatedPlaybackViewControllerTest, CountdownWhilePresented) {
    struct Case {
        const char* name;
        double shownAt;
        const char* presented;
        double progressAt;
        double countdown;
    };
    // The up-next time ends at 100 + 10 = 110, so 8 s remain at 102. At 108 just 2 s are left: the
    // overlay opens without a countdown, and the remaining time reads -1.
    const Case cases[] = {
        {"shown early", 102, "PresentedToContinue", 102, 8},
        {"shown with 2 s left", 108, "PresentedToPause", 108, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        showAt(c.shownAt);
        EXPECT_EQ(state(), c.presented);
        EXPECT_EQ(overlay->presentations, 1);
        EXPECT_TRUE(overlay->active());
        progressAt(c.progressAt);
        EXPECT_EQ(overlay->remainingPlaybackTime(), c.countdown);
        EXPECT_EQ(state(), c.presented);
    }
}

TEST_F(KRXRelatedPlaybackViewControllerTest, OverrunAfterTheVideoEndsThenTheNextItem) {
    // With 20 s the countdown ends at 120, ten seconds after the video, so it reads 120 - 108 = 12
    // further down.
    start(20);
    player->next = player->item;
    showAt(102);
    progressAt(108);
    EXPECT_EQ(overlay->remainingPlaybackTime(), 12);
    // Half a second before the end the player is paused, and since no more progress will arrive, a
    // timer has to carry the countdown on.
    progressAt(109.5);
    EXPECT_EQ(player->state, kGXMediaPlayerStatePaused);
    ASSERT_NE(overlay->overrunCountdownTimer(), nullptr);
    // Ten ticks bring the 12 read above down to 2 with the overlay still up. The next one reaches
    // 1, and that starts the transition instead of waiting for 0.
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(state(), "PresentedToContinue");
    EXPECT_EQ(overlay->remainingPlaybackTime(), 2);
    tick();
    EXPECT_EQ(overlay->remainingPlaybackTime(), 1);
    EXPECT_EQ(state(), "TransitioningToFullScreenForTrackChange");
    EXPECT_EQ(view->transitions, (std::vector<bool>{true}));
    // The next item must wait until the view has gone. The animated transition leaves the double
    // visible, so nothing moves on before the test hides it.
    EXPECT_EQ(player->nextItems, 0);
    view->setVisible(false);
    EXPECT_EQ(player->nextItems, 1);
    EXPECT_EQ(state(), "Prepared");
    EXPECT_EQ(screen->ended, 1);
}

TEST_F(KRXRelatedPlaybackViewControllerTest, WithoutDurationTheEndAnimatesOrSnaps) {
    struct Case {
        double left;
        std::vector<std::string> after;
        bool animated;
    };
    // With no countdown the overlay goes by the time left in the video: 0.8 s is enough for the
    // animation, 0.4 s is not.
    const Case cases[] = {
        {0.8, {"TransitioningToFullScreen"}, true},
        // The view hides at once, and its hiding after a snap cleans everything up.
        {0.4, {"SnappingToFullScreen", "Idle"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        start(0);
        showAt(100);
        EXPECT_EQ(state(), "PresentedToContinue");
        // Drops the states of preparing and showing, so the comparison covers just what the
        // progress notification causes.
        states.clear();
        progressAt(110 - c.left);
        EXPECT_EQ(states, c.after);
        EXPECT_EQ(view->transitions, (std::vector<bool>{c.animated}));
        EXPECT_EQ(overlay->overrunCountdownTimer(), nullptr);
    }
    // Relies on the snap being the last case. After the animated one the view would still be
    // visible and held.
    EXPECT_EQ(overlay->view(), nullptr);
}

TEST_F(KRXRelatedPlaybackViewControllerTest, Remote) {
    struct Case {
        const char* name;
        int32_t action;
        int32_t playerState;
        bool playerFocused;
        const char* next;
        int32_t playerAfter;
    };
    // The last two columns are checked apart, as a button can act on the overlay, on the player or
    // on both: play resumes the player and also stops the countdown, while pause stops the player
    // and leaves the overlay's state alone.
    const Case cases[] = {
        {"up stops the countdown", kGXRemoteUpButton, kGXMediaPlayerStatePlaying, false, "PresentedToPause",
         kGXMediaPlayerStatePlaying},
        {"menu ends", kGXRemoteMenuButton, kGXMediaPlayerStatePlaying, false, "TransitioningToFullScreen",
         kGXMediaPlayerStatePlaying},
        {"select on the video ends", kGXRemoteSelectButton, kGXMediaPlayerStatePlaying, true, "TransitioningToFullScreen",
         kGXMediaPlayerStatePlaying},
        {"select elsewhere pauses the countdown", kGXRemoteSelectButton, kGXMediaPlayerStatePlaying, false,
         "PresentedToPause", kGXMediaPlayerStatePlaying},
        {"play when paused", kGXRemotePlay, kGXMediaPlayerStatePaused, false, "PresentedToPause",
         kGXMediaPlayerStatePlaying},
        {"pause when playing", kGXRemotePause, kGXMediaPlayerStatePlaying, false, "PresentedToContinue",
         kGXMediaPlayerStatePaused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        showAt(102);
        ASSERT_EQ(state(), "PresentedToContinue");
        // Set after showing, so that preparation runs with a playing player in all cases.
        player->state = c.playerState;
        view->playerFocused = c.playerFocused;
        // Clears the values from the showing, so the single -1 expected below is the one the press
        // causes.
        overlay->countdowns.clear();
        EXPECT_TRUE(view->press(c.action));
        EXPECT_EQ(state(), c.next);
        EXPECT_EQ(player->state, c.playerAfter);
        if (std::string(c.next) == "PresentedToPause") {
            EXPECT_EQ(overlay->countdowns, (std::vector<double>{-1}));
        }
    }
    // The top menu is left to the playback screen.
    start();
    showAt(102);
    // False means the event was left unhandled, and the overlay's state must not change either.
    EXPECT_FALSE(view->press(kGXRemoteTopMenuButton));
    EXPECT_EQ(state(), "PresentedToContinue");
}

TEST_F(KRXRelatedPlaybackViewControllerTest, AssetChangeWhilePresentedSnapsAndCleansUp) {
    start();
    showAt(102);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, player.get());
    // A changed asset leaves no time for animation. The view hides inside the transition call, so
    // the machine passes through "SnappingToFullScreen" to "Idle" before the notification returns.
    EXPECT_EQ(view->transitions, (std::vector<bool>{false}));
    // The observer was added in start() before any preparation, so the list holds the whole path.
    // The initial "Idle" is missing because it wasn't a change.
    EXPECT_EQ(states, (std::vector<std::string>{"Preparing", "Prepared", "PresentedToContinue", "SnappingToFullScreen", "Idle"}));
    EXPECT_EQ(overlay->view(), nullptr);
    EXPECT_EQ(overlay->viewAvailability(), KRXRelatedPlaybackViewController::kViewNone);
    EXPECT_EQ(overlay->cancels, 1);
    EXPECT_EQ(screen->ended, 1);
}

}  // namespace
