#pragma once

#include "platform/base/Object.h"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace pf {

// One unit of work for an OperationQueue. A subclass puts its work in main(); the queue calls
// start() on a worker thread. An asynchronous operation (isAsynchronous() true) only begins its
// work in main() and calls finish() once it is done, from any thread.
//
// Cancelling marks the operation; one not started yet never runs main(), one that runs reads
// isCancelled() and stops early. Either way it finishes once, and the completion block runs once,
// after it has finished.
class Operation : public Object {
public:
    using Block = std::function<void()>;

    Operation();

    virtual void cancel();
    bool isCancelled() const;
    bool isExecuting() const;
    bool isFinished() const;
    virtual bool isAsynchronous() const { return false; }

    void setCompletionBlock(Block block);

    // Runs main() unless cancelled, and finishes unless the operation is asynchronous and was
    // started. Called once, by the queue (or by hand for an operation that no queue holds).
    void start();
    // Blocks the calling thread until the operation has finished (its completion may still run).
    void waitUntilFinished();

protected:
    ~Operation() override;
    virtual void main() {}
    // Marks the operation finished and runs the completion block; only the first call counts.
    void finish();

private:
    friend class OperationQueue;
    // The queue that holds the operation hears of its end after the completion block has run.
    void setFinishedHandler(Block handler);

    mutable std::mutex _mutex;
    std::condition_variable _finishedCondition;
    bool _cancelled = false;
    bool _started = false;
    bool _executing = false;
    bool _finished = false;
    Block _completionBlock;
    Block _finishedHandler;
};

}  // namespace pf
