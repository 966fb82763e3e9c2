/*
 * Runs the PulseAudio controller against a private sound server that each fixture test starts for
 * itself, and compares its answers with what the server's own pactl tool reports. start() launches
 * the server, makes the controller and turns the run loop until the connection is up, which has to
 * come before any other call. Tests then change the sink through the controller or behind its back
 * through pactl, and read it from the other side. The last test leaves the fixture aside and gives
 * the controller an address where nothing listens.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "platform/media/PulseAudioSystemController.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/PrivateSessionDaemons.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

constexpr const char* kMedia = "MediaPlayback";

class SystemAudioControllerPulse : public ::testing::Test {
protected:
    // A failed assertion in here returns from start() alone; a test that must not go on afterwards
    // has to check HasFatalFailure() itself.
    void start(const std::string& sinkArguments = {}) {
        VTEST_START_PULSEAUDIO(_daemon, _root.pathFor("sound"), sinkArguments);
        _controller = pf::make<pf::PulseAudioSystemController>(_daemon.server());
        // Connecting is asynchronous; a call before it finishes answers as without a server.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!_controller->isConnected() && std::chrono::steady_clock::now() < deadline)
            pf::RunLoop::current()->runUntilDate(pf::Date::now().dateByAddingTimeInterval(0.02));
        ASSERT_TRUE(_controller->isConnected());
    }
    // The controller goes first, so it is not there to see its server stop. The AC3 test also
    // calls this by hand, before anything was started, so it has to work on an empty fixture too.
    void TearDown() override {
        _controller = nullptr;
        _daemon.stop();
    }
    std::string sinkVolume() {
        // "Volume: front-left: 65536 /  100% / …": the first raw value.
        std::string text = _daemon.pactl({"get-sink-volume", "vtest"});
        // The search for ": " begins at "front-left", which skips the colon after "Volume"; the
        // number then runs to the next space. Text without that channel is returned whole, so a
        // failed comparison shows what pactl said.
        auto colon = text.find(": ", text.find("front-left"));
        return colon == std::string::npos ? text : text.substr(colon + 2, text.find(' ', colon + 2) - colon - 2);
    }
    std::string sinkMute() {
        std::string text = _daemon.pactl({"get-sink-mute", "vtest"});
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

    vtest::TestRoot _root;
    vtest::PrivatePulseAudio _daemon;
    pf::Ref<pf::PulseAudioSystemController> _controller;
};

TEST_F(SystemAudioControllerPulse, StepsTheSinkVolumeWithinTheNormalRange) {
    start();
    EXPECT_TRUE(_controller->currentRouteHasVolumeControl());
    EXPECT_FLOAT_EQ(_controller->volumeForCategory(kMedia), 1.0f);

    // A step up from full is clamped: 1.0 + 0.0625 stays at 65536.
    _controller->changeVolumeByForCategory(0.0625f, kMedia);
    EXPECT_EQ(sinkVolume(), "65536");
    EXPECT_FLOAT_EQ(_controller->volumeForCategory(kMedia), 1.0f);

    _controller->changeVolumeByForCategory(-0.0625f, kMedia);
    // One step is 65536 × 0.0625 = 4096, so the sink lands on 65536 − 4096 = 61440.
    EXPECT_EQ(sinkVolume(), "61440");
    EXPECT_FLOAT_EQ(_controller->volumeForCategory(kMedia), 0.9375f);

    // Raised above normal by someone else: read as full, and a step never goes above normal.
    _daemon.pactl({"set-sink-volume", "vtest", "80000"});
    EXPECT_FLOAT_EQ(_controller->volumeForCategory(kMedia), 1.0f);
    _controller->changeVolumeByForCategory(0.0625f, kMedia);
    EXPECT_EQ(sinkVolume(), "65536");

    _controller->setVolumeForCategory(0.0f, kMedia);
    // Already at the bottom, so the step down has to stop at 0 and not wrap.
    _controller->changeVolumeByForCategory(-0.0625f, kMedia);
    EXPECT_EQ(sinkVolume(), "0");

    // Other categories are not the sink's.
    _controller->setVolumeForCategory(0.25f, "Alarm");
    EXPECT_FLOAT_EQ(_controller->volumeForCategory("Alarm"), 0.25f);
    EXPECT_EQ(sinkVolume(), "0");
}

TEST_F(SystemAudioControllerPulse, MuteIsTheSinkMute) {
    start();
    EXPECT_FALSE(_controller->isActiveCategoryMuted());
    _controller->setActiveCategoryMuted(true);
    EXPECT_EQ(sinkMute(), "Mute: yes");
    EXPECT_TRUE(_controller->isActiveCategoryMuted());
    // Another client changes the sink here, and the next call must already see it, with no turn of
    // the run loop in between.
    _daemon.pactl({"set-sink-mute", "vtest", "0"});
    EXPECT_FALSE(_controller->isActiveCategoryMuted());
}

TEST_F(SystemAudioControllerPulse, TellsTheSessionWhetherTheSinkTakesAC3) {
    struct Case {
        const char* arguments;
        bool ac3;
    } cases[] = {{"", false}, {"formats=ac3-iec61937", true}};
    for (const Case& c : cases) {
        // Each case needs a server with other sink arguments, so the one before is taken down
        // first.
        TearDown();
        start(c.arguments);
        if (HasFatalFailure() || IsSkipped()) return;
        // Compared as an optional, so an answer of "not known" fails the false case as well.
        EXPECT_EQ(_controller->outputAcceptsAC3(), std::optional<bool>(c.ac3)) << c.arguments;
        ASSERT_TRUE(_controller->outputLatency().has_value());
        EXPECT_GE(*_controller->outputLatency(), 0.0);
        // The session asks the shared controller, so this one stands in for it briefly and the
        // previous one is put back for later tests.
        pf::Ref<pf::SystemAudioController> previous = pf::SystemAudioController::shared();
        pf::SystemAudioController::setShared(_controller);
        EXPECT_EQ(pf::make<pf::AudioSession>()->outputAcceptsAC3(), c.ac3);
        pf::SystemAudioController::setShared(previous);
    }
}

TEST_F(SystemAudioControllerPulse, AServerThatWentAwayResetsTheSessionAndIsReachedAgain) {
    start();
    int resets = 0;
    auto center = pf::NotificationCenter::defaultCenter();
    // The block counts into a local variable by reference, so the observer has to be removed
    // before the test returns.
    auto token = center->addObserverForNameObjectQueueUsingBlock(pf::kAudioSessionMediaServicesWereResetNotification,
                                                                 nullptr, nullptr, [&](pf::Notification*) { ++resets; });
    _daemon.stop();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (resets == 0 && std::chrono::steady_clock::now() < deadline)
        pf::RunLoop::current()->runUntilDate(pf::Date::now().dateByAddingTimeInterval(0.02));
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(_controller->currentRouteHasVolumeControl());
    EXPECT_FLOAT_EQ(_controller->volumeForCategory(kMedia), 0.0f);

    // The same controller is kept and is not told of the new server; it has to reconnect by
    // itself.
    VTEST_START_PULSEAUDIO(_daemon, _root.pathFor("sound"));
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!_controller->isConnected() && std::chrono::steady_clock::now() < deadline)
        pf::RunLoop::current()->runUntilDate(pf::Date::now().dateByAddingTimeInterval(0.02));
    EXPECT_TRUE(_controller->currentRouteHasVolumeControl());
    center->removeObserver(token.get());
}

TEST(SystemAudioControllerPulseAbsent, HasNoVolumeControlWithoutAServer) {
    vtest::TestRoot root;
    auto controller = pf::make<pf::PulseAudioSystemController>("unix:" + root.pathFor("no-server"));
    EXPECT_FALSE(controller->currentRouteHasVolumeControl());
    // Without a server the answer is empty, which is different from a sink that refuses AC3.
    EXPECT_FALSE(controller->outputAcceptsAC3().has_value());
    controller->changeVolumeByForCategory(0.0625f, kMedia);
    EXPECT_FALSE(controller->isActiveCategoryMuted());
}

}  // namespace
