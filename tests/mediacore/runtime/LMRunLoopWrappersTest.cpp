#include "mediacore/runtime/LMRunLoopWrappers.h"

#include "mediacore/runtime/LMFoundationWrappers.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Timer.h"

#include "platform/foundation/FileDescriptorSource.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

TEST(LMRunLoopWrappers, TimersAndSourcesRunThroughTheWrappers) {
    auto clock = pf::ManualClock::install();
    pf::Ref<pf::RunLoop> loop = LMCFRunLoopGetCurrent();
    int fired = 0, performed = 0;
    pf::Ref<pf::Timer> timer =
        LMCFRunLoopTimerCreate(LMCFAbsoluteTimeGetCurrent() + 5, 0, [&](pf::Timer*) { ++fired; });
    pf::Ref<pf::RunLoopSource> source = LMCFRunLoopSourceCreate([&] { ++performed; });
    LMCFRunLoopAddTimer(loop.get(), timer.get(), pf::kRunLoopDefaultMode);
    LMCFRunLoopAddSource(loop.get(), source.get(), pf::kRunLoopDefaultMode);
    LMCFRunLoopSourceSignal(source.get());
    EXPECT_EQ(LMCFRunLoopRunInMode(pf::kRunLoopDefaultMode, 0, true), kLMRunLoopRunHandledSource);
    EXPECT_EQ(performed, 1);
    EXPECT_EQ(fired, 0);
    clock->advance(5);
    EXPECT_EQ(LMCFRunLoopRunInMode(pf::kRunLoopDefaultMode, 0, true), kLMRunLoopRunHandledSource);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(LMCFRunLoopTimerIsValid(timer.get()));  // one-shot: done

    // Missing objects and modes do nothing.
    EXPECT_EQ(LMCFRunLoopRunInMode(nullptr, 0, true), 0);
    LMCFRunLoopAddSource(nullptr, source.get(), pf::kRunLoopDefaultMode);
    LMCFRunLoopAddTimer(loop.get(), nullptr, pf::kRunLoopDefaultMode);
    LMCFRunLoopStop(nullptr);
    EXPECT_FALSE(LMCFRunLoopTimerIsValid(nullptr));
    EXPECT_FALSE(LMCFRunLoopSourceCreate(nullptr));
    LMCFRunLoopSourceInvalidate(source.get());
    pf::Clock::setCurrent(nullptr);
}

TEST(LMRunLoopWrappers, SocketsCallBackWhenReadable) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    pf::Ref<pf::RunLoop> loop = LMCFRunLoopGetCurrent();
    char received = 0;
    pf::Ref<pf::FileDescriptorSource> socket =
        LMCFSocketCreateWithNative(pair[0], [&](int fd) { ASSERT_EQ(read(fd, &received, 1), 1); });
    ASSERT_TRUE(socket);
    pf::Ref<pf::FileDescriptorSource> source = LMCFSocketCreateRunLoopSource(socket.get());
    LMCFRunLoopAddSocketSource(loop.get(), source.get(), pf::kRunLoopDefaultMode);
    ASSERT_EQ(write(pair[1], "x", 1), 1);
    EXPECT_EQ(LMCFRunLoopRunInMode(pf::kRunLoopDefaultMode, 5, true), kLMRunLoopRunHandledSource);
    EXPECT_EQ(received, 'x');
    LMCFSocketInvalidate(socket.get());
    EXPECT_FALSE(LMCFSocketCreateRunLoopSource(socket.get()));
    EXPECT_FALSE(LMCFSocketCreateWithNative(-1, [](int) {}));
    close(pair[0]);
    close(pair[1]);
}
