#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace pf;

namespace {

std::atomic<bool> s_destroyedOnMain{false};
std::atomic<int> s_destroyed{0};

class MainThreadThing final : public Object {
public:
    MainThreadThing() = default;
    bool destroysOnMainThread() const override { return true; }

private:
    ~MainThreadThing() override {
        s_destroyedOnMain = Thread::isMainThread();
        ++s_destroyed;
    }
};

}  // namespace

TEST(MainThreadDestroyer, LastReferenceDroppedOnAWorkerDeletesOnTheMainLoop) {
    RunLoop::main();  // the foundation is in use
    auto thing = make<MainThreadThing>();
    Weak<MainThreadThing> weak(thing);
    std::thread([moved = std::move(thing)]() mutable { moved = nullptr; }).join();
    // Gone for everyone at once (weak references are revoked), but not yet deleted.
    EXPECT_TRUE(weak.isNull());
    EXPECT_EQ(s_destroyed.load(), 0);
    RunLoop::main()->runOnce(0);
    EXPECT_EQ(s_destroyed.load(), 1);
    EXPECT_TRUE(s_destroyedOnMain.load());

    // Dropped on the main thread itself: deleted at once.
    make<MainThreadThing>();
    EXPECT_EQ(s_destroyed.load(), 2);
}
