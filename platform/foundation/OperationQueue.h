#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/Operation.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace pf {

// Runs operations on the shared worker pool, in the order they were added, at most `width` at a
// time (maxConcurrentOperationCount; kDefaultMaxConcurrentOperationCount runs each at once).
// An operation leaves the queue when it has finished and its completion block has run; a cancelled
// one still waiting is started only to finish at once, without running its work.
//
// "operationCount" is observable: observers hear each change on the thread that made it (the
// adding thread, or the worker that finished an operation), one change at a time.
//
// While it holds operations the queue keeps itself alive, so dropping the last outside reference
// does not strand the work already added.
class OperationQueue final : public Object, public KeyValueObserving {
public:
    static constexpr int kDefaultMaxConcurrentOperationCount = -1;

    OperationQueue();

    std::string name() const;
    void setName(std::string name);
    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int width);
    // Kept as given: the worker pool has one priority for every queue.
    int64_t qualityOfService() const;
    void setQualityOfService(int64_t qualityOfService);

    void addOperation(Ref<Operation> operation);
    void addOperationWithBlock(Operation::Block block);

    // The operations not finished yet, oldest first.
    std::vector<Ref<Operation>> operations() const;
    Ref<Operation> firstOperation() const;
    size_t operationCount() const;

    void cancelAllOperations();
    void waitUntilAllOperationsAreFinished();

    Value valueForKey(const std::string& key) const override;
    std::string description() const override;

private:
    ~OperationQueue() override;
    void startWhatFits();
    void operationFinished(Operation* operation);

    mutable std::mutex _mutex;
    std::condition_variable _emptyCondition;
    // One count change is announced at a time; recursive so that an observer may add work.
    std::recursive_mutex _countChangeMutex;
    std::string _name;
    int _width = kDefaultMaxConcurrentOperationCount;
    int64_t _qualityOfService = -1;
    std::vector<Ref<Operation>> _operations;  // not finished, oldest first
    std::deque<Ref<Operation>> _waiting;      // not started yet, oldest first
    int _running = 0;
};

}  // namespace pf
