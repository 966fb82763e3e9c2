#pragma once

#include "media/model/GXPhotoMediaCollection.h"
#include "platform/base/Date.h"

#include <optional>
#include <string>

// One photo collection of an internet photo source: a user's photo set, a pseudo-collection
// (recent photos, favourites) or a search. Loads fill it on worker threads, so its own properties
// share the base's lock. It is never local and has no collection dictionary of its own.
class KRXInternetPhotosCollection : public GXPhotoMediaCollection {
public:
    explicit KRXInternetPhotosCollection(pf::Value collectionInfo);

    std::optional<pf::Date> modDate() const;
    void setModDate(std::optional<pf::Date> date);
    // When its photos were last fetched.
    std::optional<pf::Date> lastCheckedDate() const;
    void setLastCheckedDate(std::optional<pf::Date> date);
    std::optional<std::string> parentAccountName() const;
    void setParentAccountName(std::optional<std::string> name);
    std::optional<std::string> parentAccountID() const;
    void setParentAccountID(std::optional<std::string> identifier);
    std::optional<std::string> previewURL() const;
    void setPreviewURL(std::optional<std::string> url);

    size_t numberOfPhotos() const { return mediaAssets().size(); }
    pf::Value collectionDictionary() const { return {}; }
    bool isLocal() const override { return false; }

protected:
    ~KRXInternetPhotosCollection() override;

private:
    std::optional<pf::Date> _modDate;
    std::optional<pf::Date> _lastCheckedDate;
    std::optional<std::string> _parentAccountName;
    std::optional<std::string> _parentAccountID;
    std::optional<std::string> _previewURL;
};
