/*
 * Declares the interface through which code reads a collection: its identity and texts, its
 * assets, its place among parent and child collections, and its state. It holds no data and
 * implements nothing, so a concrete class must supply each of the queries.
 */
#pragma once

#include "media/model/GXMediaObject.h"
#include "platform/base/Date.h"
#include "platform/base/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Forward declarations are enough here because these types appear only inside references in
// signatures; code that uses the objects includes their headers itself.
class GXImageProxy;
class GXMediaAsset;
class GXMediaCollectionType;
class GXMediaProvider;
class GXMediaType;

// An ordered group of assets: an album, a playlist, a season, a slideshow.
class GXMediaCollection : public GXMediaObject {
public:
    virtual pf::IRef<GXMediaProvider> provider() const = 0;
    virtual std::optional<std::string> collectionID() const = 0;
    // An absent text is nullopt, which callers must tell apart from an empty string.
    virtual std::optional<std::string> title() const = 0;
    virtual std::optional<std::string> titleForSorting() const = 0;
    virtual std::optional<std::string> titleNoDefault() const = 0;
    virtual std::optional<std::string> titleForSortingNoDefault() const = 0;
    virtual std::optional<std::string> artist() const = 0;
    virtual std::optional<std::string> artistForSorting() const = 0;
    virtual int32_t count() const = 0;
    virtual pf::Ref<GXMediaType> mediaType() const = 0;
    // A set: each type once, in the order first met.
    virtual std::vector<pf::Ref<GXMediaType>> mediaTypes() const = 0;
    // Returned by value, so adding to or reordering the returned vector leaves the collection as
    // it was.
    virtual std::vector<pf::IRef<GXMediaAsset>> mediaAssets() const = 0;
    virtual std::vector<pf::IRef<GXMediaAsset>> assetEnumerator() const = 0;
    virtual bool isCompilation() const = 0;
    virtual bool isSingleArtistCompilation() const = 0;
    virtual pf::IRef<GXImageProxy> imageProxy() const = 0;
    virtual pf::Ref<GXMediaCollectionType> collectionType() const = 0;
    virtual pf::IRef<GXMediaCollection> parentCollection() const = 0;
    virtual std::vector<pf::IRef<GXMediaCollection>> childCollections() const = 0;
    virtual int32_t duration() const = 0;
    virtual bool isLocal() const = 0;
    virtual bool isAvailable() const = 0;
    virtual bool isHidden() const = 0;
    virtual void willBeDeleted() = 0;
    virtual std::optional<pf::Date> date() const = 0;

protected:
    // Protected, so code that holds just this interface cannot delete the collection through it.
    ~GXMediaCollection() = default;
};
