#pragma once

#include "media/model/GXBaseMediaAsset.h"
#include "platform/base/Date.h"
#include "platform/base/Geometry.h"

#include <mutex>
#include <optional>
#include <string>

class KRXImage;

// One photo (or photo-library video) known by up to three image URLs, or for a local photo file
// paths (thumbnail, cover-art size, full size), and an optional art identifier. Creators may fill
// the strings on a background thread while views read them, so each asset guards them with its
// own lock.
class GXPhotoMediaAsset : public GXBaseMediaAsset {
public:
    explicit GXPhotoMediaAsset(pf::IRef<GXMediaProvider> provider = nullptr);

    std::optional<std::string> thumbURL() const;
    void setThumbURL(std::optional<std::string> url);
    std::optional<std::string> coverArtURL() const;
    void setCoverArtURL(std::optional<std::string> url);
    std::optional<std::string> fullURL() const;
    void setFullURL(std::optional<std::string> url);
    // The stored art identifier; subclasses that know one without being told fill it on first
    // use (storedArtID is what was set).
    std::optional<std::string> artID() const;
    void setArtID(std::optional<std::string> artID);
    std::optional<std::string> title() const override;
    void setTitle(std::optional<std::string> title);
    bool isLocal() const override { return _isLocal; }
    void setIsLocal(bool local) { _isLocal = local; }
    virtual std::optional<pf::Date> dateTaken() const;
    void setDateTaken(std::optional<pf::Date> date);

    // artID, or the cover-art id without one.
    std::optional<std::string> assetID() const override;
    // Image-cache ids of the three sizes.
    std::string thumbnailArtID() const;
    std::string coverArtID() const;
    std::string fullSizeArtID() const;
    // A local photo read from its file, else what the general cache holds (null until loaded).
    pf::Ref<KRXImage> thumbnailArt() const;
    pf::Ref<KRXImage> coverArt() const;
    pf::Ref<KRXImage> fullSizeArt() const;

    pf::IRef<GXImageProxy> imageProxy() const override;
    // The proxy of a region (a face) of the photo; a plain photo has only the whole one.
    virtual pf::IRef<GXImageProxy> subImageProxyWithRect(const pf::Rect& rect) const;
    virtual pf::Ref<pf::Object> preferredImageManager() const;
    pf::Ref<GXMediaType> mediaType() const override;
    // The faces found in the photo (an array of dictionaries, null when none are known).
    virtual pf::Value faces() const { return {}; }
    virtual pf::Rect faceRectForFaceCollectionID(const std::string&) const { return {}; }

    // Equal to a photo asset with the same assetID; always to itself.
    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;

protected:
    ~GXPhotoMediaAsset() override;
    // What artID() stores when none is set; nothing by default.
    virtual std::optional<std::string> artIDWhenNoneIsStored() const { return std::nullopt; }
    // One lock per asset, re-entrant, for the strings and what subclasses compute from them.
    std::recursive_mutex& lock() const { return _lock; }

private:
    std::optional<std::string> locked(const std::optional<std::string>& field) const;
    std::string artIDFor(const char* prefix, const std::optional<std::string>& url) const;
    pf::Ref<KRXImage> artAt(const std::optional<std::string>& path, const std::string& imageID) const;

    mutable std::recursive_mutex _lock;
    std::optional<std::string> _thumbURL;
    std::optional<std::string> _coverArtURL;
    std::optional<std::string> _fullURL;
    mutable std::optional<std::string> _artID;
    std::optional<std::string> _title;
    double _dateTakenTimerInterval = 0;
    bool _isLocal = true;
};
