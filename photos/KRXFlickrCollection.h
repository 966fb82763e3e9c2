#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>

// What the screen saver asks of a photo-sharing collection (a user's photo set, recent photos,
// favourites or a search). The photo-sharing layer's collection implements it beside its
// collection base and installs the maker that rebuilds one with setMaker().
class KRXFlickrCollection {
public:
    virtual ~KRXFlickrCollection() = default;

    // The property list the collection is rebuilt from.
    virtual pf::Value archivableCollectionInfo() const = 0;

    // The collection an earlier archivableCollectionInfo() describes; null when the information
    // names none or no maker is installed.
    using Maker = pf::Ref<pf::Object> (*)(const pf::Value& collectionInfo);
    static pf::Ref<pf::Object> collectionWithCollectionInfo(const pf::Value& collectionInfo) {
        Maker maker = makerSlot().load(std::memory_order_acquire);
        return maker ? maker(collectionInfo) : nullptr;
    }
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
