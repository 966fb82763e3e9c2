#pragma once

#include "vaz/vurozu-partners/src/Kernel/Lock.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include "platform/base/Check.h"

#include <atomic>
#include <memory>

namespace duzuraz::mediacontrol {

// A fixed ring of `capacity` slots for one thread that sends and one that gets. One slot always
// stays free, so it holds at most capacity - 1 elements; nothing allocates after construction.
// Each index is written by one side only: the writer fills its slot before it publishes the new
// write index, the reader empties its slot before it publishes the new read index.
template <typename T>
class RWQueue {
public:
    explicit RWQueue(unsigned capacity) : capacity_(capacity), slots_(std::make_unique<T[]>(capacity)) {
        PF_CHECK(capacity > 0);
    }
    RWQueue(const RWQueue&) = delete;
    RWQueue& operator=(const RWQueue&) = delete;

    // False, changing nothing, when the queue is full.
    [[nodiscard]] bool send(const T& element) {
        const unsigned write = write_.load(std::memory_order_relaxed);
        const unsigned next = advance(write);
        if (next == read_.load(std::memory_order_acquire)) return false;
        slots_[write] = element;
        write_.store(next, std::memory_order_release);
        return true;
    }

    // False, leaving `out` alone, when the queue is empty. The slot is cleared, so the queue keeps
    // no reference to what it handed out.
    [[nodiscard]] bool get(T& out) {
        const unsigned read = read_.load(std::memory_order_relaxed);
        if (read == write_.load(std::memory_order_acquire)) return false;
        out = std::move(slots_[read]);
        slots_[read] = T();
        read_.store(advance(read), std::memory_order_release);
        return true;
    }

    // As the reader sees it; a writer may fill it the moment after.
    bool empty() const { return read_.load(std::memory_order_relaxed) == write_.load(std::memory_order_acquire); }
    unsigned capacity() const { return capacity_; }

private:
    unsigned advance(unsigned index) const { return index + 1 == capacity_ ? 0 : index + 1; }

    std::atomic<unsigned> write_{0};
    std::atomic<unsigned> read_{0};
    const unsigned capacity_;
    std::unique_ptr<T[]> slots_;
};

// The ring used as it is, by one writer and one reader.
template <typename T>
using SRSWQueue = RWQueue<T>;

// The ring for any number of writers and one reader: writers take turns under a mutex, the reader
// takes none.
template <typename T>
class SRMWQueue {
public:
    explicit SRMWQueue(unsigned capacity) : queue_(capacity) {}

    [[nodiscard]] bool send(const T& element) {
        DURAdiroz::ScopedLock guard(mutex_);
        return queue_.send(element);
    }
    [[nodiscard]] bool get(T& out) { return queue_.get(out); }
    bool empty() const { return queue_.empty(); }
    unsigned capacity() const { return queue_.capacity(); }

private:
    RWQueue<T> queue_;
    DURAdiroz::Mutex mutex_;
};

}  // namespace duzuraz::mediacontrol
