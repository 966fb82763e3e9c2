#include "platform/foundation/WriteBehind.h"

#include "platform/foundation/DispatchQueue.h"

namespace pf {

namespace {

DispatchQueue& writerQueue() {
    static DispatchQueue* queue = DispatchQueue::serial("pf.write-behind").leakRef();
    return *queue;
}

}  // namespace

void WriteBehind::schedule(std::function<void()> write) {
    if (_waiting.exchange(true)) return;
    writerQueue().async([this, write = std::move(write)] {
        // Cleared before the state is read: a change made while this write runs asks for another.
        _waiting.store(false);
        write();
    });
}

void WriteBehind::waitForWrites() {
    writerQueue().sync([] {});
}

}  // namespace pf
