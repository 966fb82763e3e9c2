#pragma once

#include "media/model/GXPhotoProvider.h"
#include "media/model/GXPhotoProviderForCollection.h"

class GXMediaAsset;

// The photo layer's provider of one collection's assets (the class behind
// GXPhotoProviderForCollection's maker): the collection's photos only, or all its media, for the
// grids, browsers and savers. Main thread.
class GXPhotoProviderForCollectionImpl final : public GXPhotoProvider, public GXPhotoProviderForCollection {
public:
    GXPhotoProviderForCollectionImpl(pf::Ref<GXPhotoMediaCollection> collection, pf::IRef<GXControlFactory> controlFactory);
    static pf::Ref<GXPhotoProviderForCollectionImpl> providerForCollectionControlFactory(
        pf::Ref<GXPhotoMediaCollection> collection, pf::IRef<GXControlFactory> controlFactory);
    // The maker GXPhotoProviderForCollection calls: a provider for a photo collection, none for
    // anything else.
    static pf::IRef<GXPhotoProviderForCollection> make(const pf::Ref<pf::Object>& collection,
                                                       const pf::IRef<GXControlFactory>& controlFactory);

    const pf::Ref<GXPhotoMediaCollection>& photoCollection() const { return _collection; }
    pf::Ref<pf::Object> collection() const override;
    // Left empty on the box: a local photo collection always has its photos.
    bool canHaveZeroData() const override { return false; }
    bool vendPhotoDataOnly() const override { return _vendPhotoDataOnly; }
    void setVendPhotoDataOnly(bool photosOnly) override { _vendPhotoDataOnly = photosOnly; }

    int32_t dataCount() const override;
    pf::Value dataAtIndex(int32_t index) const override;
    // The asset's assetID.
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override { return GXPhotoProvider::controlFactory(); }

private:
    ~GXPhotoProviderForCollectionImpl() override;
    std::vector<pf::IRef<GXMediaAsset>> data() const;

    const pf::Ref<GXPhotoMediaCollection> _collection;
    bool _vendPhotoDataOnly = false;
};
