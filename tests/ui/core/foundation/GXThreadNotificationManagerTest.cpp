#include "ui/core/foundation/GXThreadNotificationManager.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <vector>

namespace {

// Records the thread-test notifications that reach the default centre, and on which thread.
struct Received {
    Received() {
        token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            "", nullptr, nullptr, [this](pf::Notification* n) {
                if (n->name().rfind("ThreadTest", 0) != 0) return;
                std::lock_guard lock(mutex);
                names.push_back(n->name());
                threads.push_back(pf::Thread::currentThread().get());
            });
    }
    ~Received() { pf::NotificationCenter::defaultCenter()->removeObserver(token.get()); }
    std::vector<std::string> snapshot() {
        std::lock_guard lock(mutex);
        return names;
    }
    std::mutex mutex;
    std::vector<std::string> names;
    std::vector<pf::Thread*> threads;
    pf::Ref<pf::Object> token;
};

}  // namespace

TEST(GXThreadNotificationManager, QueuedNotificationsArriveInOrderInOnePass) {
    Received received;
    std::latch ready(1), go(1);
    pf::RunLoop::RunResult firstPass{};
    std::vector<std::string> afterFirstPass;
    auto worker = pf::make<pf::Thread>("receiver", [&] {
        GXThreadNotificationManager::initializeNotificationCallbackForCurrentThread();
        GXThreadNotificationManager::initializeNotificationCallbackForCurrentThread();  // no-op
        ready.count_down();
        go.wait();
        firstPass = pf::RunLoop::current()->runOnce(5);
        afterFirstPass = received.snapshot();
    });
    worker->start();
    ready.wait();
    for (const char* name : {"ThreadTestOne", "ThreadTestTwo", "ThreadTestThree"})
        postNotificationNameObjectOnThread(name, nullptr, worker.get());
    EXPECT_TRUE(received.snapshot().empty());  // nothing is posted before the worker's loop runs
    go.count_down();
    worker->join();

    EXPECT_EQ(firstPass, pf::RunLoop::RunResult::HandledSource);
    EXPECT_EQ(afterFirstPass, (std::vector<std::string>{"ThreadTestOne", "ThreadTestTwo", "ThreadTestThree"}));
    for (pf::Thread* thread : received.threads) EXPECT_EQ(thread, worker.get());
}

TEST(GXThreadNotificationManager, AThreadThatNeverRegisteredGetsNothing) {
    Received received;
    std::latch posted(1);
    auto silent = pf::make<pf::Thread>("silent", [&] {
        posted.wait();
        pf::RunLoop::current()->runOnce(0.05);
    });
    silent->start();
    postNotificationNameObjectOnThread("ThreadTestLost", nullptr, silent.get());
    postNotificationNameObjectOnThread("ThreadTestLost", nullptr, nullptr);
    posted.count_down();
    silent->join();
    EXPECT_TRUE(received.snapshot().empty());
}

TEST(GXThreadNotificationManager, MainThreadPostsArriveOnTheMainLoop) {
    Received received;
    auto worker = pf::Thread::detachNewThreadWithNameBlock("poster", [] {
        postNotificationOnMainThreadNamed("ThreadTestMain");
    });
    worker->join();
    pf::RunLoop::main()->runOnce(5);
    EXPECT_EQ(received.snapshot(), std::vector<std::string>{"ThreadTestMain"});
    EXPECT_EQ(received.threads[0], pf::Thread::mainThread().get());
}
