#pragma once

#include "media/model/GXPhotoProviderForCollection.h"
#include "photos/KRXFlickrProvider.h"

#include <atomic>

class KRXFlickrCollection;

// The photos of one photo-sharing collection, loaded when the provider is made; the screen saver
// and the photo browser show it through the photo-provider interface.
class KRXFlickrProviderForCollection final : public KRXFlickrProvider, public GXPhotoProviderForCollection {
public:
    explicit KRXFlickrProviderForCollection(pf::Ref<KRXFlickrCollection> collection);
    // None unless the object is a photo-sharing collection. Tests may install a maker of their own.
    using Maker = pf::IRef<GXPhotoProviderForCollection> (*)(const pf::Ref<pf::Object>& collection);
    static pf::IRef<GXPhotoProviderForCollection> providerForCollection(const pf::Ref<pf::Object>& collection);
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }  // Left empty on the box: a test's providers stand in here; without a maker the real one is made.

    int32_t dataCount() const override { return KRXFlickrProvider::dataCount(); }
    pf::Value dataAtIndex(int32_t index) const override { return KRXFlickrProvider::dataAtIndex(index); }
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override {
        return KRXFlickrProvider::hashForDataAtIndex(index);
    }
    pf::IRef<GXControlFactory> controlFactory() const override { return KRXFlickrProvider::controlFactory(); }

    pf::Ref<pf::Object> collection() const override;
    // Left empty on the box: a cloud set can come back empty from the service.
    bool canHaveZeroData() const override { return true; }
    // Left empty on the box: a cloud set is always shown as photos alone.
    bool vendPhotoDataOnly() const override { return true; }
    // Left empty on the box: a cloud set is always shown as photos alone, whatever the caller asks.
    void setVendPhotoDataOnly(bool) override {}

protected:
    std::vector<pf::Value> rows() const override;
    std::optional<std::string> rowIdentity(const pf::Value& row) const override;
    bool reactsToObject(pf::Object* object) const override;

private:
    ~KRXFlickrProviderForCollection() override;
    const pf::Ref<KRXFlickrCollection> _collection;

    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
