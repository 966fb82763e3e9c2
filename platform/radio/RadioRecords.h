/*
 * Declares typed views over dictionaries: a record keeps its dictionary, and its accessors look
 * values up by name at each call. RadioRecord does this for tracks, stations, history and likes
 * through the virtual fields(), which RadioStation overrides to add locking. Tracks feed playback
 * descriptors, which queue on a station; play events gather per station in a collection. Apart
 * from stations, the types that change after construction are the ones with Mutable in their
 * names, and those have no lock, so threads must not share them while they are being changed.
 */
#pragma once

#include "platform/base/Date.h"
#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The radio framework's records. Each is read from a dictionary keyed by its field names (as the
// radio service's stand-in keeps them); handed-out records never change, except stations, whose
// fields the model updates under its lock.

class RadioArtwork final : public pf::Object {
public:
    explicit RadioArtwork(pf::Value fields) : _fields(std::move(fields)) {}
    pf::Size pixelSize() const;
    pf::URL URL() const { return pf::URL::URLWithString(_fields["URL"].stringValue()); }
    // The conversion cuts off a fraction, so 99.9 gives 99.
    int64_t height() const { return int64_t(pixelSize().height); }

private:
    // Const, so an artwork can be shared between threads for reading.
    const pf::Value _fields;
};

// Variants keep the order of the source list, and the list does not change after construction, so
// the reference from artworks() is good for as long as the collection lives.
class RadioArtworkCollection final : public pf::Object {
public:
    // Variants: [{"width", "height", "URL"}].
    explicit RadioArtworkCollection(const pf::Value& variants);
    static pf::Ref<RadioArtworkCollection> initWithArtworkVariants(const pf::Value& variants) {
        return pf::make<RadioArtworkCollection>(variants);
    }
    const std::vector<pf::Ref<RadioArtwork>>& artworks() const { return _artworks; }
    // The smallest variant that covers the size, else the largest; null without variants.
    pf::Ref<RadioArtwork> bestArtworkForPixelSize(pf::Size size) const;

private:
    std::vector<pf::Ref<RadioArtwork>> _artworks;
};

// A record read from a dictionary: the fields the radio reads have accessors, the rest are there
// by name.
class RadioRecord : public pf::Object {
public:
    explicit RadioRecord(pf::Value fields) : _fields(std::move(fields)) {}
    // Returns by value because fields() hands back a temporary, and a reference into it would
    // dangle.
    pf::Value valueForKey(const std::string& key) const { return fields()[key]; }
    // The one way accessors reach the dictionary. An accessor that read _fields directly would
    // bypass the lock in RadioStation.
    virtual pf::Value fields() const { return _fields; }

protected:
    // Large IDs are kept as signed 64-bit integers, and this cast brings back the same bits: a
    // stored -1 reads as 18446744073709551615.
    uint64_t unsignedField(const char* key) const { return uint64_t(fields()[key].intValue()); }
    std::string stringField(const char* key) const { return fields()[key].stringValue(); }
    bool boolField(const char* key) const { return fields()[key].boolValue(); }
    double doubleField(const char* key) const { return fields()[key].doubleValue(); }
    pf::URL urlField(const char* key) const { return pf::URL::URLWithString(fields()[key].stringValue()); }

    // Protected and not const because RadioStation::updateFields replaces it. Other records leave
    // it as constructed.
    pf::Value _fields;
};

class RadioAudioClip;

// Equality and hashing are defined here for streams and clips too. Use trackWithDictionary to get
// the right subclass; constructing a track directly skips that choice and the conversion of a
// numeric expiration date.
class RadioTrack : public RadioRecord {
public:
    // A RadioStreamTrack for "kind" "stream", a RadioAudioClip for "clip", else a plain track.
    static pf::Ref<RadioTrack> trackWithDictionary(const pf::Value& fields);
    using RadioRecord::RadioRecord;

    uint64_t storeID() const { return unsignedField("storeID"); }
    std::string title() const { return stringField("title"); }
    std::string artist() const { return stringField("artist"); }
    std::string album() const { return stringField("album"); }
    pf::URL albumURL() const { return urlField("albumURL"); }
    // Narrowed to 8 bits, so the range is -128 to 127.
    int8_t likeStatus() const { return int8_t(fields()["likeStatus"].intValue()); }
    pf::Ref<RadioArtworkCollection> artworkCollection() const;
    pf::URL previewURL() const { return urlField("previewURL"); }
    int64_t albumBuyButtonType() const { return fields()["albumBuyButtonType"].intValue(); }
    std::string albumBuyButtonText() const { return stringField("albumBuyButtonText"); }
    // [{"offerType", "buyParameters", "formattedPrice", "price"}], as store lookups give them.
    pf::Value offers() const { return fields()["offers"]; }
    pf::Value adData() const { return fields()["adData"]; }
    // {"slotIdentifier", "isGatewayAdSlot"}.
    pf::Value adInfo() const { return fields()["adInfo"]; }
    bool isExplicit() const { return boolField("isExplicit"); }
    double duration() const { return doubleField("duration"); }
    bool inWishList() const { return boolField("inWishList"); }
    std::string debugMessage() const { return stringField("debugMessage"); }
    double startTime() const { return doubleField("startTime"); }
    // Relies on trackWithDictionary having turned a numeric value into a date.
    pf::Date expirationDate() const { return fields()["expirationDate"].dateValue(); }
    pf::Value trackInfo() const { return fields()["trackInfo"]; }
    // [{"flavor", "URL", "downloadKey"}].
    pf::Value assets() const { return fields()["assets"]; }
    // The fallback is true: a track whose fields do not mention skipping can be skipped.
    bool isSkipable() const { return fields()["isSkipable"].boolValue(true); }
    // Null when the track has no such clip. Each call builds a new object, so keep the result if
    // identity matters.
    pf::Ref<RadioAudioClip> beforePromoAudioClip() const;
    pf::Ref<RadioAudioClip> afterPromoAudioClip() const;

    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    std::string description() const override;
};

// What trackWithDictionary makes for kind "stream"; it adds the content URL to what a plain track
// has.
class RadioStreamTrack final : public RadioTrack {
public:
    using RadioTrack::RadioTrack;
    pf::URL contentURL() const { return urlField("contentURL"); }
};

// Made for kind "clip", and by a track's promo clip accessors, which set that kind themselves.
class RadioAudioClip final : public RadioTrack {
public:
    using RadioTrack::RadioTrack;
    pf::URL assetURL() const { return urlField("assetURL"); }
};

class RadioTrackPlaybackDescriptor;

// A station of the user's radio model. Its key is its station ID when non-zero, else its hash:
// stations are equal when their keys are.
class RadioStation final : public RadioRecord {
public:
    // The queue starts empty; it is not part of the fields, so it is neither saved with them nor
    // read back.
    explicit RadioStation(pf::Value fields) : RadioRecord(std::move(fields)) {}

    // Each accessor locks by itself, so two calls in a row can straddle an update. Take fields()
    // once and read from that when values must belong together.
    uint64_t stationID() const { return unsignedField("stationID"); }
    uint64_t adamID() const { return unsignedField("adamID"); }
    std::string stationHash() const { return stringField("stationHash"); }
    std::string name() const { return stringField("name"); }
    std::string coreSeedName() const { return stringField("coreSeedName"); }
    std::string stationDescription() const { return stringField("stationDescription"); }
    // The size written to expectedSize is that of the variant chosen, which can be larger or
    // smaller than the one asked for.
    pf::URL artworkURLForSizeExpectedSize(pf::Size size, pf::Size* expectedSize) const;
    std::vector<std::string> editableFields() const;
    bool likesEnabled() const { return boolField("likesEnabled"); }
    // On unless the fields say otherwise, unlike likesEnabled and the other flags, which have no
    // such fallback.
    bool skipEnabled() const { return fields()["skipEnabled"].boolValue(true); }
    // The number of skips allowed within skipInterval seconds. RadioModel::canSkipTracksForStation
    // takes 0 or less as no limit.
    int64_t skipFrequency() const { return fields()["skipFrequency"].intValue(); }
    // At 0 or less, RadioModel counts every recorded skip, however old.
    double skipInterval() const { return doubleField("skipInterval"); }
    pf::Value adData() const { return fields()["adData"]; }
    uint64_t impressionThreshold() const { return unsignedField("impressionThreshold"); }
    bool isSponsored() const { return boolField("isSponsored"); }
    bool isFeatured() const { return boolField("isFeatured"); }
    bool virtualPlayEnabled() const { return boolField("virtualPlayEnabled"); }
    bool isShared() const { return boolField("isShared"); }
    bool isSubscribed() const { return boolField("isSubscribed"); }
    bool isPreviewOnly() const { return boolField("isPreviewOnly"); }
    int64_t subscriberCount() const { return fields()["subscriberCount"].intValue(); }
    int64_t songMixType() const { return fields()["songMixType"].intValue(); }
    pf::URL streamURL() const { return urlField("streamURL"); }
    bool isExplicit() const { return boolField("isExplicit"); }
    // A copy of the list taken under the lock, so it can be walked while the model replaces the
    // queue.
    std::vector<pf::Ref<RadioTrackPlaybackDescriptor>> trackPlaybackDescriptorQueue() const;

    pf::Value fields() const override;
    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

    // The model's side: fields replaced in place, so that holders keep the same object.
    void updateFields(pf::Value fields);
    // Replaces the whole queue; an empty vector clears it.
    void setTrackPlaybackDescriptorQueue(std::vector<pf::Ref<RadioTrackPlaybackDescriptor>> queue);

private:
    // Takes the lock through the accessors it calls, so it must not be called with _mutex held.
    std::string key() const;

    // Guards _fields and _queue. Mutable so that const accessors can lock it.
    mutable std::mutex _mutex;
    std::vector<pf::Ref<RadioTrackPlaybackDescriptor>> _queue;
};

class RadioHistoryItem final : public RadioRecord {
public:
    using RadioRecord::RadioRecord;
    // A play-event type: 3, 5 and 6 are ads.
    int64_t type() const { return fields()["type"].intValue(); }
    // Null when the item has no track dictionary.
    pf::Ref<RadioTrack> track() const;
    std::string externalIdentifier() const { return stringField("externalIdentifier"); }
    pf::Date datePlayed() const { return fields()["datePlayed"].dateValue(); }
};

// History items grouped under one station, which is named by ID, hash and name in the same way as
// RadioStation but is not linked to the model's object.
class RadioHistoryCategory final : public RadioRecord {
public:
    using RadioRecord::RadioRecord;
    uint64_t stationID() const { return unsignedField("stationID"); }
    std::string stationHash() const { return stringField("stationHash"); }
    std::string name() const { return stringField("name"); }
    std::vector<pf::Ref<RadioHistoryItem>> items() const;
};

// A liked or banned item of a station, or one of its seeds.
class RadioLikeBanItem final : public RadioRecord {
public:
    using RadioRecord::RadioRecord;
    uint64_t storeID() const { return unsignedField("storeID"); }
    int64_t type() const { return fields()["type"].intValue(); }
    bool isSeed() const { return boolField("isSeed"); }
    // {"title", "subtitle", "seedDescription"}.
    pf::Value seedMetadata() const { return fields()["seedMetadata"]; }
    pf::Ref<RadioArtworkCollection> artworkCollection() const;
};

class RadioMutableTrackPlaybackDescriptor;

// What the model tells the service about one scheduled track; changed only through a copy.
class RadioTrackPlaybackDescriptor : public pf::Object {
public:
    // Copies just the store ID, expiration date and track info, so the descriptor does not need
    // the track afterwards. It starts as not current, with a pause time of 0.
    explicit RadioTrackPlaybackDescriptor(const RadioTrack& track);
    static pf::Ref<RadioTrackPlaybackDescriptor> initWithTrack(const RadioTrack& track) {
        return pf::make<RadioTrackPlaybackDescriptor>(track);
    }
    uint64_t storeID() const { return _storeID; }
    pf::Date expirationDate() const { return _expirationDate; }
    pf::Value trackInfo() const { return _trackInfo; }
    // This and the next two are playback state; they change only through the setters of
    // RadioMutableTrackPlaybackDescriptor.
    bool isCurrent() const { return _current; }
    double pauseTime() const { return _pauseTime; }
    pf::Date skipDate() const { return _skipDate; }
    pf::Ref<RadioMutableTrackPlaybackDescriptor> mutableCopy() const;
    bool isEqual(const pf::Object& other) const override;
    std::string description() const override;

protected:
    // For the mutable subclass, whose constructor fills the members in itself.
    RadioTrackPlaybackDescriptor() = default;
    uint64_t _storeID = 0;
    pf::Date _expirationDate;
    pf::Value _trackInfo;
    bool _current = false;
    double _pauseTime = 0;
    pf::Date _skipDate;
};

// Obtained with mutableCopy, then changed. As it is also a RadioTrackPlaybackDescriptor, it can be
// queued as it is, but setters called after that change the queued object.
class RadioMutableTrackPlaybackDescriptor final : public RadioTrackPlaybackDescriptor {
public:
    explicit RadioMutableTrackPlaybackDescriptor(const RadioTrackPlaybackDescriptor& original);
    void setCurrent(bool current) { _current = current; }
    void setPauseTime(double seconds) { _pauseTime = seconds; }
    void setSkipDate(pf::Date date) { _skipDate = date; }
};

// Filled in field by field, then added to a collection, which takes a snapshot through
// dictionary(). Finish the event first: later changes stay in this object.
class RadioMutablePlayEvent final : public pf::Object {
public:
    int64_t type = 0;
    uint64_t storeID = 0;
    pf::Value trackInfo;
    std::string externalIdentifier;
    pf::Value timedMetadata;
    double startTimeInTrack = 0;
    double endTimeInTrack = 0;
    int64_t endReason = 0;
    std::optional<pf::Date> datePlayed;  // none while the event is open

    pf::Value dictionary() const;
};

class RadioPlayEventCollection : public pf::Object {
public:
    using Events = std::vector<std::pair<std::string, std::vector<pf::Value>>>;
    // The events are taken over by value, which lets copy() build an independent collection from
    // its own list.
    explicit RadioPlayEventCollection(std::string deviceName, Events events = {})
        : _deviceName(std::move(deviceName)), _events(std::move(events)) {}
    const std::string& deviceName() const { return _deviceName; }
    // Station key (ID, else hash) and its events' dictionaries, in order.
    const Events& eventsByStation() const { return _events; }
    // Counts events over all stations, not stations: two stations with 3 and 2 events give 5.
    size_t count() const;
    pf::Value dictionary() const;

protected:
    std::string _deviceName;
    // A vector of pairs and not a map, so stations stay in the order they were first added.
    // Look-up is linear, and addPlayEventsForStation keeps each key to one entry.
    Events _events;
};

class RadioMutablePlayEventCollection final : public RadioPlayEventCollection {
public:
    using RadioPlayEventCollection::RadioPlayEventCollection;
    static pf::Ref<RadioMutablePlayEventCollection> initWithDeviceName(std::string deviceName) {
        return pf::make<RadioMutablePlayEventCollection>(std::move(deviceName));
    }
    // Adds to the station's existing entry when there is one, after the events already there.
    void addPlayEventsForStation(const std::vector<pf::Ref<RadioMutablePlayEvent>>& events, const RadioStation& station);
    pf::Ref<RadioPlayEventCollection> copy() const;
};

// History types are play-event types; 3, 5 and 6 are ads.
bool RadioHistoryItemTypeIsAdType(int64_t type);
// {"location", "length"} in UTF-16 units; anything else the not-found range.
struct RadioRange {
    int64_t location;
    int64_t length;
    // Compares both members, so a not-found result can be tested against {kRadioNotFound, 0}.
    bool operator==(const RadioRange&) const = default;
};
// Check for it before adding location and length, as anything above 0 added to it overflows.
inline constexpr int64_t kRadioNotFound = INT64_MAX;
RadioRange RadioSearchHighlightRangeFromDictionary(const pf::Value& dictionary);
