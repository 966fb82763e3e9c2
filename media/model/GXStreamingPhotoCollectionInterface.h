#pragma once

#include "platform/base/Object.h"

#include <atomic>

// Turns a data collection of photos into the screen saver's photo collection
// (GXStreamingPhotoCollection collectionWithKRXMediaCollection:). The photo item installs the
// maker; without one a channel cannot pick the screen saver's photos.
class GXStreamingPhotoCollectionInterface {
public:
    using Maker = pf::Ref<pf::Object> (*)(const pf::Ref<pf::Object>& mediaCollection);
    static Maker collectionWithKRXMediaCollectionMaker() { return makerSlot().load(std::memory_order_acquire); }
    static void setCollectionWithKRXMediaCollectionMaker(Maker maker) {
        makerSlot().store(maker, std::memory_order_release);
    }

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
