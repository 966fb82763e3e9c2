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
    pf::Ref<pf::RunLoop> loop = LMPFRunLoopGetCurrent();
    int fired = 0, performed = 0;
    pf::Ref<pf::Timer> timer =
        LMPFRunLoopTimerCreate(LMPFAbsoluteTimeGetCurrent() + 5, 0, [&](pf::Timer*) { ++fired; });
    pf::Ref<pf::RunLoopSource> source = LMPFRunLoopSourceCreate([&] { ++performed; });
    LMPFRunLoopAddTimer(loop.get(), timer.get(), pf::kRunLoopDefaultMode);
    LMPFRunLoopAddSource(loop.get(), source.get(), pf::kRunLoopDefaultMode);
    LMPFRunLoopSourceSignal(source.get());
    EXPECT_EQ(LMPFRunLoopRunInMode(pf::kRunLoopDefaultMode, 0, true), kLMRunLoopRunHandledSource);
    EXPECT_EQ(performed, 1);
    EXPECT_EQ(fired, 0);
    clock->advance(5);
    EXPECT_EQ(LMPFRunLoopRunInMode(pf::kRunLoopDefaultMode, 0, true), kLMRunLoopRunHandledSource);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(LMPFRunLoopTimerIsValid(timer.get()));  // one-shot: done

    // Missing objects and modes do nothing.
    EXPECT_EQ(LMPFRunLoopRunInMode(nullptr, 0, true), 0);
    LMPFRunLoopAddSource(nullptr, source.get(), pf::kRunLoopDefaultMode);
    LMPFRunLoopAddTimer(loop.get(), nullptr, pf::kRunLoopDefaultMode);
    LMPFRunLoopStop(nullptr);
    EXPECT_FALSE(LMPFRunLoopTimerIsValid(nullptr));
    EXPECT_FALSE(LMPFRunLoopSourceCreate(nullptr));
    LMPFRunLoopSourceInvalidate(source.get());
    pf::Clock::setCurrent(nullptr);
}

TEST(LMRunLoopWrappers, SocketsCallBackWhenReadable) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    pf::Ref<pf::RunLoop> loop = LMPFRunLoopGetCurrent();
    char received = 0;
    pf::Ref<pf::FileDescriptorSource> socket =
        LMPFSocketCreateWithNative(pair[0], [&](int fd) { ASSERT_EQ(read(fd, &received, 1), 1); });
    ASSERT_TRUE(socket);
    pf::Ref<pf::FileDescriptorSource> source = LMPFSocketCreateRunLoopSource(socket.get());
    LMPFRunLoopAddSocketSource(loop.get(), source.get(), pf::kRunLoopDefaultMode);
    ASSERT_EQ(write(pair[1], "x", 1), 1);
    EXPECT_EQ(LMPFRunLoopRunInMode(pf::kRunLoopDefaultMode, 5, true), kLMRunLoopRunHandledSource);
    EXPECT_EQ(received, 'x');
    LMPFSocketInvalidate(socket.get());
    EXPECT_FALSE(LMPFSocketCreateRunLoopSource(socket.get()));
    EXPECT_FALSE(LMPFSocketCreateWithNative(-1, [](int) {}));
    close(pair[0]);
    close(pair[1]);
}
