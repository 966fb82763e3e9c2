#pragma once

#include "media/model/GXPhotoProviderForCollection.h"

#include <atomic>

// Makes the provider of a photo-sharing collection's photos (one that answers the photo-provider
// interface). The photo-sharing layer installs its maker with setMaker(); until then none is made.
class KRXFlickrProviderForCollection {
public:
    using Maker = pf::IRef<GXPhotoProviderForCollection> (*)(const pf::Ref<pf::Object>& collection);
    static pf::IRef<GXPhotoProviderForCollection> providerForCollection(const pf::Ref<pf::Object>& collection) {
        Maker maker = makerSlot().load(std::memory_order_acquire);
        return maker && collection ? maker(collection) : nullptr;
    }
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
