#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <cstdint>

// What the settings ask of the built-in default photos: the set used when none was chosen, as a
// photo collection. The cloud photo layer installs its object with setShared(); until then there
// is no default collection.
class KRXDefaultPhotos {
public:
    virtual ~KRXDefaultPhotos() = default;

    virtual int64_t unsetDefaultPhotosType() = 0;
    virtual pf::Ref<pf::Object> zeltoDefaultPhotosCollection(int64_t type) = 0;

    // Not owned.
    static KRXDefaultPhotos* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXDefaultPhotos* photos) { sharedSlot().store(photos, std::memory_order_release); }

private:
    static std::atomic<KRXDefaultPhotos*>& sharedSlot() {
        static std::atomic<KRXDefaultPhotos*> slot{nullptr};
        return slot;
    }
};
