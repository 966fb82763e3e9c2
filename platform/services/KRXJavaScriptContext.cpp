/*
 * Runs one JavaScript engine context on a thread of its own and gives it work from any thread.
 * Each request becomes a Work in _pending plus one run loop perform; runNext takes the oldest, run
 * executes it, and its completion is sent to the queue it named. _mutex guards the pending work,
 * the destroyed flag, the callbacks and the classes, while the engine itself is touched on the
 * context's thread. After destroy() new work is refused with a false completion, and tearDown
 * answers open callbacks before releasing the engine.
 */
#include "platform/services/KRXJavaScriptContext.h"

#include "platform/base/Value.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/JavaScriptCoreEntries.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/services/KRXJSCallback.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"

#include <condition_variable>
#include <unordered_map>

namespace {

// Live contexts by engine context. Bindings are called with the global object's context, which
// the engine hands out as the same pointer as the one made here; a lookup never touches the
// engine, so a stale pointer after destroy() is answered with null rather than followed.
std::mutex& registryLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_map<JSContextRef, pf::Weak<KRXJavaScriptContext>>& registry() {
    // The map is allocated and never deleted, so a context let go while the process is exiting can
    // still look itself up.
    static auto* contexts = new std::unordered_map<JSContextRef, pf::Weak<KRXJavaScriptContext>>();
    return *contexts;
}

// Blocks queued on any context and not yet handed back.
std::atomic<int64_t> unfinishedWork{0};
// Blocks handed back (or dropped) so far, on all contexts.
std::atomic<uint64_t> handedBackWork{0};

// The global object needs a class of its own because JavaScriptCore gives objects of the default
// class no room for private data, and start() stores the context pointer there. One class serves
// every context and is never released.
JSClassRef globalObjectClass() {
    static JSClassRef jsClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "global";
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

// Always posts, never calls directly, so a completion cannot run inside the caller's locks or
// stack. The completion is tested first, so work without one needs no usable queue.
void complete(const pf::Ref<pf::DispatchQueue>& queue, const KRXJavaScriptContext::CompletionHandler& completion,
              bool success) {
    if (!completion) return;
    queue->async([completion, success] { completion(success); });
}

}  // namespace

KRXJavaScriptContext::KRXJavaScriptContext(std::string label) : _label(std::move(label)) {}

KRXJavaScriptContext::~KRXJavaScriptContext() {
    // A context let go without destroy(): its engine objects still go on its own thread.
    if (!_context) return;
    {
        std::lock_guard lock(registryLock());
        registry().erase(_context);
    }
    // Captures the engine handles and the thread by value, because this object will be gone when
    // the lambda runs on the other thread. The context is released before its group, and the
    // thread is cancelled last, after the work that needs it.
    auto release = [context = _context, group = _group, classes = _classes, thread = _thread] {
        JSGlobalContextRelease(context);
        JSContextGroupRelease(group);
        for (const auto& [name, jsClass] : classes) JSClassRelease(jsClass);
        thread->cancel();
    };
    // The last reference may be dropped by a block finishing on the context's own thread, and then
    // the release can happen on the spot.
    if (runsOnCurrentThread()) {
        release();
    } else {
        _thread->runLoop()->perform(release);
    }
}

pf::Ref<KRXJavaScriptContext> KRXJavaScriptContext::initWithDebugLabel(const std::string& label) {
    // Collection then runs on allocation only; the engine's timers would need a GLib loop.
    static std::once_flag disableTimers;
    // The setting is for the whole process and has to be in place before the first context is
    // made, hence the call_once ahead of start().
    std::call_once(disableTimers, [] { JSDisableGCTimer(); });

    pf::Ref<KRXJavaScriptContext> context = pf::make<KRXJavaScriptContext>(label);
    if (!context->start()) return nullptr;
    return context;
}

// Blocks the caller until the engine context exists or has failed to be made. The lambda may
// capture locals by reference only because this function cannot return before done is set.
bool KRXJavaScriptContext::start() {
    _thread = pf::Thread::runLoopThreadWithName(_label.empty() ? "KRXJavaScriptContext" : _label);
    std::mutex lock;
    std::condition_variable made;
    bool done = false;
    // The engine context is made on its own thread, where all its later work happens.
    _thread->runLoop()->perform([&] {
        JSContextGroupRef group = JSContextGroupCreate();
        JSGlobalContextRef context = group ? JSGlobalContextCreateInGroup(group, globalObjectClass()) : nullptr;
        if (context) {
            JSObjectSetPrivate(JSContextGetGlobalObject(context), this);
        } else if (group) {
            // The group was made but its context was not, so the group is given back here; start()
            // then sees a null _context and reports failure.
            JSContextGroupRelease(group);
            group = nullptr;
        }
        std::lock_guard guard(lock);
        _group = group;
        _context = context;
        done = true;
        // Notified with the lock held: the waiter cannot leave start() and destroy the condition
        // variable while notify_all is still using it.
        made.notify_all();
    });
    std::unique_lock guard(lock);
    made.wait(guard, [&] { return done; });
    if (!_context) {
        _thread->cancel();
        return false;
    }
    std::lock_guard registryGuard(registryLock());
    // Registered weakly, so the registry never keeps a context alive, and only after success, so a
    // lookup cannot find a half-made one.
    registry()[_context] = pf::Weak<KRXJavaScriptContext>(this);
    return true;
}

pf::Ref<KRXJavaScriptContext> KRXJavaScriptContext::contextFromJSContext(JSContextRef context) {
    if (!context) return nullptr;
    std::lock_guard lock(registryLock());
    auto found = registry().find(context);
    // Null both for an unknown pointer and for a context whose last reference has just gone but
    // whose entry is not yet erased.
    return found == registry().end() ? nullptr : found->second.strongRef();
}

void KRXJavaScriptContext::setJSContextName(const std::string& name) {
    evaluate([name](JSContextRef context) {
        JSStringRef string = KRXJSStringCreateWithYXString(name);
        JSGlobalContextSetName(JSContextGetGlobalContext(context), string);
        JSStringRelease(string);
    });
}

void KRXJavaScriptContext::setRemoteInspectionEnabled(bool enabled) {
    evaluate([enabled](JSContextRef context) { JSGlobalContextSetInspectable(JSContextGetGlobalContext(context), enabled); });
}

bool KRXJavaScriptContext::runsOnCurrentThread() const {
    return _thread && pf::Thread::currentThread().get() == _thread.get();
}

void KRXJavaScriptContext::evaluate(Block block) {
    evaluateCompletionQueueCompletionHandler(std::move(block), nullptr, nullptr);
}

void KRXJavaScriptContext::evaluateCompletionHandler(Block block, CompletionHandler completion) {
    evaluateCompletionQueueCompletionHandler(std::move(block), pf::DispatchQueue::main(), std::move(completion));
}

void KRXJavaScriptContext::evaluateCompletionQueueCompletionHandler(Block block, pf::Ref<pf::DispatchQueue> queue,
                                                                    CompletionHandler completion) {
    // A native block has no result of its own, so it counts as a success once it has run; false
    // reaches the completion only if the work was refused or dropped.
    enqueue({[block = std::move(block)](JSContextRef context) {
                 if (block) block(context);
                 return true;
             },
             queue ? std::move(queue) : pf::DispatchQueue::global(), std::move(completion)});
}

void KRXJavaScriptContext::evaluateScriptSourceURL(const std::string& script, const std::string& sourceURL) {
    evaluateScriptSourceURLCompletionHandler(script, sourceURL, nullptr);
}

void KRXJavaScriptContext::evaluateScriptSourceURLCompletionHandler(const std::string& script,
                                                                    const std::string& sourceURL,
                                                                    CompletionHandler completion) {
    // Capturing plain this is enough: the perform queued by enqueue holds a reference for as long
    // as the work runs.
    enqueue({[this, script, sourceURL](JSContextRef context) {
                 JSValueRef exception = nullptr;
                 JSValueRef value = KRXJSEvaluateScript(context, script, sourceURL, &exception);
                 if (exception) logException(context, exception);
                 // Success means that a value came back, whatever it was; a script that evaluates
                 // to false still succeeds.
                 return value != nullptr;
             },
             pf::DispatchQueue::main(), std::move(completion)});
}

void KRXJavaScriptContext::callFunctionWithArguments(const std::string& path, const pf::Value& arguments) {
    callFunctionWithArgumentsCompletionHandler(path, arguments, nullptr);
}

void KRXJavaScriptContext::callFunctionWithArgumentsCompletionHandler(const std::string& path,
                                                                      const pf::Value& arguments,
                                                                      CompletionHandler completion) {
    // The arguments travel as a native value and are handed to the engine only on its own thread.
    // An exception is logged here, and the completion learns just whether the call was made.
    enqueue({[this, path, arguments](JSContextRef context) {
                 JSValueRef exception = nullptr;
                 bool called = KRXJSCallFunctionAtPath(context, path, arguments, nullptr, &exception);
                 if (exception) logException(context, exception);
                 return called;
             },
             pf::DispatchQueue::main(), std::move(completion)});
}

// The destroyed check, the push and the perform share one hold of _mutex. destroy() sets its flag
// under the same lock, so accepted work has its perform queued ahead of the one for tearDown, and
// nothing is added to _pending afterwards.
void KRXJavaScriptContext::enqueue(Work work) {
    {
        std::lock_guard lock(_mutex);
        if (!_destroyed) {
            _pending.push_back(std::move(work));
            // Counted before the lock is released, so runNext cannot take the work and count it
            // down first.
            unfinishedWork.fetch_add(1);
            // The queued perform holds the context so that what was queued before a last
            // release still runs (or is answered) rather than being lost.
            _thread->runLoop()->perform([self = pf::Ref<KRXJavaScriptContext>(this)] { self->runNext(); });
            return;
        }
    }
    complete(work.queue, work.completion, false);
}

// Each perform takes one piece of work, the oldest, so long queues let other run loop work in
// between. It finds nothing when destroy() has emptied the queue in the meantime.
void KRXJavaScriptContext::runNext() {
    Work work;
    {
        std::lock_guard lock(_mutex);
        if (_destroyed || _pending.empty()) return;
        work = std::move(_pending.front());
        _pending.pop_front();
    }
    // Runs with _mutex released, because the block may call evaluate() or setClassForName(), which
    // take it.
    run(work);
}

void KRXJavaScriptContext::run(Work& work) {
    // Applied here and not in the setter, so the engine's group is changed only on its own thread
    // and between blocks.
    applyTimeLimit();
    // A block queued from inside a block runs after it, never nested in it.
    _inBlock = true;
    _postEvaluateBlocks.clear();
    bool success = work.block(_context);
    _inBlock = false;
    // Catches a time-out that logException has not already reported, such as one inside a native
    // block. Both use exchange, so one stop is logged once and the flag does not leak into the
    // next work.
    if (_timedOut.exchange(false)) {
        _KRXLog(3, kKRXJSLogComponent, "JavaScript in %@ ran past %.1f s and was stopped", _label,
                _timeLimit.load());
    }
    std::vector<std::function<void()>> postBlocks = std::move(_postEvaluateBlocks);
    // A moved-from vector has no promised content, so it is cleared explicitly.
    _postEvaluateBlocks.clear();
    // Counted down only once what follows the block sits on its queue.
    struct HandedBack {
        ~HandedBack() {
            // Raised before the unfinished count drops, so a thread that sees no unfinished work
            // also sees this work in handedBackWorkCount().
            handedBackWork.fetch_add(1);
            unfinishedWork.fetch_sub(1);
        }
    } handedBack;
    if (postBlocks.empty()) {
        complete(work.queue, work.completion, success);
        return;
    }
    // The post-evaluate blocks and the completion's dispatch travel together to the main queue,
    // so this thread never waits for the main thread and the completion follows them.
    pf::DispatchQueue::main()->async([postBlocks = std::move(postBlocks), queue = work.queue,
                                      completion = std::move(work.completion), success] {
        for (const auto& block : postBlocks) block();
        if (!completion) return;
        if (queue->kind() == pf::DispatchQueue::Kind::Main) {
            // Already on the main queue, so the completion is called directly, straight after the
            // blocks; any other queue takes one more hop.
            completion(success);
        } else {
            complete(queue, completion, success);
        }
    });
}

// Holds a block back until the current work is done, then sends it to the main queue ahead of that
// work's completion. From outside a running block there is nothing to wait for, so it goes to the
// main queue at once.
void KRXJavaScriptContext::addPostEvaluateBlock(std::function<void()> block) {
    if (!block) return;
    // The thread test comes first, so _inBlock and the block list, which have no lock, are read
    // only on the context's thread.
    if (runsOnCurrentThread() && _inBlock) {
        _postEvaluateBlocks.push_back(std::move(block));
        return;
    }
    pf::DispatchQueue::main()->async(std::move(block));
}

void KRXJavaScriptContext::setExecutionTimeLimit(double seconds) {
    // Zero, negative and NaN all store 0, meaning no limit. The new value takes effect with the
    // next work, not the one that is running.
    _timeLimit.store(seconds > 0 ? seconds : 0);
}

void KRXJavaScriptContext::applyTimeLimit() {
    double limit = _timeLimit.load();
    // Skips the engine call when nothing changed. If 5 is applied and 0 is then stored, the next
    // work clears the limit and records 0, and later ones return here.
    if (limit == _appliedTimeLimit) return;
    if (limit > 0) {
        JSContextGroupSetExecutionTimeLimit(_group, limit, shouldTerminate, this);
    } else {
        JSContextGroupClearExecutionTimeLimit(_group);
    }
    _appliedTimeLimit = limit;
}

// Called by the engine when the limit is used up. Returning true stops the script, and the flag
// lets the log tell this stop from an ordinary exception.
bool KRXJavaScriptContext::shouldTerminate(JSContextRef, void* data) {
    static_cast<KRXJavaScriptContext*>(data)->_timedOut.store(true);
    return true;
}

void KRXJavaScriptContext::logException(JSContextRef context, JSValueRef exception) {
    // The exception raised by a stopped script says little, so the time-out message replaces it.
    if (_timedOut.exchange(false)) {
        _KRXLog(3, kKRXJSLogComponent, "JavaScript in %@ ran past %.1f s and was stopped", _label,
                _timeLimit.load());
        return;
    }
    _KRXLog(3, kKRXJSLogComponent, "%@", KRXYXStringFromException(context, exception));
}

// Can be called from any thread and does not wait. Queued work is answered false, while a block
// already running is left to finish, because tearDown has to wait its turn on the same thread.
void KRXJavaScriptContext::destroy(std::function<void()> completion) {
    std::deque<Work> dropped;
    {
        std::lock_guard lock(_mutex);
        if (_destroyed) {
            // A repeated call does not wait for the first one's teardown; its completion is simply
            // sent to the main queue.
            if (completion) pf::DispatchQueue::main()->async(std::move(completion));
            return;
        }
        _destroyed = true;
        dropped.swap(_pending);
    }
    {
        std::lock_guard lock(registryLock());
        // Erased before teardown is queued, so bindings stop finding this context from here on.
        // _context is still set, as only tearDown clears it.
        registry().erase(_context);
    }
    for (const auto& work : dropped) complete(work.queue, work.completion, false);
    // Dropped work counts as handed back, in the same order as in run(): with three pieces
    // dropped, one count rises by 3 and then the other falls by 3.
    handedBackWork.fetch_add(dropped.size());
    unfinishedWork.fetch_sub(int64_t(dropped.size()));
    // The reference in the lambda keeps the context alive until teardown has run, even if the
    // caller lets go right after destroy().
    _thread->runLoop()->perform([self = pf::Ref<KRXJavaScriptContext>(this), completion = std::move(completion)] {
        self->tearDown();
        if (completion) pf::DispatchQueue::main()->async(completion);
    });
}

bool KRXJavaScriptContext::anyContextHasUnfinishedWork() { return unfinishedWork.load() > 0; }

uint64_t KRXJavaScriptContext::handedBackWorkCount() { return handedBackWork.load(); }

bool KRXJavaScriptContext::isDestroyed() const {
    std::lock_guard lock(_mutex);
    return _destroyed;
}

void KRXJavaScriptContext::addPendingCallback(KRXJSCallback* callback) {
    std::lock_guard lock(_mutex);
    // Gone and answered entries are swept out on each addition, so the list stays near the number
    // of open callbacks. isAnswered() takes the callback's lock inside this one; KRXJSCallback
    // releases its own before calling the context, so the two cannot deadlock.
    std::erase_if(_pendingCallbacks, [](const pf::Weak<KRXJSCallback>& weak) {
        auto pending = weak.strongRef();
        return !pending || pending->isAnswered();
    });
    _pendingCallbacks.emplace_back(callback);
}

// Runs on the context's thread as its last work. The lists are swapped out under the lock and used
// without it, because a failure block may call back into the context.
void KRXJavaScriptContext::tearDown() {
    std::vector<pf::Weak<KRXJSCallback>> callbacks;
    std::map<std::string, JSClassRef> classes;
    {
        std::lock_guard lock(_mutex);
        callbacks.swap(_pendingCallbacks);
        classes.swap(_classes);
    }
    // Done while the engine is still alive, so failure blocks meant for the context run inside it.
    // When the script objects are finalized later, their callbacks are already answered and stay
    // silent.
    for (const auto& weak : callbacks) {
        if (auto callback = weak.strongRef()) callback->contextWillGo();
    }
    // Releasing the last context of the group ends its engine, which finalizes every object.
    JSObjectSetPrivate(JSContextGetGlobalObject(_context), nullptr);
    JSGlobalContextRelease(_context);
    JSContextGroupRelease(_group);
    // Tells the destructor that the engine is already released; otherwise it would release
    // everything a second time.
    _context = nullptr;
    _group = nullptr;
    for (const auto& [name, jsClass] : classes) JSClassRelease(jsClass);
    _thread->cancel();
}

void KRXJavaScriptContext::setClassForName(JSClassRef jsClass, const std::string& name) {
    // Retained before the old entry is released. Setting the same class again goes from one
    // reference to two and back to one, never to zero. A null class removes the entry.
    if (jsClass) JSClassRetain(jsClass);
    JSClassRef previous = nullptr;
    {
        std::lock_guard lock(_mutex);
        auto found = _classes.find(name);
        if (found != _classes.end()) previous = found->second;
        if (jsClass) {
            _classes[name] = jsClass;
        } else {
            _classes.erase(name);
        }
    }
    if (previous) JSClassRelease(previous);
}

// The class is not retained for the caller, so the pointer is good only while the entry stays in
// place, unless the caller retains it.
JSClassRef KRXJavaScriptContext::classForName(const std::string& name) const {
    std::lock_guard lock(_mutex);
    auto found = _classes.find(name);
    return found == _classes.end() ? nullptr : found->second;
}

std::string KRXJavaScriptContext::description() const {
    return "<KRXJavaScriptContext " + _label + ">";
}
