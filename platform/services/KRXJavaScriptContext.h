#pragma once

#include "platform/base/Object.h"

#include <JavaScriptCore/JSBase.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace pf {
class DispatchQueue;
class Thread;
class Value;
}
class KRXJSCallback;

// One engine context with a thread of its own. Every piece of engine work is a block queued with
// evaluate…; the blocks run on the context's thread one at a time, in the order queued, and get the
// raw engine context, on which they use the engine's functions and the script value functions.
//
// Each context is alone in its engine group, so its time limit and its teardown touch nothing
// else. The global object carries the context as private data; bindings find their context from
// the raw engine context they are called with (contextFromJSContext).
class KRXJavaScriptContext : public pf::Object {
public:
    using Block = std::function<void(JSContextRef context)>;
    using CompletionHandler = std::function<void(bool success)>;

    static constexpr double kDefaultExecutionTimeLimit = 10;

    // Null when the engine refuses to make a context.
    static pf::Ref<KRXJavaScriptContext> initWithDebugLabel(const std::string& label);

    // The live context whose engine context this is; null for any other, and after destroy().
    static pf::Ref<KRXJavaScriptContext> contextFromJSContext(JSContextRef context);

    const std::string& debugLabel() const { return _label; }
    // The name the engine's inspector shows.
    void setJSContextName(const std::string& name);
    // Marks the context inspectable; no inspector server is started for it.
    void setRemoteInspectionEnabled(bool enabled);

    // Queues the block; from any thread, also from inside a block.
    void evaluate(Block block);
    // Success means the block ran; the completion runs on the main queue.
    void evaluateCompletionHandler(Block block, CompletionHandler completion);
    // As above, on `queue` (null: the global queue).
    void evaluateCompletionQueueCompletionHandler(Block block, pf::Ref<pf::DispatchQueue> queue,
                                                  CompletionHandler completion);

    // Evaluates the text (from line 1); an exception is logged and answers NO.
    void evaluateScriptSourceURL(const std::string& script, const std::string& sourceURL);
    void evaluateScriptSourceURLCompletionHandler(const std::string& script, const std::string& sourceURL,
                                                  CompletionHandler completion);
    // Calls the function at the dotted path with the converted arguments (an array value) and
    // the function's holder as `this`. A missing function answers NO without a log line.
    void callFunctionWithArguments(const std::string& path, const pf::Value& arguments);
    void callFunctionWithArgumentsCompletionHandler(const std::string& path, const pf::Value& arguments,
                                                    CompletionHandler completion);

    // Added inside a block: runs on the main thread once that block has returned (in order,
    // before the block's completion). Added elsewhere: queued on the main queue.
    void addPostEvaluateBlock(std::function<void()> block);

    // True on the context's own thread: a caller there must not wait for the context.
    bool runsOnCurrentThread() const;

    // True while some context, any of them, holds a block not yet run or not yet handed back
    // (its completion and post-evaluate blocks queued on their queues). A scripted run waits on
    // it so that what a button gave a script has come back before the next button.
    static bool anyContextHasUnfinishedWork();
    // How many blocks have been handed back (or dropped) so far, on all contexts: a waiter tells
    // a script that is still working from one that waits for the waiter.
    static uint64_t handedBackWorkCount();

    // Seconds one entry into the engine may run before it is stopped; 0 means no limit.
    void setExecutionTimeLimit(double seconds);
    double executionTimeLimit() const { return _timeLimit.load(); }

    // Drops the blocks not yet started (their completions answer NO), then releases the engine
    // context on its thread, which finalizes every script object; the completion runs on the
    // main queue afterwards. Later operations complete NO.
    void destroy(std::function<void()> completion = nullptr);
    bool isDestroyed() const;

    // Script classes of this context by name; the context keeps a reference to each.
    void setClassForName(JSClassRef jsClass, const std::string& name);
    JSClassRef classForName(const std::string& name) const;

    // Logs an exception raised in this context: the stop of an over-long script as the time-limit
    // line, anything else as its text. Only on the context's thread.
    void logException(JSContextRef context, JSValueRef exception);

    std::string description() const override;

    // Use initWithDebugLabel, which starts the engine context.
    explicit KRXJavaScriptContext(std::string label);

protected:
    ~KRXJavaScriptContext() override;
    // Starts the engine context of a subclass made with the constructor; false when refused.
    [[nodiscard]] bool startEngine() { return start(); }

private:
    friend class KRXJSCallback;
    struct Work {
        std::function<bool(JSContextRef context)> block;  // answers the operation's success
        pf::Ref<pf::DispatchQueue> queue;
        CompletionHandler completion;
    };

    [[nodiscard]] bool start();
    void enqueue(Work work);
    void runNext();
    void run(Work& work);
    void applyTimeLimit();
    void tearDown();
    static bool shouldTerminate(JSContextRef context, void* data);
    // Callback objects still unanswered when the context goes fail before the engine context is
    // released.
    void addPendingCallback(KRXJSCallback* callback);

    const std::string _label;
    pf::Ref<pf::Thread> _thread;
    JSContextGroupRef _group = nullptr;
    JSGlobalContextRef _context = nullptr;

    mutable std::mutex _mutex;
    std::deque<Work> _pending;
    bool _destroyed = false;
    std::map<std::string, JSClassRef> _classes;
    std::vector<pf::Weak<KRXJSCallback>> _pendingCallbacks;

    std::atomic<double> _timeLimit{kDefaultExecutionTimeLimit};
    double _appliedTimeLimit = -1;  // context thread only
    std::atomic<bool> _timedOut{false};

    // Context thread only: the post-evaluate blocks of the block running now.
    bool _inBlock = false;
    std::vector<std::function<void()>> _postEvaluateBlocks;
};
