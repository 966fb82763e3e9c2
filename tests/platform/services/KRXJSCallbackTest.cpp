/*
 * Drives a callback object from both sides: scripts call its success and failure functions, and
 * native blocks record what arrives and on which thread. The fixture stores the callback as a
 * global named `cb`, runs scripts against it and waits on a shared record of answers. Time is a
 * manual clock, so time-outs pass when a test advances it. The rule under test is that a callback
 * is answered once, whether by script, time-out, destruction of its context or collection of its
 * script object.
 */
#include "platform/services/KRXJSCallback.h"

#include "platform/base/Value.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "tests/platform/services/JavaScriptTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>

using namespace krxjstest;

// The engine's own full collection, exported for debugging and not declared in its headers.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef context);

namespace {

// What a callback's blocks were given, and where.
struct Answers {
    // Guards the two lists, which are filled on a queue's or the context's thread while the test
    // thread reads them.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<pf::Value> successes;
    std::vector<std::optional<std::string>> failures;
    bool insideContext = false;

    // Waits up to five seconds and answers false if the count isn't reached. The count covers
    // successes and failures since the test began, so a test waiting for its second answer passes
    // 2.
    bool waitFor(size_t count) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(5),
                                [&] { return successes.size() + failures.size() >= count; });
    }
    // Takes the lock itself, so it must not be called while `lock` is held.
    size_t total() {
        std::lock_guard guard(lock);
        return successes.size() + failures.size();
    }
};

class KRXJSCallbackTest : public JavaScriptTest {
protected:
    void SetUp() override {
        JavaScriptTest::SetUp();
        // The manual clock is put in place before any callback exists, so that time-outs are
        // measured by it.
        clock = pf::ManualClock::install();
        context = makeContext();
    }
    void TearDown() override {
        // Some tests destroy the context themselves. Otherwise it goes here, while `answers` is
        // still alive for the blocks that write to it.
        if (!context->isDestroyed()) destroyAndWait(context);
        pf::Clock::setCurrent(nullptr);
        JavaScriptTest::TearDown();
    }

    // A callback expecting `count` arguments, made inside the context and stored as `cb`.
    pf::Ref<KRXJSCallback> makeCallback(pf::Ref<pf::DispatchQueue> queue, size_t count) {
        // Declared outside the block so that the reference outlives it; runInside has to finish
        // before this is returned.
        pf::Ref<KRXJSCallback> callback;
        runInside(context, [&](JSContextRef js) {
            callback = pf::make<KRXJSCallback>(
                js, queue,
                [this](const pf::Value& arguments) {
                    std::lock_guard guard(answers.lock);
                    answers.successes.push_back(arguments);
                    answers.insideContext = context->runsOnCurrentThread();
                    answers.changed.notify_all();
                },
                count,
                [this](const std::optional<std::string>& message) {
                    std::lock_guard guard(answers.lock);
                    answers.failures.push_back(message);
                    answers.changed.notify_all();
                });
            // As a global property the script object stays reachable and can't be collected while
            // it is in use. A second call replaces `cb`, so later scripts talk to the newer
            // callback.
            KRXJSSetProperty(js, JSContextGetGlobalObject(js), "cb", callback->jsObjectWithContext(js),
                             kJSPropertyAttributeNone, nullptr);
        });
        return callback;
    }

    // The script's result as text, or the text of what it raised.
    std::string run(const std::string& script) {
        // Exceptions and results share one string, which lets a test compare either with a single
        // expectation. A value without text reads as "undefined".
        std::string outcome;
        runInside(context, [&](JSContextRef js) {
            JSValueRef exception = nullptr;
            JSValueRef value = KRXJSEvaluateScript(js, script, "", &exception);
            outcome = exception ? KRXYXStringFromException(js, exception)
                                : KRXYXStringFromJSValue(js, value).value_or("undefined");
        });
        return outcome;
    }

    std::shared_ptr<pf::ManualClock> clock;
    pf::Ref<KRXJavaScriptContext> context;
    Answers answers;
};

}  // namespace

TEST_F(KRXJSCallbackTest, SuccessIsAnsweredOnceWithTheExpectedArguments) {
    auto queue = pf::DispatchQueue::serial("callback");
    auto callback = makeCallback(queue, 1);
    // The callback expects one argument, so the second is cut off before the block sees it. The
    // closing 'ok' gives the script a result of its own, which shows that nothing was raised.
    EXPECT_EQ(run("cb.extra = 5; cb.success({doc: 1}, 'dropped'); 'ok'"), "ok");
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_EQ(answers.successes[0], pf::Value::array({pf::Value::dictionary({{"doc", 1}})}));
    // The block was sent to the queue, outside the context's thread.
    EXPECT_FALSE(answers.insideContext);
    // A second answer by either function raises in the script and doesn't reach the blocks; the
    // total below stays 1.
    EXPECT_EQ(run("cb.success(2)"), "Error: The callback has already been answered.");
    EXPECT_EQ(run("cb.failure('late')"), "Error: The callback has already been answered.");
    EXPECT_EQ(run("cb.extra"), "5");
    EXPECT_EQ(answers.total(), 1u);
}

TEST_F(KRXJSCallbackTest, MissingArgumentsArriveUndefinedAndNullQueueMeansInsideTheContext) {
    auto callback = makeCallback(nullptr, 2);
    // Handed to a script function as an argument, the callback is its script object.
    run("var krx = { onExecuteQuery: function(query, callback) { callback.success(query.name) } }");
    runInside(context, [&](JSContextRef js) {
        EXPECT_TRUE(KRXJSCallFunctionAtPath(js, "krx.onExecuteQuery",
                                            pf::Value::array({pf::Value::dictionary({{"name", "one"}}), callback}),
                                            nullptr, nullptr));
    });
    ASSERT_TRUE(answers.waitFor(1));
    // Two arguments were expected and one given, so the list is filled up with a null value.
    EXPECT_EQ(answers.successes[0], pf::Value::array({"one", nullptr}));
    EXPECT_TRUE(answers.insideContext);
}

TEST_F(KRXJSCallbackTest, FailureGivesItsFirstArgumentsText) {
    auto callback = makeCallback(pf::DispatchQueue::serial("callback"), 1);
    run("cb.failure('no')");
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_EQ(answers.failures[0], "no");

    auto silent = makeCallback(pf::DispatchQueue::serial("callback"), 1);
    run("cb.failure()");
    ASSERT_TRUE(answers.waitFor(2));
    // A failure without arguments still counts as an answer, but carries no message.
    EXPECT_EQ(answers.failures[1], std::nullopt);
}

TEST_F(KRXJSCallbackTest, ARaisingParserSendsTheExceptionBackAndLeavesTheCallbackOpen) {
    auto callback = makeCallback(pf::DispatchQueue::serial("callback"), 1);
    runInside(context, [&](JSContextRef) {
        callback->setParameterParsingBlock([](JSContextRef js, size_t count, const JSValueRef arguments[],
                                              JSValueRef* exception) -> pf::Value {
            // Raising is done by setting the exception and returning an empty value. The callback
            // then has to stay open, so that the script can try again with a proper document.
            if (!JSValueIsObject(js, arguments[0])) {
                *exception = KRXJSExceptionFromString(js, "success expects a document");
                return {};
            }
            return pf::Value::array({"parsed"});
        });
    });
    EXPECT_EQ(run("cb.success(1)"), "Error: success expects a document");
    EXPECT_FALSE(callback->isAnswered());
    EXPECT_EQ(run("cb.success({}); 'ok'"), "ok");
    ASSERT_TRUE(answers.waitFor(1));
    // What the parser returns takes the place of the script's arguments: the block gets "parsed",
    // not the empty object.
    EXPECT_EQ(answers.successes[0], pf::Value::array({"parsed"}));
}

TEST_F(KRXJSCallbackTest, AnUnansweredCallbackFailsOnceWhenItsTimeOutPassesOrItsContextGoes) {
    auto timed = makeCallback(pf::DispatchQueue::serial("callback"), 1);
    timed->setTimeout(5);
    clock->advance(4.9);
    // A trip through the context gives a time-out that fired too early the chance to show before
    // the count is taken.
    run("1");
    EXPECT_EQ(answers.total(), 0u);
    // 4.9 + 0.2 = 5.1 seconds, just past the limit of 5.
    clock->advance(0.2);
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_EQ(answers.failures[0], std::nullopt);
    EXPECT_EQ(run("cb.success({})"), "Error: The callback has already been answered.");

    auto orphaned = makeCallback(pf::DispatchQueue::serial("callback"), 1);
    orphaned->setTimeout(5);
    // Destroying the context answers the open callback with a failure, without the clock having
    // moved.
    destroyAndWait(context);
    ASSERT_TRUE(answers.waitFor(2));
    EXPECT_TRUE(orphaned->isAnswered());  // so its time-out, passing now, answers nothing more
    clock->advance(10);
    EXPECT_EQ(answers.total(), 2u);
    EXPECT_EQ(answers.failures[1], std::nullopt);
}

TEST_F(KRXJSCallbackTest, ACallbackWhoseScriptObjectIsCollectedUnansweredFailsOnce) {
    constexpr size_t kCallbacks = 8;
    auto queue = pf::DispatchQueue::serial("callback");
    std::vector<pf::Weak<KRXJSCallback>> made;
    for (size_t i = 0; i < kCallbacks; ++i) {
        // Each callback is made in a block of its own, so the local references are gone from the
        // stack before the collection below.
        runInside(context, [&](JSContextRef js) {
            auto callback = pf::make<KRXJSCallback>(
                js, queue, [](const pf::Value&) {}, 1,
                [this](const std::optional<std::string>& message) {
                    std::lock_guard guard(answers.lock);
                    answers.failures.push_back(message);
                    answers.changed.notify_all();
                });
            callback->jsObjectWithContext(js);  // held by nothing but its script object
            // A weak reference, because a strong one would keep the native object alive and hide
            // whether it was released.
            made.emplace_back(callback);
        });
    }
    runInside(context, [&](JSContextRef js) { JSSynchronousGarbageCollectForDebugging(js); });
    // The collector scans the stack conservatively, so some objects may survive; those collected
    // failed once each, and their native objects went with them.
    size_t gone = 0;
    for (const auto& weak : made) gone += weak.strongRef() ? 0 : 1;
    // If nothing had been collected, the checks below would pass without proving anything.
    ASSERT_GT(gone, 0u);
    ASSERT_TRUE(answers.waitFor(gone));
    // Taken after waitFor, which locks the same mutex and would block for good if this thread held
    // it already. Equality then shows that no collected callback failed twice and no survivor
    // failed at all.
    std::lock_guard guard(answers.lock);
    EXPECT_EQ(answers.failures.size(), gone);
    for (const auto& message : answers.failures) EXPECT_EQ(message, std::nullopt);
}
