#include "vaz/vurozu-core/src/MediaControl/MediaControl.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControlInternal.h"
#include "vaz/vurozu-core/src/Utilities/EventDispatcher.h"

#include "tests/vaz/support/Eventually.h"
#include "tests/vaz/support/LibraryFixture.h"
#include "tests/vaz/support/RecordingListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace duzuraz;
using namespace duzuraz::mediacontrol;
using duzuraz::util::EventDispatcher;

namespace {

class MediaControlEngineTest : public vaztest::LibraryFixture {
protected:
    MediaControlEngineTest() { startSystemData(); }
};

}  // namespace

// The device's deregistration forgets the stream download speed record; its registration, and a
// deregistration once the engine has gone, leave it alone.
TEST_F(MediaControlEngineTest, DeactivationClearsTheStreamDownloadSpeedRecord) {
    systemData().setStreamDownloadSpeedRecord("cdn7:5120");
    {
        MediaControlInternal engine;
        EventDispatcher::publish(EventDispatcher::Registered);
        EXPECT_EQ(systemData().streamDownloadSpeedRecord(), "cdn7:5120");
        EventDispatcher::publish(EventDispatcher::Deregistered);
        EXPECT_EQ(systemData().streamDownloadSpeedRecord(), "");
    }
    systemData().setStreamDownloadSpeedRecord("cdn8:4096");
    EventDispatcher::publish(EventDispatcher::Deregistered);
    EXPECT_EQ(systemData().streamDownloadSpeedRecord(), "cdn8:4096");
}

TEST_F(MediaControlEngineTest, TheEngineHasTheStreamingParametersFetched) {
    MediaControlInternal engine;
    const std::vector<std::string> files = systemData().serviceFiles();
    EXPECT_NE(std::find(files.begin(), files.end(), "streaming"), files.end());
}

TEST(MediaControlRegistry, HoldsTheOneMediaControlUntilEmptied) {
    EXPECT_EQ(MediaControlRegistry::getMediaControl(), nullptr);
    auto control = std::make_shared<MediaControl>();
    std::weak_ptr<MediaControl> watch = control;
    MediaControlRegistry::setMediaControl(control);
    EXPECT_EQ(MediaControlRegistry::getMediaControl(), control);
    control.reset();
    EXPECT_FALSE(watch.expired());
    MediaControlRegistry::setMediaControl(nullptr);
    EXPECT_TRUE(watch.expired()) << "emptying the registry lets the last holder go";
    EXPECT_EQ(MediaControlRegistry::getMediaControl(), nullptr);
}

// The facade hands out its engine and lets abortOpen and the queries through while another
// caller has its turn (here a removal waiting for a delivery in progress).
TEST(MediaControl, AbortOpenAndQueriesNeedNoTurn) {
    MediaControl control;
    auto* engine = dynamic_cast<MediaControlInternal*>(control.getInternalMediaControl());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->getInternalMediaControl(), nullptr);

    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, released = false;
    vaztest::RecordingListener listener;
    listener.onCall = [&](const std::string&) {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    };
    ASSERT_EQ(control.addListener(listener), DZErr_OK);
    ASSERT_EQ(engine->postListenerEvent(std::make_shared<UnderflowEvent>()), DZErr_OK);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered; });
    }
    std::atomic<bool> removing{false}, removed{false};
    std::thread remover([&] {
        removing = true;
        EXPECT_EQ(control.removeListener(listener), DZErr_OK);
        removed = true;
    });
    ASSERT_TRUE(vaztest::eventually([&] { return removing.load(); }));

    control.abortOpen();
    EXPECT_TRUE(engine->isOpenAborted());
    EXPECT_EQ(control.getState(), IMediaControl::CLOSED);
    EXPECT_TRUE(control.getAudioTrackList(true).empty());
    EXPECT_FALSE(removed);

    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    remover.join();
    control.close();
    EXPECT_FALSE(engine->isOpenAborted()) << "a close ends what the abort was about";
}
