#pragma once

#include <atomic>
#include <cstdint>

// What the settings ask of the cloud media data client. A client would install itself with
// setShared() when it starts; until then nothing is told.
class KRXCloudMediaClientInterface {
public:
    virtual ~KRXCloudMediaClientInterface() = default;

    // The client's own scale: 0 automatic, 1 1080 lines, 2 720 lines, 3 standard definition.
    virtual void setPreferredPlaybackResolution(int64_t resolution) = 0;

    // Not owned.
    static KRXCloudMediaClientInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    // Left empty on the box: the cloud library's stand-in keeps one stream of each item, so there is
    // no resolution for it to choose between.
    static void setShared(KRXCloudMediaClientInterface* client) {
        sharedSlot().store(client, std::memory_order_release);
    }

private:
    static std::atomic<KRXCloudMediaClientInterface*>& sharedSlot() {
        static std::atomic<KRXCloudMediaClientInterface*> slot{nullptr};
        return slot;
    }
};
