#pragma once

#include "photos/KRXInternetPhotosCollection.h"

#include <atomic>
#include <optional>
#include <string>

// One collection of the photo-sharing service: a user's photo set, a pseudo-collection (recent
// photos, favourites) or a search, made from a collection-info dictionary ("photosetID",
// "title", "nsid", "primaryPhotoInfo"). The screen saver archives it by archivableCollectionInfo
// and rebuilds it with collectionWithCollectionInfo.
class KRXFlickrCollection : public KRXInternetPhotosCollection {
public:
    explicit KRXFlickrCollection(pf::Value collectionInfo);

    // A new collection of the information; none without a "photosetID". Tests may install a
    // maker of their own.
    using Maker = pf::Ref<pf::Object> (*)(const pf::Value& collectionInfo);
    static pf::Ref<pf::Object> collectionWithCollectionInfo(const pf::Value& collectionInfo);
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }  // Left empty on the box: a test's collections stand in here; without a maker the real one is made.

    std::optional<std::string> keyImageFlickrIdentifier() const;
    void setKeyImageFlickrIdentifier(std::optional<std::string> identifier);

    std::vector<pf::Ref<GXMediaType>> mediaTypes() const override;
    pf::Ref<GXMediaCollectionType> collectionType() const override;
    // {"photosetID", "title"} for a search, and "nsid" too for every other collection; it ends at
    // the first missing value in that order.
    pf::Value archivableCollectionInfo() const override;

protected:
    ~KRXFlickrCollection() override;

private:
    std::optional<std::string> _keyImageFlickrIdentifier;

    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
