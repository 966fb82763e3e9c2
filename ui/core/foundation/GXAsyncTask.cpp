/*
 * Carries one call through a worker: run() records the calling thread and hands the task to its
 * context, invoke() runs the operation and stores its result, and the context then tells the
 * recorded thread. The target is kept alive and gives description() its class name, but the work
 * itself is the stored operation. The state is atomic: invoke() moves it by compare-and-exchange,
 * while run() and cancel() write it outright. _lock covers the calling thread, the result and the
 * identifier.
 */
#include "ui/core/foundation/GXAsyncTask.h"

#include "platform/foundation/Thread.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/GXAsyncTaskContext.h"
#include "ui/core/foundation/GXThreadNotificationManager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace {

// Stands for the result of an operation that returns nothing, so that it differs from the null
// result left by one that threw.
class VoidMarker final : public pf::Object {
public:
    std::string description() const override { return "<void>"; }

private:
    ~VoidMarker() override = default;
};

std::string className(const pf::Object& object) {
    const char* mangled = typeid(object).name();
    int status = 0;
    // __cxa_demangle allocates the name with malloc, hence std::free as the deleter. If it fails,
    // the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    std::free);
    return status == 0 && readable ? readable.get() : mangled;
}

}  // namespace

// The context is held weakly, so whoever made it must keep it alive; once it is gone, run() and
// cancel() only change the task's own fields.
GXAsyncTask::GXAsyncTask(std::string selector, pf::Ref<pf::Object> target, Operation operation,
                         pf::Value object, pf::Ref<GXAsyncTaskContext> context)
    : _target(std::move(target)),
      _selector(std::move(selector)),
      _operation(std::move(operation)),
      _object(std::move(object)),
      _context(context ? context : GXAsyncTaskContext::defaultContext()) {}

GXAsyncTask::~GXAsyncTask() = default;

pf::Ref<GXAsyncTask> GXAsyncTask::taskWithSelectorOnTargetWithObject(std::string selector,
                                                                     pf::Ref<pf::Object> target,
                                                                     Operation operation,
                                                                     pf::Value object) {
    return taskWithSelectorOnTargetWithObjectWithContext(std::move(selector), std::move(target),
                                                         std::move(operation), std::move(object),
                                                         nullptr);
}

pf::Ref<GXAsyncTask> GXAsyncTask::taskWithSelectorOnTargetWithObjectWithContext(
    std::string selector, pf::Ref<pf::Object> target, Operation operation, pf::Value object,
    pf::Ref<GXAsyncTaskContext> context) {
    return pf::make<GXAsyncTask>(std::move(selector), std::move(target), std::move(operation),
                                 std::move(object), std::move(context));
}

pf::Ref<GXAsyncTask> GXAsyncTask::taskWithBlock(std::function<void()> block) {
    return taskWithContextWithBlock(nullptr, std::move(block));
}

pf::Ref<GXAsyncTask> GXAsyncTask::taskWithContextWithBlock(pf::Ref<GXAsyncTaskContext> context,
                                                           std::function<void()> block) {
    if (!block) return nullptr;
    // The block is wrapped as an operation that ignores its argument and answers the void marker.
    // There is no target, so description() gives "[GXAsyncTask _runTaskBlock:]".
    return pf::make<GXAsyncTask>("_runTaskBlock:", nullptr,
                                 [block = std::move(block)](const pf::Value&) {
                                     block();
                                     return voidReturnValue();
                                 },
                                 pf::Value(), std::move(context));
}

const pf::Value& GXAsyncTask::voidReturnValue() {
    // Made on first use and never freed, so the returned reference stays valid until the process
    // ends.
    static const pf::Value* marker = new pf::Value(pf::Ref<pf::Object>(pf::make<VoidMarker>()));
    return *marker;
}

void GXAsyncTask::run() {
    {
        // The thread has to be recorded before the task is scheduled: a worker may finish before
        // run() returns, and the context posts no completion for a task without a calling thread.
        std::lock_guard lock(_lock);
        _callingThread = pf::Thread::currentThread();
    }
    GXThreadNotificationManager::initializeNotificationCallbackForCurrentThread();
    // The context starts queued tasks only while they are Waiting.
    setState(Waiting);
    if (auto context = this->context()) context->scheduleTask(pf::Ref<GXAsyncTask>(this));
}

void GXAsyncTask::cancel() {
    // Marked before the context is asked, so the cancellation holds even if the context is gone,
    // and a completion handled from here on is not posted.
    setState(Cancelled);
    if (auto context = this->context()) context->cancelTask(pf::Ref<GXAsyncTask>(this));
}

pf::Value GXAsyncTask::invoke() {
    // Keeps the task alive until the operation returns, even if the other owners drop it
    // meanwhile.
    pf::Ref<GXAsyncTask> protectedThis(this);
    int32_t expected = Waiting;
    // Moves to Running only from Waiting, so a cancellation made earlier is not overwritten.
    _state.compare_exchange_strong(expected, Running);
    if (!_operation) return pf::Value();
    try {
        pf::Value result = _operation(_object);
        std::lock_guard lock(_lock);
        // Stored before the state turns Done, so code that sees Done finds the result. If cancel()
        // came while the operation ran, the exchange fails and the state stays Cancelled.
        _result = result;
        int32_t running = Running;
        _state.compare_exchange_strong(running, Done);
        return result;
    } catch (const std::exception& exception) {
        _KRXForceLog(5, "GXLog", "Exception caught invoking task for context: %@, %@",
                     context() ? context()->description() : std::string("(null)"),
                     std::string(exception.what()));
    } catch (...) {
        _KRXForceLog(5, "GXLog", "Exception caught invoking task for context: %@, %@",
                     context() ? context()->description() : std::string("(null)"),
                     std::string("unknown exception"));
    }
    // Reached after an exception: _result was not set, so the context's completion notification
    // carries no result.
    return pf::Value();
}

pf::Ref<GXAsyncTaskContext> GXAsyncTask::context() const { return _context.strongRef(); }

std::string GXAsyncTask::identifier() const {
    std::lock_guard lock(_lock);
    return _identifier;
}

void GXAsyncTask::setIdentifier(std::string identifier) {
    std::lock_guard lock(_lock);
    _identifier = std::move(identifier);
}

pf::Ref<pf::Thread> GXAsyncTask::callingThread() const {
    std::lock_guard lock(_lock);
    // Null when run() was never called or the thread object no longer exists.
    return _callingThread.strongRef();
}

pf::Value GXAsyncTask::result() const {
    std::lock_guard lock(_lock);
    return _result;
}

std::string GXAsyncTask::description() const {
    std::string targetClass = _target ? className(*_target) : "GXAsyncTask";
    return "[" + targetClass + " " + _selector + "]";
}
