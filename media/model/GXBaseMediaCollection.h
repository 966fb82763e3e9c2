#pragma once

#include "media/model/GXMediaCollection.h"

// A collection that answers every operation with a fixed default; concrete collections override
// what they know. It holds nothing but its provider.
class GXBaseMediaCollection : public pf::Object, public GXMediaCollection {
public:
    explicit GXBaseMediaCollection(pf::IRef<GXMediaProvider> provider);

    bool isValid() const override { return true; }
    pf::Value mediaObjectID() const override;

    pf::IRef<GXMediaProvider> provider() const override { return _provider; }
    std::optional<std::string> collectionID() const override { return std::nullopt; }
    // A collection has no localized fallback title.
    std::optional<std::string> title() const override { return std::nullopt; }
    std::optional<std::string> titleForSorting() const override { return std::nullopt; }
    std::optional<std::string> titleNoDefault() const override { return std::nullopt; }
    std::optional<std::string> titleForSortingNoDefault() const override { return std::nullopt; }
    std::optional<std::string> artist() const override { return std::nullopt; }
    std::optional<std::string> artistForSorting() const override { return std::nullopt; }
    int32_t count() const override;
    pf::Ref<GXMediaType> mediaType() const override;
    std::vector<pf::Ref<GXMediaType>> mediaTypes() const override;
    std::vector<pf::IRef<GXMediaAsset>> mediaAssets() const override { return {}; }
    std::vector<pf::IRef<GXMediaAsset>> assetEnumerator() const override { return mediaAssets(); }
    bool isCompilation() const override { return true; }
    bool isSingleArtistCompilation() const override { return false; }
    pf::IRef<GXImageProxy> imageProxy() const override;
    pf::Ref<GXMediaCollectionType> collectionType() const override;
    pf::IRef<GXMediaCollection> parentCollection() const override { return nullptr; }
    std::vector<pf::IRef<GXMediaCollection>> childCollections() const override { return {}; }
    int32_t duration() const override { return 0; }
    bool isLocal() const override { return false; }
    // Whether any asset, else any child collection, is available.
    bool isAvailable() const override;
    bool isHidden() const override { return false; }
    void willBeDeleted() override {}
    std::optional<pf::Date> date() const override { return std::nullopt; }
    // A property list from which the collection's class can find the collection again (the
    // screen saver stores it); null when the collection cannot be stored.
    virtual pf::Value archivableCollectionInfo() const { return {}; }

    // Equality stays identity; the hash follows collectionID so that lookups by id stay cheap.
    size_t hash() const override;

protected:
    ~GXBaseMediaCollection() override;

private:
    const pf::IRef<GXMediaProvider> _provider;
};
