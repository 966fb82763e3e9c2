#include "UniversalQueuemark/QMDPlaybackObserver.h"

#include "UniversalQueuemark/QMDVideoPlayerStopSourceInterface.h"
#include "UniversalQueuemark/QMKPlaybackSummary.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/store/QVAccountStore.h"
#include "tests/UniversalQueuemark/QMKTestUser.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

class StopSource final : public QMDVideoPlayerStopSourceInterface {
public:
    void setWillStopHandler(std::function<void()> handler) override { _handler = std::move(handler); }
    void willStop() {
        if (_handler) _handler();
    }

private:
    std::function<void()> _handler;
};

class QMDPlaybackObserverTest : public testing::Test {
protected:
    void SetUp() override {
        QMKSignInTestUser();
        QMDVideoPlayerStopSourceInterface::setShared(&stopSource);
        // A centre of the test's own, on no bus.
        center = pf::make<pf::NowPlayingInfoCenter>("unix:path=" + root.pathFor("no-bus"));
        center->setCanBeNowPlayingApplication(true);
        pf::NowPlayingInfoCenter::setDefaultCenter(center);
        observer = pf::make<QMDPlaybackObserver>([this](const pf::Ref<QMKPlaybackSummary>& summary) {
            std::lock_guard lock(mutex);
            summaries.push_back(summary);
        });
        settle();
    }
    void TearDown() override {
        observer->stopObserving();
        observer = nullptr;
        QMDVideoPlayerStopSourceInterface::setShared(nullptr);
        pf::NowPlayingInfoCenter::setDefaultCenter(nullptr);
        QVAccountStore::defaultStore()->resetForTesting();
        pf::Clock::setCurrent(nullptr);
    }
    // A decision and the handler call it makes both run on the observer's queue.
    void settle() {
        observer->notificationQueue()->sync([] {});
        observer->notificationQueue()->sync([] {});
    }
    void play(double elapsed, double rate = 1.0, const char* item = "1001") {
        center->setNowPlayingInfo(pf::Value::dictionary({{pf::kNowPlayingInfoDuration, 1800.0},
                                                         {pf::kNowPlayingInfoElapsedTime, elapsed},
                                                         {pf::kNowPlayingInfoTimestamp, pf::Date::now()},
                                                         {pf::kNowPlayingInfoStoreIdentifier, item},
                                                         {kQMKNowPlayingChannelIDKey, "c"},
                                                         {pf::kNowPlayingInfoPlaybackRate, rate}}),
                                  pf::kNowPlayingInfoMergePolicyReplace);
        settle();
    }
    void gone() {
        center->setNowPlayingInfo(pf::Value::dictionary(), pf::kNowPlayingInfoMergePolicyReplace);
        settle();
    }
    std::vector<pf::Ref<QMKPlaybackSummary>> reported() {
        std::lock_guard lock(mutex);
        return summaries;
    }

    vtest::TestRoot root;
    std::shared_ptr<pf::ManualClock> clock = pf::ManualClock::install(pf::Date(10000));
    StopSource stopSource;
    pf::Ref<pf::NowPlayingInfoCenter> center;
    pf::Ref<QMDPlaybackObserver> observer;
    std::mutex mutex;
    std::vector<pf::Ref<QMKPlaybackSummary>> summaries;
};

TEST_F(QMDPlaybackObserverTest, SteadyPlayIsOneSummaryAndAJumpIsAnother) {
    play(100);
    ASSERT_EQ(reported().size(), 1u);
    EXPECT_EQ(reported()[0]->bundleID(), "com.zelto.dorvane");
    EXPECT_EQ(reported()[0]->accountID(), "1234567890");
    clock->advance(10);
    play(110.5);  // within a second of where the clock says it should be
    EXPECT_EQ(reported().size(), 1u);
    clock->advance(10);
    play(121.6);  // a second and more ahead
    EXPECT_EQ(reported().size(), 2u);
    // A change of rate alone while playing is nothing new.
    play(121.6, 2.0);
    EXPECT_EQ(reported().size(), 2u);
}

// Where steady play should be counts playing time: a step of the date is no jump of the play
// head, and the position a stop projects does not move with it.
TEST_F(QMDPlaybackObserverTest, ASteppedDateIsNeitherAJumpNorPartOfTheStopsPosition) {
    auto jumping = JumpingClock::continuingCurrent();
    play(100);
    ASSERT_EQ(reported().size(), 1u);
    jumping->advance(10);
    jumping->jumpWallDate(-3600);
    play(110.5);
    EXPECT_EQ(reported().size(), 1u) << "steady play";
    jumping->advance(5);
    jumping->jumpWallDate(7200);
    gone();
    ASSERT_EQ(reported().size(), 2u);
    auto stopped = reported()[1];
    EXPECT_EQ(stopped->playbackState(), QMKPlaybackSummary::Stopped);
    EXPECT_NEAR(stopped->elapsedTime().value_or(0), 115.25, 0.5) << "15 s of play from 100";
}

TEST_F(QMDPlaybackObserverTest, PauseResumeAndStops) {
    play(100);
    play(100, 0.0);
    ASSERT_EQ(reported().size(), 2u);
    EXPECT_EQ(reported()[1]->playbackState(), QMKPlaybackSummary::Paused);
    play(100);
    ASSERT_EQ(reported().size(), 3u);
    EXPECT_EQ(reported()[2]->playbackState(), QMKPlaybackSummary::Playing);

    // Gone while playing: a stop at the projected position, capped at the duration.
    clock->advance(2000);
    gone();
    ASSERT_EQ(reported().size(), 4u);
    auto stopped = reported()[3];
    EXPECT_EQ(stopped->playbackState(), QMKPlaybackSummary::Stopped);
    EXPECT_EQ(stopped->elapsedTime(), 1800);
    EXPECT_EQ(stopped->completionState(), QMKPlaybackSummary::Done);
    EXPECT_EQ(stopped->timestamp(), pf::Date::now());

    // Gone while paused: nothing.
    play(10, 0.0, "2002");
    size_t count = reported().size();
    gone();
    EXPECT_EQ(reported().size(), count);
}

TEST_F(QMDPlaybackObserverTest, TheVideoPlayerStoppingEndsWhatPlays) {
    play(100);
    clock->advance(5);
    stopSource.willStop();
    settle();
    ASSERT_EQ(reported().size(), 2u);
    EXPECT_EQ(reported()[1]->playbackState(), QMKPlaybackSummary::Stopped);
    EXPECT_EQ(reported()[1]->elapsedTime(), 105);
    // Stopped already: a second stop says nothing.
    stopSource.willStop();
    settle();
    EXPECT_EQ(reported().size(), 2u);
}

TEST_F(QMDPlaybackObserverTest, WithoutAnAccountNothingIsReported) {
    QVAccountStore::defaultStore()->setActiveAccount(nullptr);
    play(100);
    EXPECT_TRUE(reported().empty());
}

}  // namespace
