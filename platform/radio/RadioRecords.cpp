/*
 * Implements the records that wrap the radio's dictionaries, and the values built from them.
 * Factories choose a record's class from its fields, and nested records such as artwork, promo
 * clips and history tracks are built anew at each call. Tracks become playback descriptors for a
 * station's queue; play events become dictionaries grouped by station in a collection. Stations
 * alone are guarded by a mutex here, because their fields and queue can be replaced while others
 * read them.
 */
#include "platform/radio/RadioRecords.h"

#include "platform/base/Format.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <functional>

// MARK: artwork

pf::Size RadioArtwork::pixelSize() const {
    return pf::Size{_fields["width"].doubleValue(), _fields["height"].doubleValue()};
}

RadioArtworkCollection::RadioArtworkCollection(const pf::Value& variants) {
    // Entries that are not dictionaries are dropped, so the collection can be shorter than the
    // list it came from.
    for (const auto& variant : variants.arrayValue())
        if (variant.isDictionary()) _artworks.push_back(pf::make<RadioArtwork>(variant));
}

// One pass tracks two candidates. With square variants of 100, 300 and 600, a request for 200 by
// 200 gives 300, the smaller of the two that cover it; a request for 800 by 800 is covered by none
// and gives 600.
pf::Ref<RadioArtwork> RadioArtworkCollection::bestArtworkForPixelSize(pf::Size size) const {
    pf::Ref<RadioArtwork> covering, largest;
    auto area = [](const RadioArtwork& a) { return a.pixelSize().width * a.pixelSize().height; };
    for (const auto& artwork : _artworks) {
        pf::Size pixels = artwork->pixelSize();
        // Both sides must cover, so a wide but low variant does not qualify. The strict comparison
        // keeps the earlier of two variants with equal area.
        if (pixels.width >= size.width && pixels.height >= size.height && (!covering || area(*artwork) < area(*covering)))
            covering = artwork;
        if (!largest || area(*artwork) > area(*largest)) largest = artwork;
    }
    return covering ? covering : largest;
}

// MARK: tracks

pf::Ref<RadioTrack> RadioTrack::trackWithDictionary(const pf::Value& given) {
    // Callers must be ready for null, for instance RadioHistoryItem::track on an item without a
    // track dictionary.
    if (!given.isDictionary()) return nullptr;
    pf::Value fields = given;
    // JSON has no dates: the service's fixtures give seconds since the reference date.
    if (fields["expirationDate"].isNumber())
        fields.setObjectForKey(pf::Date(fields["expirationDate"].doubleValue()), "expirationDate");
    // A missing or unfamiliar kind falls through to the plain track and is not an error.
    const std::string& kind = fields["kind"].stringValue();
    if (kind == "stream") return pf::make<RadioStreamTrack>(fields);
    if (kind == "clip") return pf::make<RadioAudioClip>(fields);
    return pf::make<RadioTrack>(fields);
}

pf::Ref<RadioArtworkCollection> RadioTrack::artworkCollection() const {
    return pf::make<RadioArtworkCollection>(fields()["artworks"]);
}

pf::Ref<RadioAudioClip> RadioTrack::beforePromoAudioClip() const {
    pf::Value clip = fields()["beforePromoAudioClip"];
    if (!clip.isDictionary()) return nullptr;
    // The kind is written into the clip's own fields, so they name the clip class even where the
    // source dictionary did not.
    clip.setObjectForKey("clip", "kind");
    return pf::make<RadioAudioClip>(clip);
}

pf::Ref<RadioAudioClip> RadioTrack::afterPromoAudioClip() const {
    pf::Value clip = fields()["afterPromoAudioClip"];
    if (!clip.isDictionary()) return nullptr;
    clip.setObjectForKey("clip", "kind");
    return pf::make<RadioAudioClip>(clip);
}

// Compares all fields, not just the store ID. The class itself is not compared, as any RadioTrack
// subclass passes the cast.
bool RadioTrack::isEqual(const pf::Object& other) const {
    auto track = dynamic_cast<const RadioTrack*>(&other);
    return track && track->fields() == fields();
}

// Equal fields imply equal store IDs, so equal tracks hash alike. Tracks with one store ID but
// other differences share a hash and are still unequal.
size_t RadioTrack::hash() const { return std::hash<uint64_t>()(storeID()); }

std::string RadioTrack::description() const {
    return pf::format("<RadioTrack %llu \"%s\">", (unsigned long long)storeID(), title());
}

// MARK: stations

pf::URL RadioStation::artworkURLForSizeExpectedSize(pf::Size size, pf::Size* expectedSize) const {
    auto artwork = pf::make<RadioArtworkCollection>(fields()["artworks"])->bestArtworkForPixelSize(size);
    // Without artwork the caller's expectedSize is left as it was, so check the URL before using
    // it. The pointer itself may be null.
    if (!artwork) return {};
    if (expectedSize) *expectedSize = artwork->pixelSize();
    return artwork->URL();
}

std::vector<std::string> RadioStation::editableFields() const {
    std::vector<std::string> names;
    for (const auto& name : fields()["editableFields"].arrayValue()) names.push_back(name.stringValue());
    return names;
}

// The base accessors read through this override, which is what puts them under the lock. It
// answers by value so that a reader keeps its fields while updateFields replaces the station's.
// The mutex is not recursive, so code holding it must not call an accessor.
pf::Value RadioStation::fields() const {
    std::lock_guard lock(_mutex);
    return _fields;
}

std::string RadioStation::key() const {
    uint64_t id = stationID();
    return id ? "id:" + std::to_string(id) : "hash:" + stationHash();
}

// The two keys are taken one after the other, each under its own station's lock. No two locks are
// held at once, so comparing a station with itself, or two stations in opposite order on two
// threads, does not deadlock.
bool RadioStation::isEqual(const pf::Object& other) const {
    auto station = dynamic_cast<const RadioStation*>(&other);
    return station && station->key() == key();
}

// RadioModel::applyStations replaces fields only with ones of the same key, so the hash stays the
// same across its updates.
size_t RadioStation::hash() const { return std::hash<std::string>()(key()); }

std::string RadioStation::description() const {
    return pf::format("<RadioStation %llu \"%s\">", (unsigned long long)stationID(), name());
}

// The queue is left alone, so scheduled descriptors survive a change of fields.
void RadioStation::updateFields(pf::Value fields) {
    std::lock_guard lock(_mutex);
    _fields = std::move(fields);
}

std::vector<pf::Ref<RadioTrackPlaybackDescriptor>> RadioStation::trackPlaybackDescriptorQueue() const {
    std::lock_guard lock(_mutex);
    return _queue;
}

void RadioStation::setTrackPlaybackDescriptorQueue(std::vector<pf::Ref<RadioTrackPlaybackDescriptor>> queue) {
    std::lock_guard lock(_mutex);
    _queue = std::move(queue);
}

// MARK: history and likes

pf::Ref<RadioTrack> RadioHistoryItem::track() const { return RadioTrack::trackWithDictionary(fields()["track"]); }

std::vector<pf::Ref<RadioHistoryItem>> RadioHistoryCategory::items() const {
    std::vector<pf::Ref<RadioHistoryItem>> items;
    // Entries are wrapped without a check of their type, unlike the artwork variants.
    for (const auto& item : fields()["items"].arrayValue()) items.push_back(pf::make<RadioHistoryItem>(item));
    return items;
}

pf::Ref<RadioArtworkCollection> RadioLikeBanItem::artworkCollection() const {
    return pf::make<RadioArtworkCollection>(fields()["artworks"]);
}

// MARK: descriptors

RadioTrackPlaybackDescriptor::RadioTrackPlaybackDescriptor(const RadioTrack& track)
    : _storeID(track.storeID()), _expirationDate(track.expirationDate()), _trackInfo(track.trackInfo()) {}

// Setters on the copy do not touch the original, which may still sit in a station's queue.
pf::Ref<RadioMutableTrackPlaybackDescriptor> RadioTrackPlaybackDescriptor::mutableCopy() const {
    return pf::make<RadioMutableTrackPlaybackDescriptor>(*this);
}

bool RadioTrackPlaybackDescriptor::isEqual(const pf::Object& other) const {
    auto descriptor = dynamic_cast<const RadioTrackPlaybackDescriptor*>(&other);
    // Playback state counts as well as the track: a descriptor and its copy differ as soon as one
    // of them is marked current.
    return descriptor && descriptor->_storeID == _storeID && descriptor->_trackInfo == _trackInfo &&
           descriptor->_expirationDate == _expirationDate && descriptor->_current == _current &&
           descriptor->_pauseTime == _pauseTime && descriptor->_skipDate == _skipDate;
}

std::string RadioTrackPlaybackDescriptor::description() const {
    return pf::format("<RadioTrackPlaybackDescriptor %llu%s>", (unsigned long long)_storeID, _current ? " current" : "");
}

RadioMutableTrackPlaybackDescriptor::RadioMutableTrackPlaybackDescriptor(const RadioTrackPlaybackDescriptor& original) {
    // Goes through the accessors because a derived class may not reach protected members through a
    // reference to its base.
    _storeID = original.storeID();
    _expirationDate = original.expirationDate();
    _trackInfo = original.trackInfo();
    _current = original.isCurrent();
    _pauseTime = original.pauseTime();
    _skipDate = original.skipDate();
}

// MARK: play events

pf::Value RadioMutablePlayEvent::dictionary() const {
    pf::Value event = pf::Value::dictionary({{"type", type},
                                             {"storeID", int64_t(storeID)},
                                             {"startTimeInTrack", startTimeInTrack},
                                             {"endTimeInTrack", endTimeInTrack},
                                             {"endReason", endReason}});
    // Optional parts are left out altogether when unset, so a reader can tell a missing value by
    // its missing key. The five fields above are written even when zero.
    if (!trackInfo.isNull()) event.setObjectForKey(trackInfo, "trackInfo");
    if (!externalIdentifier.empty()) event.setObjectForKey(externalIdentifier, "externalIdentifier");
    if (!timedMetadata.isNull()) event.setObjectForKey(timedMetadata, "timedMetadata");
    if (datePlayed) event.setObjectForKey(*datePlayed, "datePlayed");
    return event;
}

size_t RadioPlayEventCollection::count() const {
    size_t n = 0;
    for (const auto& [station, events] : _events) n += events.size();
    return n;
}

pf::Value RadioPlayEventCollection::dictionary() const {
    pf::Value stations = pf::Value::dictionary();
    for (const auto& [station, events] : _events) stations.setObjectForKey(pf::Value(pf::Value::Array(events)), station);
    return pf::Value::dictionary({{"deviceName", _deviceName}, {"stations", stations}});
}

void RadioMutablePlayEventCollection::addPlayEventsForStation(const std::vector<pf::Ref<RadioMutablePlayEvent>>& events,
                                                              const RadioStation& station) {
    // Uses the bare ID or hash, so ID 42 gives "42" here, where RadioStation::key gives "id:42".
    // The two kinds of key are not interchangeable.
    std::string key = station.stationID() ? std::to_string(station.stationID()) : station.stationHash();
    auto found = std::find_if(_events.begin(), _events.end(), [&](const auto& entry) { return entry.first == key; });
    // Inserting can move the vector's storage, so the iterator it returns replaces the old one. An
    // empty event list still creates the station's entry.
    if (found == _events.end()) found = _events.insert(_events.end(), {key, {}});
    // Each event is turned into a dictionary now, so changes made to it afterwards do not reach
    // the collection.
    for (const auto& event : events) found->second.push_back(event->dictionary());
}

// The copy has its own event list and lacks addPlayEventsForStation, so later additions here do
// not show in it.
pf::Ref<RadioPlayEventCollection> RadioMutablePlayEventCollection::copy() const {
    return pf::make<RadioPlayEventCollection>(_deviceName, _events);
}

// MARK: functions

bool RadioHistoryItemTypeIsAdType(int64_t type) { return type == 3 || type == 5 || type == 6; }

RadioRange RadioSearchHighlightRangeFromDictionary(const pf::Value& dictionary) {
    const pf::Value& location = dictionary["location"];
    const pf::Value& length = dictionary["length"];
    // Location 4 with length 3 gives {4, 3}, and a length of 0 is accepted. A missing, fractional
    // or negative number in either place gives {kRadioNotFound, 0}.
    if (!location.isInteger() || !length.isInteger() || location.intValue() < 0 || length.intValue() < 0)
        return {kRadioNotFound, 0};
    return {location.intValue(), length.intValue()};
}
