/*
 * Checks that events posted from different threads reach their handlers on the main thread, in
 * order and with their own copy of the data. Posting only queues an event; the handler runs when
 * the test drives the main run loop. Handlers append to one global list without a lock, so the
 * list relies on main-thread delivery and is cleared before each test.
 */
#include "mediacore/runtime/LMCompletion.h"
#include "mediacore/runtime/LMRuntime.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "mediacore/sharing/ShAppEvents.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Delivery {
    LMFourCharCode eventClass;
    LMFourCharCode eventID;
    std::string data;
    // Kept for comparing addresses only; the contents are copied into data while the handler runs.
    const void* pointer;
    bool onMainThread;
};

std::vector<Delivery> deliveries;

void record(LMFourCharCode eventClass, LMFourCharCode eventID, void* refCon, size_t length, const void* data) {
    deliveries.push_back({eventClass, eventID, data ? std::string(static_cast<const char*>(data), length) : "<none>",
                          data, pf::Thread::isMainThread()});
    // Runs after the delivery is recorded, so the function already sees it in the size of the
    // list.
    if (refCon) (*static_cast<std::function<void()>*>(refCon))();
}

// Adds an all-zero delivery, so event class 0 marks this handler in the list.
void otherHandler(LMFourCharCode, LMFourCharCode, void*, size_t, const void*) { deliveries.push_back({}); }

// Runs the main loop until `done` or a bounded number of passes.
void runMainLoopUntil(const std::function<bool()>& done) {
    // Returns without a result when the passes run out, so callers check the list again
    // afterwards.
    for (int pass = 0; pass < 2000 && !done(); ++pass) pf::RunLoop::main()->runOnce(0.005);
}

class YBAppEvents : public ::testing::Test {
protected:
    void SetUp() override {
        deliveries.clear();
        ASSERT_EQ(LMRuntimeInitialize(), 0);
        if (!LMThreadingIsInitialized()) {
            ASSERT_EQ(LMThreadingInitialize(), 0);
        }
        ASSERT_EQ(YBAppEventInitialize(), 0);
    }
    void TearDown() override {
        EXPECT_EQ(YBAppEventTerminate(), 0);
        // Repeats until the result is no longer positive, so that no remaining use of the runtime
        // carries over to the next test.
        while (LMRuntimeTerminate() > 0) {
        }
    }
};

constexpr LMFourCharCode kTest = LMFourCC("test");

}  // namespace

TEST_F(YBAppEvents, AFailedInstallRemovesOnlyWhatItInstalled) {
    const YBAppEventPair taken[] = {{kTest, LMFourCC("two ")}};
    ASSERT_EQ(YBAppEventInstallHandler(taken, 1, otherHandler, nullptr), 0);
    const YBAppEventPair both[] = {{kTest, LMFourCC("one ")}, {kTest, LMFourCC("two ")}};
    // "one " is free but "two " is taken, so the call fails as a whole and must take "one " out
    // again without touching the earlier handler.
    EXPECT_EQ(YBAppEventInstallHandler(both, 2, record, nullptr), kLMEventHandlerAlreadyInstalledErr);
    EXPECT_EQ(YBAppEventInitialize(), kLMParamErr);

    // Posting succeeds without a handler and delivers nothing. It goes first, so a leftover
    // handler for "one " would show up ahead of "two ".
    ASSERT_EQ(YBAppEventPost(kTest, LMFourCC("one "), nullptr), 0);
    ASSERT_EQ(YBAppEventPost(kTest, LMFourCC("two "), nullptr), 0);
    runMainLoopUntil([] { return !deliveries.empty(); });
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].eventClass, 0u);  // the earlier handler of "two "

    const YBAppEventPair one[] = {{kTest, LMFourCC("one ")}};
    EXPECT_EQ(YBAppEventRemoveHandlers(one, 1), kLMEventHandlerNotInstalledErr);
    EXPECT_EQ(YBAppEventRemoveHandlers(taken, 1), 0);
    const YBAppEventPair reserved[] = {{0, 0}};
    EXPECT_EQ(YBAppEventInstallHandler(reserved, 1, record, nullptr), kLMParamErr);
    EXPECT_EQ(YBAppEventInstallHandler(both, 0, record, nullptr), kLMParamErr);

    OSStatus offMain = 0;
    // The pair is free at this point, so the refusal comes from the thread and not from a clash.
    std::thread([&] { offMain = YBAppEventInstallHandler(one, 1, record, nullptr); }).join();
    EXPECT_EQ(offMain, kLMParamErr);
}

TEST_F(YBAppEvents, DataArrivesAsACopy) {
    const YBAppEventPair pair[] = {{kTest, LMFourCC("data")}};
    ASSERT_EQ(YBAppEventInstallHandler(pair, 1, record, nullptr), 0);
    char five[] = "abcde";
    char long_[] = "a longer block of data";
    ASSERT_EQ(YBAppEventPostWithData(kTest, LMFourCC("data"), nullptr, 5, five), 0);
    ASSERT_EQ(YBAppEventPostWithData(kTest, LMFourCC("data"), nullptr, std::strlen(long_), long_), 0);
    // Overwritten before the loop runs, so the handler sees the old text only if posting copied
    // it.
    std::memset(five, 'x', 5);
    std::memset(long_, 'x', std::strlen(long_));
    EXPECT_EQ(YBAppEventPostWithData(kTest, LMFourCC("data"), nullptr, 0, five), kLMParamErr);
    EXPECT_EQ(YBAppEventPostWithData(kTest, LMFourCC("data"), nullptr, 3, nullptr), kLMParamErr);
    // A value of 0 arrives as no data at all; another value arrives as the bytes of an intptr_t.
    ASSERT_EQ(YBAppEventPostWithValue(kTest, LMFourCC("data"), nullptr, 0), 0);
    ASSERT_EQ(YBAppEventPostWithValue(kTest, LMFourCC("data"), nullptr, reinterpret_cast<intptr_t>(&deliveries)), 0);

    runMainLoopUntil([] { return deliveries.size() == 4; });
    ASSERT_EQ(deliveries.size(), 4u);
    EXPECT_EQ(deliveries[0].data, "abcde");
    EXPECT_NE(deliveries[0].pointer, five);
    EXPECT_EQ(deliveries[1].data, "a longer block of data");
    EXPECT_EQ(deliveries[2].data, "<none>");
    ASSERT_EQ(deliveries[3].data.size(), sizeof(intptr_t));
    intptr_t carried = 0;
    std::memcpy(&carried, deliveries[3].data.data(), sizeof carried);
    EXPECT_EQ(carried, reinterpret_cast<intptr_t>(&deliveries));  // a whole pointer travels

    char buffer[4];
    // More bytes than the wanted 4 are accepted, fewer are refused.
    EXPECT_EQ(YBAppEventCopyData(4, "abcdef", 6, buffer), 0);
    EXPECT_EQ(YBAppEventCopyData(4, "abc", 3, buffer), kLMParamErr);
}

TEST_F(YBAppEvents, PostsFromManyThreadsAreHandledInOrderOnTheMainThread) {
    const YBAppEventPair pair[] = {{kShServerEventClass, LMFourCC("req ")}};
    ASSERT_EQ(YBAppEventInstallHandler(pair, 1, record, nullptr), 0);
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                int32_t value[2] = {t, i};
                ASSERT_EQ(YBAppEventPostWithData(kShServerEventClass, LMFourCC("req "), nullptr, sizeof value, value), 0);
            }
        });
    }
    for (auto& poster : posters) poster.join();
    runMainLoopUntil([] { return deliveries.size() == kThreads * kEach; });
    ASSERT_EQ(deliveries.size(), size_t(kThreads * kEach));
    // Holds the next number expected from each thread. The first event of thread 2 must carry 0,
    // the following one 1; order between threads is left open.
    int next[kThreads] = {};
    for (const Delivery& d : deliveries) {
        EXPECT_TRUE(d.onMainThread);
        int32_t value[2];
        std::memcpy(value, d.data.data(), sizeof value);
        ASSERT_EQ(value[1], next[value[0]]) << "thread " << value[0];
        ++next[value[0]];
    }
}

TEST_F(YBAppEvents, AnEventPostedByAHandlerRunsInTheSamePassAndCompletionsAreSignalled) {
    std::function<void()> postAnother = [] {
        // Only the first delivery posts again; without this test each event would post another
        // without end.
        if (deliveries.size() == 1) {
            ASSERT_EQ(YBAppEventPost(kTest, LMFourCC("chan"), nullptr), 0);
        }
    };
    const YBAppEventPair pair[] = {{kTest, LMFourCC("chan")}};
    ASSERT_EQ(YBAppEventInstallHandler(pair, 1, record, &postAnother), 0);
    LMCompletion done{};
    ASSERT_EQ(LMCompletionInit(&done, nullptr, nullptr), 0);
    std::thread poster([&] {
        ASSERT_EQ(YBAppEventPost(kTest, LMFourCC("chan"), &done), 0);
        // The wait is off the main thread, because the main thread has to run the loop that
        // handles the event and signals the completion.
        EXPECT_EQ(LMCompletionWait(&done), 0);
    });
    runMainLoopUntil([] { return deliveries.size() == 2; });
    // The poster still uses the completion until it is joined, so disposal comes later.
    poster.join();
    EXPECT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(LMCompletionDispose(&done), 0);

    // Many handlers grow the table; all stay reachable.
    std::vector<YBAppEventPair> many;
    for (uint32_t i = 1; i <= 300; ++i) many.push_back({LMFourCC("many"), i});
    ASSERT_EQ(YBAppEventInstallHandler(many.data(), many.size(), otherHandler, nullptr), 0);
    // A missing pair would give an error, so 0 means that all 300 were found.
    EXPECT_EQ(YBAppEventRemoveHandlers(many.data(), many.size()), 0);
}
