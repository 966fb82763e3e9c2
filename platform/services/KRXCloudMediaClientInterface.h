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
    // Left empty on the box: the cloud library here holds only the music of the root's library
    // file, one audio stream a track, and no video, so no cloud stream has a resolution to choose.
    static void setShared(KRXCloudMediaClientInterface* client) {
        sharedSlot().store(client, std::memory_order_release);
    }

private:
    static std::atomic<KRXCloudMediaClientInterface*>& sharedSlot() {
        static std::atomic<KRXCloudMediaClientInterface*> slot{nullptr};
        return slot;
    }
};
