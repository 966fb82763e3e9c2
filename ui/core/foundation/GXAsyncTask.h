#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

class GXAsyncTaskContext;
namespace pf {
class Thread;
}

// Posted to the thread that ran a task when the task is done and was not cancelled; object: the
// task; user info {"GXTaskResultKey": result} when there is one.
inline constexpr const char* GXTaskCompleteNotification = "GXTaskCompleteNotification";
inline constexpr const char* GXTaskResultKey = "GXTaskResultKey";

// One call of an operation on a target with one argument, or one block, run on a worker thread
// through a context (which limits how many run at once) and the task manager.
class GXAsyncTask final : public pf::Object {
public:
    enum State : int32_t { Waiting = 0, Running = 1, Done = 2, Cancelled = 3 };

    // The operation gets the task's object and answers its result; an operation without a result
    // answers voidReturnValue(). It may throw: the task then completes without a result.
    using Operation = std::function<pf::Value(const pf::Value& object)>;

    GXAsyncTask(std::string selector, pf::Ref<pf::Object> target, Operation operation,
                pf::Value object, pf::Ref<GXAsyncTaskContext> context);

    // A null context means the default context.
    static pf::Ref<GXAsyncTask> taskWithSelectorOnTargetWithObject(std::string selector,
                                                                   pf::Ref<pf::Object> target,
                                                                   Operation operation,
                                                                   pf::Value object);
    static pf::Ref<GXAsyncTask> taskWithSelectorOnTargetWithObjectWithContext(
        std::string selector, pf::Ref<pf::Object> target, Operation operation, pf::Value object,
        pf::Ref<GXAsyncTaskContext> context);
    // Null without a block.
    static pf::Ref<GXAsyncTask> taskWithBlock(std::function<void()> block);
    static pf::Ref<GXAsyncTask> taskWithContextWithBlock(pf::Ref<GXAsyncTaskContext> context,
                                                         std::function<void()> block);

    // The marker result of operations that return nothing.
    static const pf::Value& voidReturnValue();

    // Records this thread as the one to tell, makes sure it can be told, and hands the task to
    // its context. The thread must run its run loop to receive the completion.
    void run();
    void cancel();
    // Runs the operation; called by a worker.
    pf::Value invoke();

    State state() const { return State(_state.load()); }
    void setState(State state) { _state.store(state); }
    const std::string& selector() const { return _selector; }
    const pf::Ref<pf::Object>& target() const { return _target; }
    const pf::Value& object() const { return _object; }
    pf::Ref<GXAsyncTaskContext> context() const;
    std::string identifier() const;
    void setIdentifier(std::string identifier);
    pf::Ref<pf::Thread> callingThread() const;
    pf::Value result() const;

    std::string description() const override;

private:
    ~GXAsyncTask() override;

    pf::Weak<pf::Thread> _callingThread;
    pf::Ref<pf::Object> _target;
    std::string _selector;
    Operation _operation;
    pf::Value _object;
    pf::Value _result;
    pf::Weak<GXAsyncTaskContext> _context;
    std::atomic<int32_t> _state{Waiting};
    std::string _identifier;
    // Guards the change from running to done against cancellation, and the fields above that
    // change after creation.
    mutable std::mutex _lock;
};
