/*
 * Keeps each unfinished operation in one list and those not yet started in a second, and hands
 * work to the global dispatch queue as the width allows. Adding an operation, changing the width
 * and finishing an operation all end in startWhatFits(), which is what keeps work moving. Two
 * locks are used, in a fixed order: the count-change mutex first, then the state mutex.
 */
#include "platform/foundation/OperationQueue.h"

#include "platform/base/Check.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"

#include <algorithm>

namespace pf {

namespace {

// Synchronous, so start() finishes it as soon as the block returns. An empty block is skipped,
// because calling an empty std::function throws.
class BlockOperation final : public Operation {
public:
    explicit BlockOperation(Block block) : _block(std::move(block)) {}

private:
    ~BlockOperation() override = default;
    void main() override {
        if (_block) _block();
    }
    Block _block;
};

constexpr const char* kOperationCountKey = "operationCount";

}  // namespace

OperationQueue::OperationQueue() = default;
OperationQueue::~OperationQueue() = default;

std::string OperationQueue::name() const {
    std::lock_guard lock(_mutex);
    return _name;
}

void OperationQueue::setName(std::string name) {
    std::lock_guard lock(_mutex);
    _name = std::move(name);
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(_mutex);
    return _width;
}

void OperationQueue::setMaxConcurrentOperationCount(int width) {
    {
        std::lock_guard lock(_mutex);
        _width = width;
    }
    // A larger width may let waiting operations start now. A smaller one stops nothing: operations
    // already running go on, and new ones wait until the count has dropped below the width.
    startWhatFits();
}

int64_t OperationQueue::qualityOfService() const {
    std::lock_guard lock(_mutex);
    return _qualityOfService;
}

void OperationQueue::setQualityOfService(int64_t qualityOfService) {
    std::lock_guard lock(_mutex);
    _qualityOfService = qualityOfService;
}

void OperationQueue::addOperation(Ref<Operation> operation) {
    PF_CHECK(operation);
    // The handler holds the queue until the operation has finished (see the header).
    Ref<OperationQueue> queue(this);
    Operation* raw = operation.get();
    // Set before the operation enters the lists, so that it cannot finish from there without the
    // queue hearing of it. The handler keeps a raw pointer, as a counted one would make the
    // operation own itself.
    operation->setFinishedHandler([queue, raw] { queue->operationFinished(raw); });
    {
        std::lock_guard changing(_countChangeMutex);
        // Announced without _mutex, because an observer that reads operationCount() takes that
        // lock and would deadlock.
        willChangeValueForKey(kOperationCountKey);
        {
            std::lock_guard lock(_mutex);
            _operations.push_back(operation);
            _waiting.push_back(std::move(operation));
        }
        didChangeValueForKey(kOperationCountKey);
    }
    startWhatFits();
}

void OperationQueue::addOperationWithBlock(Operation::Block block) {
    addOperation(make<BlockOperation>(std::move(block)));
}

std::vector<Ref<Operation>> OperationQueue::operations() const {
    std::lock_guard lock(_mutex);
    return _operations;
}

Ref<Operation> OperationQueue::firstOperation() const {
    std::lock_guard lock(_mutex);
    return _operations.empty() ? nullptr : _operations.front();
}

size_t OperationQueue::operationCount() const {
    std::lock_guard lock(_mutex);
    return _operations.size();
}

void OperationQueue::cancelAllOperations() {
    // Walks a copy of the list, so cancel() runs without _mutex. Cancelled operations stay in the
    // lists until they finish.
    for (const auto& operation : operations()) operation->cancel();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(_mutex);
    _emptyCondition.wait(lock, [&] { return _operations.empty(); });
}

void OperationQueue::startWhatFits() {
    std::vector<Ref<Operation>> toStart;
    {
        std::lock_guard lock(_mutex);
        // A negative width sets no limit and a width of 0 starts nothing. With a width of 2, one
        // running and three waiting, one is taken: _running becomes 2 and the loop ends.
        while (!_waiting.empty() && (_width < 0 || _running < _width)) {
            toStart.push_back(std::move(_waiting.front()));
            _waiting.pop_front();
            ++_running;
        }
    }
    // Places were counted above under the lock, so two threads in here cannot both fill the same
    // one.
    for (auto& operation : toStart)
        DispatchQueue::global()->async([operation] { operation->start(); });
}

void OperationQueue::operationFinished(Operation* operation) {
    Ref<OperationQueue> protectedThis(this);
    // The operation's own reference keeps it alive while its finish runs.
    Ref<Operation> finished;
    {
        std::lock_guard changing(_countChangeMutex);
        willChangeValueForKey(kOperationCountKey);
        bool empty;
        {
            std::lock_guard lock(_mutex);
            auto it = std::find_if(_operations.begin(), _operations.end(),
                                   [&](const Ref<Operation>& held) { return held.get() == operation; });
            PF_CHECK(it != _operations.end());
            // Moved out rather than just erased, so this reference is dropped at the end of the
            // function, after both locks are released.
            finished = std::move(*it);
            _operations.erase(it);
            // An operation finished before the queue started it (cancelled, or started by hand)
            // is still among those waiting.
            auto waiting = std::find_if(_waiting.begin(), _waiting.end(),
                                        [&](const Ref<Operation>& held) { return held.get() == operation; });
            // Only startWhatFits() counts an operation as running, and it takes it out of _waiting
            // in the same step. One still waiting holds no place, so _running must stay as it is.
            if (waiting != _waiting.end())
                _waiting.erase(waiting);
            else
                --_running;
            empty = _operations.empty();
        }
        didChangeValueForKey(kOperationCountKey);
        if (empty) _emptyCondition.notify_all();
    }
    // The place given back may let the next waiting operation start.
    startWhatFits();
}

Value OperationQueue::valueForKey(const std::string& key) const {
    if (key == kOperationCountKey) return int64_t(operationCount());
    if (key == "name") return name();
    return KeyValueObserving::valueForKey(key);
}

std::string OperationQueue::description() const {
    std::lock_guard lock(_mutex);
    return format("<OperationQueue %p name=%s operations=%zu>", this, _name.c_str(), _operations.size());
}

}  // namespace pf
