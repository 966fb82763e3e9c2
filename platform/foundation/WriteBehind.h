#pragma once

#include <atomic>
#include <functional>

namespace pf {

// For a store that keeps its state on disk and changes often (cookies, usage counters): a change
// asks for a write, and the write runs soon after on one background queue shared by every such
// store, so the thread that made the change never waits for the disk and a burst of changes makes
// one write. The write reads the store's state when it runs, so nothing that came before is lost.
// Thread-safe.
class WriteBehind {
public:
    // Hands `write` to the writer queue unless a write asked for earlier has not started yet (that
    // one will see this change too). `write` must keep alive what it touches, this object included.
    void schedule(std::function<void()> write);

    // Waits until every write handed to the queue before the call has run: before a store is made
    // again over the same files, and before the program ends.
    static void waitForWrites();

private:
    std::atomic<bool> _waiting{false};
};

}  // namespace pf
