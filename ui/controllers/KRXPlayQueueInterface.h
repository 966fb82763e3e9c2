#pragma once

#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>

class KRXDataClient;

// The play queue as the list screens see it: whether queueing is on, whether the queue may take
// items of a client, the question whether the queued songs may give way to another source, and
// enqueueing. KRXPlayQueue installs itself with setShared(); while none is installed queueing is
// off and list screens play their rows directly. Main thread.
class KRXPlayQueueInterface {
public:
    virtual ~KRXPlayQueueInterface() = default;
    virtual bool isQueueingEnabled() = 0;
    // Yes when nothing is queued or the queue holds this client's items.
    virtual bool isQueueValidForDataClient(const KRXDataClient* client) = 0;
    // Asks the user; yes when the queued songs are to be replaced.
    virtual bool shouldPlaybackSwitchToAnotherSource() = 0;
    virtual void enqueueItemsActionAskUser(const pf::Value& items, int32_t action, bool askUser) = 0;

    // Not owned.
    static KRXPlayQueueInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXPlayQueueInterface* queue) { sharedSlot().store(queue, std::memory_order_release); }

private:
    static std::atomic<KRXPlayQueueInterface*>& sharedSlot() {
        static std::atomic<KRXPlayQueueInterface*> slot{nullptr};
        return slot;
    }
};
