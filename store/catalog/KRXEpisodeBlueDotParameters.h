#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <string>

class GXMediaType;

// The key under which a podcast's episodes carry their podcast when prepared for new-episode marks.
inline constexpr const char* KRXMusicStoreParentCollection = "KRXMusicStoreParentCollection";

// What a new-episode check needs of one episode.
class KRXEpisodeBlueDotParameters final : public pf::Object {
public:
    KRXEpisodeBlueDotParameters() = default;

    // Null unless the value is an episode dictionary (a tv-episode or podcast-episode with an id).
    static pf::Ref<KRXEpisodeBlueDotParameters> episodeBlueDotParametersFromItemDictionary(const pf::Value& item);
    // A podcast's copy whose "items" dictionaries carry it under KRXMusicStoreParentCollection;
    // any other item as it is.
    static pf::Value itemDictionaryPreparedForBlueDots(const pf::Value& item);

    pf::Date releaseDate() const { return _releaseDate; }
    void setReleaseDate(pf::Date date) { _releaseDate = date; }
    double durationHD() const { return _durationHD; }
    void setDurationHD(double seconds) { _durationHD = seconds; }
    double durationSD() const { return _durationSD; }
    void setDurationSD(double seconds) { _durationSD = seconds; }
    bool hasBeenPurchased() const { return _purchased; }
    void setHasBeenPurchased(bool purchased) { _purchased = purchased; }
    const pf::Ref<GXMediaType>& mediaType() const { return _mediaType; }
    void setMediaType(pf::Ref<GXMediaType> type);
    const std::string& itemID() const { return _itemID; }
    void setItemID(std::string id) { _itemID = std::move(id); }
    const std::string& podcastGUID() const { return _podcastGUID; }
    void setPodcastGUID(std::string guid) { _podcastGUID = std::move(guid); }
    const pf::URL& podcastURL() const { return _podcastURL; }
    void setPodcastURL(pf::URL url) { _podcastURL = std::move(url); }

private:
    ~KRXEpisodeBlueDotParameters() override;
    pf::Date _releaseDate;
    double _durationHD = 0;
    double _durationSD = 0;
    bool _purchased = false;
    pf::Ref<GXMediaType> _mediaType;
    std::string _itemID;
    std::string _podcastGUID;
    pf::URL _podcastURL;
};
