/*
 * Exercises the script context as a serial executor: blocks go in from any thread, run one at a
 * time inside it, and completions are awaited on the main run loop. Around that it checks logging
 * of script errors, the execution time limit, blocks run after an evaluation, destruction with
 * work still queued, and calls to functions found by path. Native objects that log their own end
 * show when the engine finalizes and releases them. Since completions arrive on the main loop, the
 * test thread has to keep turning it while it waits.
 */
#include "platform/services/KRXJavaScriptContext.h"

#include "platform/base/Value.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/JSProtectedValue.h"
#include "platform/services/KRXJSObject.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "tests/platform/services/JavaScriptTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace krxjstest;

namespace {

class KRXJavaScriptContextTest : public JavaScriptTest {};

// A binding's native object that records the order of its end.
class Recorded final : public pf::Object, public KRXJSObject {
public:
    // The list and its mutex are borrowed, so both must live until the last object is gone. The
    // tests see to that by destroying the context before these locals go out of scope.
    Recorded(std::vector<std::string>* events, std::mutex* lock) : _events(events), _lock(lock) {}
    JSObjectRef jsObjectRef() const override { return nullptr; }
    void _jsFinalize() override { record("finalize"); }

private:
    // Private, so that an object can end by its last reference being dropped but not by a plain
    // delete or a local going out of scope.
    ~Recorded() override { record("released"); }
    void record(const char* event) {
        // Objects may end on the context's thread while the test thread reads the list.
        std::lock_guard guard(*_lock);
        _events->push_back(event);
    }
    std::vector<std::string>* _events;
    std::mutex* _lock;
};

}  // namespace

TEST_F(KRXJavaScriptContextTest, BlocksFromSeveralThreadsRunOneAtATimeInEachThreadsOrder) {
    auto context = makeContext();
    constexpr int kPerThread = 40;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::pair<int, int>> ran;  // touched only inside the context
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        // `t` is copied because the loop changes it while the thread runs; the shared counters are
        // captured by reference.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                context->evaluate([&, t, i](JSContextRef) {
                    // fetch_add gives the value before the addition, so anything but 0 means
                    // another block was inside at that moment.
                    if (running.fetch_add(1) != 0) overlapped = true;
                    // Giving up the processor while marked as running makes an overlap more likely
                    // to show.
                    std::this_thread::yield();
                    // No lock here: the list depends on the very rule being tested, that blocks
                    // don't overlap.
                    ran.emplace_back(t, i);
                    running.fetch_sub(1);
                    done.fetch_add(1);
                });
            }
        });
    }
    for (auto& thread : threads) thread.join();
    bool inside = false;
    JSContextRef raw = nullptr;
    pf::Ref<KRXJavaScriptContext> found;
    // All threads have been joined, so this block is queued behind their 120. Once it has run,
    // they have too, and the counters can be read.
    runInside(context, [&](JSContextRef js) {
        inside = context->runsOnCurrentThread();
        raw = js;
        found = KRXJavaScriptContext::contextFromJSContext(js);
    });
    EXPECT_EQ(done.load(), 3 * kPerThread);
    EXPECT_FALSE(overlapped.load());
    int next[3] = {0, 0, 0};
    // Blocks of different threads may mix freely, but within a thread i must come as 0, 1, 2 up to
    // 39. `next[t]` holds the number due, so a swapped or lost block fails at its own place.
    for (auto [t, i] : ran) EXPECT_EQ(i, next[t]++) << "thread " << t;
    EXPECT_TRUE(inside);
    EXPECT_FALSE(context->runsOnCurrentThread());
    EXPECT_EQ(found.get(), context.get());

    destroyAndWait(context);
    // After destruction the raw reference no longer leads to a context, and the lookup answers
    // null although the object itself is still held here.
    EXPECT_EQ(KRXJavaScriptContext::contextFromJSContext(raw), nullptr);
    EXPECT_TRUE(context->isDestroyed());
}

TEST_F(KRXJavaScriptContextTest, ScriptExceptionsAreLoggedAndAnswerNo) {
    auto context = makeContext();
    struct Case {
        const char* script;
        bool success;
        const char* logged;
    };
    // One script that doesn't parse, one that parses and fails while running, and one that
    // succeeds. A null `logged` means that no line may appear.
    const Case cases[] = {
        {"1 +", false, "SyntaxError: Unexpected end of script"},
        {"function f(){ return f() + 1 } f()", false, "RangeError: Maximum call stack size exceeded."},
        {"2 + 2", true, nullptr},
    };
    for (const auto& c : cases) {
        // Lines left by the case before would upset the count of exactly one.
        clearLines();
        std::optional<bool> result;
        bool onMain = false;
        // The completion arrives on the main loop, so it can write these locals without a lock:
        // runMainUntil below turns that loop on this same thread.
        context->evaluateScriptSourceURLCompletionHandler(c.script, "http://127.0.0.1/app.js", [&](bool success) {
            onMain = pf::RunLoop::main()->isCurrent();
            result = success;
        });
        ASSERT_TRUE(runMainUntil([&] { return result.has_value(); })) << c.script;
        EXPECT_EQ(*result, c.success) << c.script;
        EXPECT_TRUE(onMain);
        auto logged = lines();
        if (c.logged) {
            ASSERT_EQ(logged.size(), 1u) << c.script;
            EXPECT_EQ(logged[0].message, c.logged);
            EXPECT_EQ(logged[0].level, 3);
            EXPECT_EQ(logged[0].component, "JavaScript");
        } else {
            EXPECT_TRUE(logged.empty());
        }
    }
    destroyAndWait(context);
}

TEST_F(KRXJavaScriptContextTest, ScriptsRunningPastTheLimitAreStoppedAndTheContextStaysUsable) {
    auto fresh = makeContext();
    // The limit a context has before anyone sets one, in seconds.
    EXPECT_EQ(fresh->executionTimeLimit(), 10);
    destroyAndWait(fresh);

    auto context = makeContext("com.zelto.jscontext-limit");
    // Short, so that two endless scripts cost the test well under a second of waiting for the
    // limit.
    context->setExecutionTimeLimit(0.2);
    // The second script tries to catch its own end. Stopping must not be an exception that scripts
    // can catch, or the loop's owner could carry on and report success.
    for (const char* script : {"while(true){}", "try { while(true){} } catch(e) {}"}) {
        clearLines();
        std::optional<bool> result;
        context->evaluateScriptSourceURLCompletionHandler(script, "", [&](bool success) { result = success; });
        ASSERT_TRUE(runMainUntil([&] { return result.has_value(); })) << script;
        EXPECT_FALSE(*result) << script;
        auto logged = lines();
        ASSERT_EQ(logged.size(), 1u) << script;
        // The line names the context and the limit that was set, so the text changes with both.
        EXPECT_EQ(logged[0].message, "JavaScript in com.zelto.jscontext-limit ran past 0.2 s and was stopped");
        EXPECT_EQ(logged[0].level, 3);
    }
    std::optional<bool> result;
    // A script stopped for time must not leave the context stopped: an ordinary one still succeeds
    // afterwards.
    context->evaluateScriptSourceURLCompletionHandler("var x = 40; x + 2", "", [&](bool success) { result = success; });
    ASSERT_TRUE(runMainUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    destroyAndWait(context);
}

TEST_F(KRXJavaScriptContextTest, PostEvaluateBlocksRunOnTheMainThreadAfterTheBlockAndBeforeItsCompletion) {
    auto context = makeContext();
    // Written on the context's thread and read on the main thread, hence atomic.
    std::atomic<bool> flag{false};
    std::vector<std::string> order;  // main thread only
    bool sawFlag = false;
    bool postOnMain = false;
    bool completed = false;
    context->evaluateCompletionHandler(
        [&](JSContextRef js) {
            // Added before the script runs, yet it must see the flag set afterwards. That proves
            // it waits for the whole block to end and doesn't run as soon as it is added.
            context->addPostEvaluateBlock([&] {
                postOnMain = pf::RunLoop::main()->isCurrent();
                sawFlag = flag.load();
                order.push_back("post 1");
            });
            context->addPostEvaluateBlock([&] { order.push_back("post 2"); });
            JSValueRef exception = nullptr;
            KRXJSEvaluateScript(js, "var flag = true", "", &exception);
            flag = exception == nullptr;
        },
        [&](bool success) {
            order.push_back(success ? "completion" : "failed");
            completed = true;
        });
    ASSERT_TRUE(runMainUntil([&] { return completed; }));
    EXPECT_TRUE(postOnMain);
    EXPECT_TRUE(sawFlag);
    // Added order is kept, and the completion comes last, so a completion may rely on what the
    // earlier blocks did.
    EXPECT_EQ(order, (std::vector<std::string>{"post 1", "post 2", "completion"}));

    bool outside = false;
    // Added with no evaluation going on, the block still runs, and on the main thread.
    context->addPostEvaluateBlock([&] { outside = pf::RunLoop::main()->isCurrent(); });
    EXPECT_TRUE(runMainUntil([&] { return outside; }));
    destroyAndWait(context);
}

TEST_F(KRXJavaScriptContextTest, DestroyDropsQueuedBlocksAndFinalizesEveryObjectBeforeItsCompletion) {
    auto context = makeContext();
    std::vector<std::string> events;
    std::mutex eventsLock;
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "Recorded";
    // Runs when the engine finalizes an object of this class and leads to `_jsFinalize` and the
    // release of the native object, the two events recorded.
    definition.finalize = KRXJSFinalizePrivateData;
    JSClassRef recordedClass = JSClassCreate(&definition);
    context->setClassForName(recordedClass, "Recorded");
    // Gives up the reference from JSClassCreate. From here on the class is reached through the
    // context, by name.
    JSClassRelease(recordedClass);
    EXPECT_EQ(context->classForName("Recorded"), recordedClass);
    EXPECT_EQ(context->classForName("Other"), nullptr);

    pf::Ref<pf::JSProtectedValue> kept;
    runInside(context, [&](JSContextRef js) {
        JSObjectRef holder = JSContextGetGlobalObject(js);
        for (int i = 0; i < 3; ++i) {
            JSObjectRef object = KRXJSObjectMake(js, context->classForName("Recorded"),
                                                 pf::make<Recorded>(&events, &eventsLock));
            // ASSERT inside this lambda leaves the lambda, not the test.
            ASSERT_TRUE(KRXJSSetProperty(js, holder, "o" + std::to_string(i), object, kJSPropertyAttributeNone, nullptr));
            EXPECT_NE(KRXJSObjectGetPrivate<Recorded>(js, object, context->classForName("Recorded")), nullptr);
            // The private object is handed out for the class it was made with; asking with a null
            // class gives null, so an object of another kind isn't taken for a Recorded.
            EXPECT_EQ(KRXJSObjectGetPrivate<Recorded>(js, object, nullptr), nullptr);
        }
        // Held beyond the end of the context on purpose; its release at the end of the test is one
        // of the cases.
        kept = pf::make<pf::JSProtectedValue>(js, JSObjectMake(js, nullptr, nullptr));
    });

    std::mutex gate;
    // Held by the test thread, this keeps the block below from finishing, and so keeps the context
    // busy while more work is queued behind it.
    std::unique_lock closed(gate);
    std::atomic<bool> running{false};
    context->evaluate([&](JSContextRef) {
        running = true;
        std::lock_guard wait(gate);
    });
    // Sized once and not changed again, because the completions hold references to its elements.
    std::vector<std::optional<bool>> queued(3);
    bool queuedRan = false;
    for (auto& result : queued) {
        context->evaluateCompletionHandler([&](JSContextRef) { queuedRan = true; }, [&](bool success) { result = success; });
    }
    while (!running) std::this_thread::yield();
    // By now the first block is known to be running, so the three others can't have started.
    // Without that wait, destroy might come before the blocker and the test would not cover a busy
    // context.
    bool destroyed = false;
    size_t eventsAtCompletion = 0;
    context->destroy([&] {
        // The count is taken within the completion, since a later look couldn't tell whether the
        // objects ended before it or after.
        std::lock_guard guard(eventsLock);
        eventsAtCompletion = events.size();
        destroyed = true;
    });
    // Opened after destroy was asked for, so the queued blocks are still waiting when the request
    // arrives.
    closed.unlock();
    ASSERT_TRUE(runMainUntil([&] { return destroyed; }));
    ASSERT_TRUE(runMainUntil([&] { return queued[2].has_value(); }));
    // Dropped blocks don't run, but their completions are still called, with false, so no caller
    // waits for ever.
    for (const auto& result : queued) EXPECT_EQ(result, false);
    EXPECT_FALSE(queuedRan);
    // Three objects with two events each, finalize and released.
    EXPECT_EQ(eventsAtCompletion, 6u);
    // Walks the events in pairs. Writing the bound as i + 1 < size avoids subtracting from an
    // unsigned size, which would wrap round on an empty list.
    for (size_t i = 0; i + 1 < events.size(); i += 2) {
        EXPECT_EQ(events[i], "finalize");
        EXPECT_EQ(events[i + 1], "released");
    }

    std::optional<bool> late;
    // Work handed in after destruction is treated like the dropped blocks: not run, but answered
    // with false.
    context->evaluateCompletionHandler([](JSContextRef) {}, [&](bool success) { late = success; });
    ASSERT_TRUE(runMainUntil([&] { return late.has_value(); }));
    EXPECT_FALSE(*late);
    kept = nullptr;  // released after the engine went: nothing to unprotect
}

TEST_F(KRXJavaScriptContextTest, FunctionsAtPathsAreCalledOnTheirHolder) {
    auto context = makeContext();
    runInside(context, [&](JSContextRef js) {
        JSValueRef exception = nullptr;
        ASSERT_TRUE(KRXJSEvaluateScript(js, "var krx = {}", "", nullptr));
        // A function that doesn't exist is a plain false with no exception, so optional handlers
        // can be called without asking first.
        EXPECT_FALSE(KRXJSCallFunctionAtPath(js, "krx.onAppEntry", pf::Value::array(), nullptr, &exception));
        EXPECT_EQ(exception, nullptr);

        KRXJSEvaluateScript(js, "krx.onAppEntry = function() { throw new TypeError('nope') }", "", nullptr);
        EXPECT_FALSE(KRXJSCallFunctionAtPath(js, "krx.onAppEntry", pf::Value::array(), nullptr, &exception));
        EXPECT_EQ(KRXYXStringFromException(js, exception), "TypeError: nope");

        // The case before left an exception here; cleared, so that it can't be taken for one from
        // the next call.
        exception = nullptr;
        // Checks holder and arguments in one value: 2 + 3 gives 5, but with another `this` the
        // expression would be false.
        KRXJSEvaluateScript(js, "krx.onAppEntry = function(a, b) { return this === krx && a + b.n }", "", nullptr);
        JSValueRef result = nullptr;
        EXPECT_TRUE(KRXJSCallFunctionAtPath(js, "krx.onAppEntry", pf::Value::array({2, pf::Value::dictionary({{"n", 3}})}),
                                            &result, &exception));
        EXPECT_EQ(KRXYXObjectFromJSValue(js, result, nullptr), pf::Value(5));
        // A gap in the middle of a path gives null and doesn't raise, as reading a property of
        // undefined would in a script.
        EXPECT_EQ(KRXObjectRefForPath(js, "krx.missing.deeper"), nullptr);
        EXPECT_EQ(KRXObjectRefForFunctionPath(js, "nothing.here.f"), nullptr);
        // A path without a dot has the global object as its holder. `f` isn't defined yet, so the
        // function itself need not exist.
        EXPECT_EQ(KRXObjectRefForFunctionPath(js, "f"), JSContextGetGlobalObject(js));

        JSObjectRef global = JSContextGetGlobalObject(js);
        KRXJSSetYXBlockAsFunction(js, global, "f",
                                  [](JSContextRef ctx, JSObjectRef, size_t count, const JSValueRef arguments[],
                                     JSValueRef* exception) -> JSValueRef {
                                      // Checked before the arguments are read, as the array holds
                                      // no more than `count` values. A null return goes with the
                                      // exception that was set.
                                      if (count != 2) {
                                          *exception = KRXJSExceptionFromFormatString(ctx, "%@ expected %zu arguments",
                                                                                      "f", size_t(2));
                                          return nullptr;
                                      }
                                      return JSValueMakeNumber(ctx, JSValueToNumber(ctx, arguments[0], nullptr) +
                                                                        JSValueToNumber(ctx, arguments[1], nullptr));
                                  });
        struct Case {
            const char* script;
            pf::Value expected;
        };
        // A native block must behave like a real function: typeof says so, and call and apply are
        // there. Its exception reaches the script as an Error that can be caught, with the
        // formatted message.
        const Case cases[] = {
            {"typeof f", "function"},
            {"f.call(null, 1, 2)", 3},
            {"f.apply(null, [4, 5])", 9},
            {"try { f.call(null, 1); 'no' } catch (e) { (e instanceof Error) + ' ' + e.message }",
             "true f expected 2 arguments"},
        };
        for (const auto& c : cases) {
            JSValueRef value = KRXJSEvaluateScript(js, c.script, "", nullptr);
            EXPECT_EQ(KRXYXObjectFromJSValue(js, value, nullptr), c.expected) << c.script;
        }
    });
    // The asynchronous form: a missing function answers NO without a log line.
    clearLines();
    std::optional<bool> missing, called;
    context->callFunctionWithArgumentsCompletionHandler("krx.onAppExit", pf::Value::array(),
                                                        [&](bool success) { missing = success; });
    context->callFunctionWithArgumentsCompletionHandler("f", pf::Value::array({1}), [&](bool success) { called = success; });
    // The calls were made in order from one thread, so when the second is answered the first is
    // taken to be answered too.
    ASSERT_TRUE(runMainUntil([&] { return called.has_value(); }));
    EXPECT_EQ(missing, false);
    EXPECT_EQ(called, false);
    auto logged = lines();
    // One line for two failed calls: it comes from the second, which raised because it was given
    // one argument.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].message, "Error: f expected 2 arguments");
    destroyAndWait(context);
}

// The engine's own full collection, exported for debugging and not declared in its headers.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef context);

TEST_F(KRXJavaScriptContextTest, AProtectedValueOutlivesCollectionsUntilReleased) {
    auto context = makeContext();
    std::vector<std::string> events;
    std::mutex eventsLock;
    // Locked for each count, because finalizers may add events from the context's thread.
    auto finalized = [&] {
        std::lock_guard guard(eventsLock);
        return std::count(events.begin(), events.end(), "finalize");
    };
    constexpr int kValues = 8;
    std::vector<pf::Ref<pf::JSProtectedValue>> protectedValues;
    for (int i = 0; i < kValues; ++i) {
        runInside(context, [&](JSContextRef js) {
            // Not stored in any script variable, so the protected value is all that keeps the
            // object from being collected.
            JSObjectRef object = KRXJSObjectMake(js, nullptr, pf::make<Recorded>(&events, &eventsLock));
            protectedValues.push_back(pf::make<pf::JSProtectedValue>(js, object));
        });
    }
    runInside(context, [&](JSContextRef js) { JSSynchronousGarbageCollectForDebugging(js); });
    // A full collection has just run with no script reference to any of the eight, so protection
    // alone explains the zero.
    EXPECT_EQ(finalized(), 0);

    // Released off the context's thread: the unprotect is queued into the context.
    protectedValues.clear();
    // Queued after the unprotects, this block finds the values already free to go.
    runInside(context, [&](JSContextRef js) { JSSynchronousGarbageCollectForDebugging(js); });
    // The collector scans stacks conservatively, so not every object need go at once.
    EXPECT_GT(finalized(), 0);
    destroyAndWait(context);
    // Destruction finalizes whatever the collector spared. Exactly eight also shows that none was
    // finalized twice.
    EXPECT_EQ(finalized(), kValues);
}
