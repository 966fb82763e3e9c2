#pragma once

#include "media/images/GXImageProxy.h"
#include "media/model/GXBaseMediaAsset.h"
#include "platform/services/KRXImage.h"
#include "ui/lists/GXBaseMediaProvider.h"

#include <optional>
#include <string>

class VQMelviraMediaProvider;

// The one item of the streamed-audio player: the metadata the sender sends, as it sends it,
// with the artwork decoded apart from the texts. Main thread.
class VQMelviraMediaAsset final : public GXBaseMediaAsset {
public:
    explicit VQMelviraMediaAsset(pf::IRef<GXMediaProvider> provider);

    // Whether the value changed what the asset holds. Artwork always counts as a change; the rate
    // never does; a null value removes the key.
    bool setObjectForKey(const pf::Value& value, const std::string& key);
    void clearMetaData();
    const pf::Value& info() const { return _info; }

    // "uniqueID" when the sender gave one, else "1".
    std::optional<std::string> assetID() const override;
    std::optional<std::string> title() const override;
    std::optional<std::string> artist() const override;
    std::optional<std::string> composer() const override;
    std::optional<std::string> mediaSummary() const override;
    std::optional<std::string> primaryCollectionTitle() const override;
    // Whole seconds; -1 for a stream or an unknown length.
    int32_t duration() const override;
    bool hasCoverArt() const override { return _coverArt != nullptr; }
    pf::Ref<KRXImage> coverArt() const { return _coverArt; }
    std::optional<std::string> coverArtID() const { return assetID(); }
    bool coverArtIsPNG() const;
    pf::Ref<GXMediaType> mediaType() const override;
    pf::IRef<GXImageProxy> imageProxy() const override;

private:
    ~VQMelviraMediaAsset() override = default;
    std::optional<std::string> text(const char* key, const char* fallbackKey) const;

    pf::Value _info = pf::Value::dictionary();
    pf::Ref<KRXImage> _coverArt;
};

// The artwork of the streamed item: whatever the sender sent last.
class VQMelviraImageProxy final : public pf::Object, public GXImageProxy {
public:
    static pf::Ref<VQMelviraImageProxy> imageProxyWithAsset(pf::Ref<VQMelviraMediaAsset> asset);
    explicit VQMelviraImageProxy(pf::Ref<VQMelviraMediaAsset> asset) : _asset(std::move(asset)) {}

    std::optional<std::string> imageIDForImageSize(GXImageSize) const override { return _asset->coverArtID(); }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override { return _asset->coverArt(); }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize size) const override;
    bool supportsImageForImageSize(GXImageSize) const override { return _asset->hasCoverArt(); }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return _asset; }

private:
    ~VQMelviraImageProxy() override = default;
    const pf::Ref<VQMelviraMediaAsset> _asset;
};

// The source of the streamed item: one asset, whatever is asked.
class VQMelviraMediaProvider final : public GXBaseMediaProvider {
public:
    VQMelviraMediaProvider();

    pf::Value mediaTypes() const override;
    int32_t status() const override;
    pf::Value objectsWithEntityNameQualifiedByPredicateSortDescriptorsExcludeHiddenObjectsError(
        const std::string& entityName, const pf::Value& predicate, const pf::Value& sortDescriptors,
        bool excludeHiddenObjects, pf::Ref<pf::Error>* error) override;
    pf::Ref<VQMelviraMediaAsset> asset() const { return _asset; }
    // The asset holds its provider: the owner lets go of both with this.
    void dropAsset() { _asset = nullptr; }

private:
    ~VQMelviraMediaProvider() override = default;
    pf::Ref<VQMelviraMediaAsset> _asset;
};
