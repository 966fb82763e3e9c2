/*
 * Checks the order, width, cancellation and observed count of an operation queue against real
 * threads. Tests steer the operations with gates and condition variables instead of sleeping, so
 * an operation stays inside its body until the test lets it go on. LaterOperation returns from
 * main() without finishing and keeps its place until end() is called. CountWatcher records the
 * count as it changes and lets the test wait for a value. Locals captured by reference must
 * outlive the operations, so the tests wait for the work before they return.
 */
#include "platform/foundation/OperationQueue.h"

#include "platform/foundation/KeyValueObserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

using namespace pf;

namespace {

// Opens when told to, so a test can hold operations inside main() without sleeping.
class Gate {
public:
    void open() {
        // The flag changes under the lock, so a waiter cannot test it, miss the notification and
        // then sleep for good.
        std::lock_guard lock(_mutex);
        _open = true;
        _changed.notify_all();
    }
    // A gate stays open once opened, so a wait that comes after open() returns at once and the two
    // calls may come in either order.
    void wait() {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _open; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _open = false;
};

class CountWatcher final : public Object, public KeyValueObserver {
public:
    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, Object*,
                                                     const Value& change, void*) override {
        // The count can change on whichever thread ends an operation, so the test thread and this
        // callback share counts under the mutex.
        std::lock_guard lock(mutex);
        counts.push_back(change.objectForKey(kKeyValueChangeNewKey).intValue(-1));
        changed.notify_all();
    }
    // Looks at the latest value, not at the history: after 1, 2 a wait for 1 goes on until an
    // operation ends and brings the count down again.
    void waitForCount(int64_t count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !counts.empty() && counts.back() == count; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int64_t> counts;

private:
    ~CountWatcher() override = default;
};

// An operation that ends later, when its gate opens, from another thread.
class LaterOperation final : public Operation {
public:
    bool isAsynchronous() const override { return true; }
    // Lets a test call finish() from outside, since main() leaves the operation unfinished.
    void end() { finish(); }
    std::atomic<bool> began{false};
    Gate beganGate;

private:
    ~LaterOperation() override = default;
    void main() override {
        // Set before the gate opens, so whoever gets past beganGate sees it as true.
        began = true;
        beganGate.open();
    }
};

}  // namespace

TEST(OperationQueue, WidthOneRunsOperationsOneAtATimeInOrder) {
    auto queue = make<OperationQueue>();
    queue->setName("test.serial");
    queue->setMaxConcurrentOperationCount(1);
    std::vector<int> order;
    std::atomic<int> inside{0}, overlaps{0};
    for (int i = 0; i < 50; ++i)
        queue->addOperationWithBlock([&, i] {
            // fetch_add gives the value before the addition, so anything but 0 means another
            // operation is still inside.
            if (inside.fetch_add(1) != 0) ++overlaps;
            // The vector has no lock of its own; it relies on the width of one, and the test reads
            // it after the queue has drained.
            order.push_back(i);
            inside.fetch_sub(1);
        });
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(overlaps.load(), 0);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[size_t(i)], i);
    EXPECT_EQ(queue->operationCount(), 0u);
    EXPECT_EQ(queue->name(), "test.serial");
}

TEST(OperationQueue, TwentyOperationsRunTogetherWithoutALimit) {
    // Each waits until all twenty are inside: only possible when they run side by side.
    auto queue = make<OperationQueue>();
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    for (int i = 0; i < 20; ++i)
        queue->addOperationWithBlock([&] {
            std::unique_lock lock(mutex);
            ++arrived;
            changed.notify_all();
            // Waiting releases the mutex, which lets the next operation in to count itself. With
            // fewer than twenty running at once the count would stall and the test would hang.
            changed.wait(lock, [&] { return arrived == 20; });
        });
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(arrived, 20);
}

TEST(OperationQueue, FirstOperationIsTheOldestNotFinishedAndCountIsObserved) {
    auto queue = make<OperationQueue>();
    queue->setMaxConcurrentOperationCount(1);
    queue->setQualityOfService(17);
    EXPECT_EQ(queue->qualityOfService(), 17);
    auto watcher = make<CountWatcher>();
    // Registered before the first add, so the record starts at 1. Two adds and two ends then give
    // 1, 2, 1, 0.
    queue->addObserverForKeyPathOptionsContext(IWeak<KeyValueObserver>(watcher), "operationCount",
                                               KeyValueObservingOptionNew, nullptr);
    EXPECT_EQ(queue->firstOperation(), nullptr);
    auto first = make<LaterOperation>();
    auto second = make<LaterOperation>();
    queue->addOperation(first);
    queue->addOperation(second);
    EXPECT_EQ(queue->firstOperation(), first);
    EXPECT_EQ(queue->operations().size(), 2u);
    EXPECT_EQ(queue->valueForKey("operationCount").intValue(), 2);

    first->end();
    watcher->waitForCount(1);
    EXPECT_EQ(queue->firstOperation(), second);
    second->end();
    watcher->waitForCount(0);
    queue->removeObserverForKeyPath(watcher.get(), "operationCount");
    std::lock_guard lock(watcher->mutex);
    EXPECT_EQ(watcher->counts, (std::vector<int64_t>{1, 2, 1, 0}));
}

TEST(OperationQueue, CancelledOperationsNeverRunButFinishWithTheirCompletion) {
    auto queue = make<OperationQueue>();
    queue->setMaxConcurrentOperationCount(1);
    Gate gate;
    // Takes the single place, so the operations added after it are still waiting when they are
    // cancelled.
    queue->addOperationWithBlock([&] { gate.wait(); });
    std::atomic<int> ran{0}, completed{0};
    std::vector<Ref<Operation>> waiting;
    for (int i = 0; i < 3; ++i) {
        // Nobody calls end() on these. If main() ran, the operation would stay unfinished and the
        // wait below would not return.
        auto operation = make<LaterOperation>();
        operation->setCompletionBlock([&] { ++completed; });
        waiting.push_back(operation);
        queue->addOperation(operation);
    }
    queue->addOperationWithBlock([&] { ++ran; });
    // This one is cancelled twice, here and with the rest, yet its completion must count once for
    // the total to be 3.
    waiting[1]->cancel();
    queue->cancelAllOperations();  // also cancels the blocked first one, which runs on
    // Opened after the cancelling; any earlier, the queue could have started a waiting operation
    // first.
    gate.open();
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(completed.load(), 3);
    for (const auto& operation : waiting) {
        EXPECT_FALSE(static_cast<LaterOperation*>(operation.get())->began.load());
        EXPECT_TRUE(operation->isCancelled());
        EXPECT_TRUE(operation->isFinished());
    }
}

TEST(OperationQueue, AnAsynchronousOperationHoldsItsPlaceUntilItFinishes) {
    auto queue = make<OperationQueue>();
    queue->setMaxConcurrentOperationCount(1);
    auto later = make<LaterOperation>();
    std::atomic<bool> secondRan{false};
    Gate secondDone;
    queue->addOperation(later);
    queue->addOperationWithBlock([&] {
        secondRan = true;
        secondDone.open();
    });
    // From here until end() the operation is known to be executing, so the checks that follow do
    // not race with its start.
    later->beganGate.wait();
    EXPECT_TRUE(later->isExecuting());
    EXPECT_FALSE(secondRan.load());
    EXPECT_FALSE(queue->operations().back()->isExecuting());
    later->end();
    secondDone.wait();
    later->waitUntilFinished();
    EXPECT_TRUE(later->isFinished());
    EXPECT_FALSE(later->isExecuting());
}
