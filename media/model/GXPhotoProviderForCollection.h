#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXProvider.h"

#include <atomic>

class GXControlFactory;

// A provider of the photos (and photo-library videos) of one photo collection, for the lists,
// grids and savers that show them. The photo layer installs its maker with setMaker(); until one
// is installed no such provider is made and callers go without.
class GXPhotoProviderForCollection : public GXProvider {
public:
    virtual ~GXPhotoProviderForCollection() = default;

    virtual pf::Ref<pf::Object> collection() const = 0;
    // Whether an empty collection is worth showing as such (a source still loading).
    virtual bool canHaveZeroData() const = 0;
    // With this set the provider hands out the photos only, not the collection's videos.
    virtual bool vendPhotoDataOnly() const = 0;
    virtual void setVendPhotoDataOnly(bool photosOnly) = 0;

    using Maker = pf::IRef<GXPhotoProviderForCollection> (*)(const pf::Ref<pf::Object>& collection,
                                                             const pf::IRef<GXControlFactory>& controlFactory);
    static pf::IRef<GXPhotoProviderForCollection> providerForCollectionControlFactory(
        const pf::Ref<pf::Object>& collection, const pf::IRef<GXControlFactory>& controlFactory) {
        Maker maker = makerSlot().load(std::memory_order_acquire);
        return maker && collection ? maker(collection, controlFactory) : nullptr;
    }
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
