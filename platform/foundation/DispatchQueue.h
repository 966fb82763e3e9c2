#pragma once

#include "platform/base/Object.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace pf {

class DispatchGroup;
class Timer;

// Runs blocks away from the caller. The main queue is the main run loop (blocks run there in the
// common modes, in order); a serial queue runs its blocks one at a time in order on the shared
// worker pool; a concurrent queue hands each block to the pool at once.
//
// sync() onto the queue the caller is running on (or onto the main queue from the main thread)
// would wait for itself; it is a checked error, not handled.
class DispatchQueue final : public Object {
public:
    enum class Kind { Main, Serial, Concurrent };
    using Block = std::function<void()>;

    DispatchQueue(std::string label, Kind kind);

    static Ref<DispatchQueue> main();
    // The process-wide concurrent queue.
    static Ref<DispatchQueue> global();
    static Ref<DispatchQueue> serial(std::string label);
    static Ref<DispatchQueue> concurrent(std::string label);
    // The queue whose block is running on this thread, or null.
    static DispatchQueue* current();

    void async(Block block);
    // Runs the block on the queue and waits for it.
    void sync(Block block);
    // Runs the block on the queue once `seconds` of the clock's monotonic time have passed.
    void after(double seconds, Block block);
    // The same as a one-shot timer source of the queue: a change of the wall date moves nothing,
    // and the block does not run if the answered timer is invalidated first. A block already
    // handed to the queue still runs.
    Ref<Timer> afterMonotonic(double seconds, Block block);
    // async() counted in the group: entered now, left when the block has run.
    void asyncGroup(DispatchGroup* group, Block block);

    const std::string& label() const { return _label; }
    Kind kind() const { return _kind; }
    std::string description() const override;

private:
    friend class DispatchWorkerPool;
    ~DispatchQueue() override;
    void drain();
    void runBlock(const Block& block);

    const std::string _label;
    const Kind _kind;
    std::mutex _mutex;
    std::deque<Block> _pending;  // serial queues
    bool _draining = false;
    bool _immortal = false;  // the process-wide queues, which are never released
};

}  // namespace pf
