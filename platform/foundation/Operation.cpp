/*
 * Drives one operation from start through main() to finish, with its state flags guarded by one
 * mutex. A synchronous operation is finished by start() itself, an asynchronous one by its own
 * later call to finish(). Callbacks run with the mutex free, so they may query the operation.
 */
#include "platform/foundation/Operation.h"

#include "platform/base/Check.h"

namespace pf {

Operation::Operation() = default;
Operation::~Operation() = default;

void Operation::cancel() {
    std::lock_guard lock(_mutex);
    _cancelled = true;
}

bool Operation::isCancelled() const {
    std::lock_guard lock(_mutex);
    return _cancelled;
}

bool Operation::isExecuting() const {
    std::lock_guard lock(_mutex);
    return _executing;
}

bool Operation::isFinished() const {
    std::lock_guard lock(_mutex);
    return _finished;
}

void Operation::setCompletionBlock(Block block) {
    std::lock_guard lock(_mutex);
    _completionBlock = std::move(block);
}

void Operation::setFinishedHandler(Block handler) {
    std::lock_guard lock(_mutex);
    _finishedHandler = std::move(handler);
}

void Operation::start() {
    Ref<Operation> protectedThis(this);
    bool cancelled;
    {
        std::lock_guard lock(_mutex);
        PF_CHECK(!_started);
        _started = true;
        // Read once, under the same lock that marks the start: a cancel that comes later no longer
        // keeps main() from running.
        cancelled = _cancelled;
        if (!cancelled) _executing = true;
    }
    if (cancelled) {
        finish();
        return;
    }
    main();
    if (!isAsynchronous()) finish();
}

void Operation::finish() {
    Ref<Operation> protectedThis(this);
    Block completion, handler;
    {
        std::lock_guard lock(_mutex);
        if (_finished) return;
        _finished = true;
        _executing = false;
        // Taking both callbacks out also breaks a reference cycle, since a queue's handler holds
        // the queue and the queue holds this operation.
        completion = std::move(_completionBlock);
        handler = std::move(_finishedHandler);
        _completionBlock = nullptr;
        _finishedHandler = nullptr;
    }
    _finishedCondition.notify_all();
    // The queue lets go of the operation only after its completion, so waiting for a queue to
    // empty also waits for the completions of its operations.
    if (completion) completion();
    if (handler) handler();
}

void Operation::waitUntilFinished() {
    std::unique_lock lock(_mutex);
    // The predicate makes this return at once when the operation has already finished.
    _finishedCondition.wait(lock, [&] { return _finished; });
}

}  // namespace pf
