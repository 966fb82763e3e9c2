/*
 * Answers radio requests from the service's fixture and writes edits back into it. A start method
 * hands begin a closure; on the serial queue execute reads the options, works on the fixture
 * without holding _mutex and stores its results under it, and the closure later copies them out
 * and calls the handler unlocked. Edits of the station list also go through followEdit, which
 * brings the shared RadioModel in line and yields the new version. settings() supplies the
 * journal's record, which is taken before execute runs.
 */
#include "platform/radio/RadioRequests.h"

#include "platform/base/Digest.h"
#include "platform/base/Error.h"
#include "platform/radio/RadioModel.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/store/QVLookupItem.h"

#include <algorithm>

namespace {

// Error codes of the radio service that the radio tells apart.
constexpr int64_t kUnknownStationError = 130;
constexpr int64_t kTermsNotAcceptedError = 134;

// Entries that yield no track are skipped, so the result can be shorter than the list and its
// indexes need not match.
RadioTracks tracksFrom(const pf::Value& list) {
    RadioTracks tracks;
    for (const auto& fields : list.arrayValue())
        if (auto track = RadioTrack::trackWithDictionary(fields)) tracks.push_back(track);
    return tracks;
}

pf::Value stationsOf(const pf::Value& fixture) { return fixture["stations"]; }

// The user's stations and the featured ones, which play as well.
bool serviceKnowsStation(const pf::Value& fixture, uint64_t stationID) {
    // Both lists count, so a request for a featured station is answered even if the user has not
    // added that station.
    for (const pf::Value& stations : {stationsOf(fixture), fixture["featuredStations"]})
        for (const auto& station : stations.arrayValue())
            if (uint64_t(station["stationID"].intValue()) == stationID) return true;
    return false;
}

// A completed edit: the model follows the service's stations, the version moves on, and the
// model announces what changed.
uint64_t followEdit(pf::RadioServiceStandIn& service) {
    auto model = RadioModel::sharedModel();
    auto changes = model->applyStations(stationsOf(service.fixture()));
    uint64_t version = model->advanceGlobalVersion();
    // Posted last, so that whoever hears of the changes and asks the model for its version gets
    // the advanced one. Callers take their _mutex only after this function has returned.
    model->postChanges(changes);
    return version;
}

// A missing collection becomes a null value, which settingsWith then leaves out of the record.
pf::Value collectionValue(const pf::Ref<RadioPlayEventCollection>& events) {
    return events ? events->dictionary() : pf::Value();
}

// Drops the entries whose value is null, so the journal shows optional settings only where they
// were set. An update request with no name and a mix type of 2 records its stationID and
// songMixType, but no name key.
pf::Value settingsWith(std::initializer_list<std::pair<const std::string, pf::Value>> entries) {
    pf::Value settings = pf::Value::dictionary(entries);
    for (const auto& key : settings.allKeys())
        if (settings[key].isNull()) settings.removeObjectForKey(key);
    return settings;
}

}  // namespace

// MARK: synchronisation

void RadioSyncRequest::setIncludeCleanTracksOnly(bool value) {
    std::lock_guard lock(_mutex);
    _cleanOnly = value;
}

void RadioSyncRequest::setDisableArtworkLoading(bool value) {
    std::lock_guard lock(_mutex);
    _noArtwork = value;
}

void RadioSyncRequest::startWithCompletionHandler(Handler handler) {
    // The closure holds a reference, so the request lives until its handler has run even if the
    // caller lets go of it right after starting.
    pf::Ref<RadioSyncRequest> self(this);
    begin([self, handler] {
        uint64_t version;
        bool changed;
        {
            // Both results are copied under one lock so that they belong to the same answer. The
            // block ends before the handler is called, since _mutex is not recursive and the
            // handler may call methods of this request that take it.
            std::lock_guard lock(self->_mutex);
            version = self->_version;
            changed = self->_changed;
        }
        // error() locks _mutex itself, so it has to be called after the block above has released
        // it.
        if (handler) handler(version, changed, self->error());
    });
}

RadioRequest::Answer RadioSyncRequest::execute(pf::RadioServiceStandIn& service) {
    // The same steps as followEdit, spelled out because the list of changes is needed for _changed
    // as well. The version advances even when the sync finds nothing new; only the flag tells the
    // two cases apart.
    auto model = RadioModel::sharedModel();
    auto changes = model->applyStations(stationsOf(service.fixture()));
    uint64_t version = model->advanceGlobalVersion();
    model->postChanges(changes);
    // Locked only now, so that the model's work and its announcements run while _mutex is free.
    std::lock_guard lock(_mutex);
    _version = version;
    _changed = !changes.empty();
    return {};
}

pf::Value RadioSyncRequest::settings() const {
    std::lock_guard lock(_mutex);
    return settingsWith({{"includeCleanTracksOnly", _cleanOnly}, {"disableArtworkLoading", _noArtwork}});
}

// MARK: tracks

RadioTracks RadioGetTracksResponse::tracksForStation(const RadioStation& station) const {
    // A response made without a station, or asked about a different one, gives an empty list
    // instead of another station's tracks.
    return _station && _station->isEqual(station) ? _tracks : RadioTracks{};
}

// The context is built from _station, not from the parameter, which has been moved from by then.
// This relies on _station being declared before _context, as members are initialised in the order
// of their declaration. A null station gives a context with an empty queue.
RadioGetTracksRequest::RadioGetTracksRequest(pf::Ref<RadioStation> station, uint64_t globalVersion)
    : _station(std::move(station)), _globalVersion(globalVersion),
      _context(pf::make<RadioPlaybackContext>(_station ? _station->trackPlaybackDescriptorQueue()
                                                       : std::vector<pf::Ref<RadioTrackPlaybackDescriptor>>{})) {}

void RadioGetTracksRequest::setNumberOfTracks(int64_t count) {
    std::lock_guard lock(_mutex);
    _count = count;
}

void RadioGetTracksRequest::setHeartbeatTokenData(const pf::Bytes& token) {
    std::lock_guard lock(_mutex);
    _token = token;
}

void RadioGetTracksRequest::setPlayEventCollection(pf::Ref<RadioPlayEventCollection> events) {
    std::lock_guard lock(_mutex);
    _events = std::move(events);
}

void RadioGetTracksRequest::setIncludeCleanTracksOnly(bool value) {
    std::lock_guard lock(_mutex);
    _cleanOnly = value;
}

void RadioGetTracksRequest::setShouldIncludeAsset(bool value) {
    std::lock_guard lock(_mutex);
    _includeAsset = value;
}

void RadioGetTracksRequest::setReasonType(int64_t reason) {
    std::lock_guard lock(_mutex);
    _reason = reason;
}

void RadioGetTracksRequest::setAdditionalRequestParameters(pf::Value parameters) {
    std::lock_guard lock(_mutex);
    _parameters = std::move(parameters);
}

// The handler gets a response whether or not the request succeeded, and no error beside it; the
// outcome is in the request's status() and errorCode().
void RadioGetTracksRequest::startWithCompletionHandler(std::function<void(const pf::Ref<RadioGetTracksResponse>&)> handler) {
    pf::Ref<RadioGetTracksRequest> self(this);
    begin([self, handler] {
        pf::Ref<RadioGetTracksResponse> response;
        {
            // The response is built under the lock so that its tracks, dialog and skip all come
            // from one state of the request.
            std::lock_guard lock(self->_mutex);
            response = pf::make<RadioGetTracksResponse>(self->_station, self->_tracks, self->_dialog, self->_incrementSkip,
                                                         self->_skipDate);
        }
        if (handler) handler(response);
    });
}

RadioRequest::Answer RadioGetTracksRequest::execute(pf::RadioServiceStandIn& service) {
    pf::Value fixture = service.fixture();
    // A request without a station looks for ID 0 and goes through the same check as an unknown
    // one.
    uint64_t stationID = _station ? _station->stationID() : 0;
    if (!serviceKnowsStation(fixture, stationID)) return {kRadioRequestStatusFailed, kUnknownStationError};
    // Terms block playback only when the fixture has them and they are not accepted: with accepted
    // false the answer is status 3 and code 134, while a fixture with no terms dictionary goes on
    // to the tracks. The station is checked first, so an unknown one reports 130 even when the
    // terms are open too.
    if (fixture["terms"].isDictionary() && !fixture["terms"]["accepted"].boolValue())
        return {kRadioRequestStatusFailed, kTermsNotAcceptedError};
    int64_t count;
    {
        std::lock_guard lock(_mutex);
        // At least one track is asked for. The raise happens here and not in the setter, so a
        // count of 0 is still journalled as 0 but fetches 1.
        count = std::max<int64_t>(_count, 1);
    }
    // Reached only after both checks, so a refused request takes no tracks from the service.
    RadioTracks tracks = tracksFrom(service.nextTracks(stationID, count));
    std::lock_guard lock(_mutex);
    _tracks = std::move(tracks);
    // A dialog or skip of an earlier start is not part of this answer.
    _dialog = pf::Value();
    // _skipDate keeps its old value; it is set again whenever applyScriptedExtras raises this
    // flag.
    _incrementSkip = false;
    return {};
}

// finish calls this after execute, so the values set here outlast the reset done there. It only
// sets: an outcome without a dialog or a skip leaves the fields as they are.
void RadioGetTracksRequest::applyScriptedExtras(const pf::Value& outcome) {
    std::lock_guard lock(_mutex);
    if (outcome["dialog"].isDictionary()) _dialog = outcome["dialog"];
    // The flag and its date are set together under one lock, so a response never carries the flag
    // with the date of an earlier skip.
    if (outcome["skipIncrement"].boolValue()) {
        _incrementSkip = true;
        _skipDate = pf::Date(outcome["skipDate"].doubleValue());
    }
}

// The token is written as hex, and an empty one becomes null and is left out. A null station is
// recorded as ID 0, the same number that execute looks up.
pf::Value RadioGetTracksRequest::settings() const {
    std::lock_guard lock(_mutex);
    return settingsWith({{"stationID", int64_t(_station ? _station->stationID() : 0)},
                         {"globalVersion", int64_t(_globalVersion)},
                         {"numberOfTracks", _count},
                         {"reasonType", _reason},
                         {"heartbeatToken", _token.empty() ? pf::Value() : pf::Value(pf::hexString(_token))},
                         {"playEvents", collectionValue(_events)},
                         {"includeCleanTracksOnly", _cleanOnly},
                         {"shouldIncludeAsset", _includeAsset},
                         {"queueLength", int64_t(_context->trackPlaybackDescriptorQueue().size())},
                         {"additionalRequestParameters", _parameters}});
}

// MARK: library reads

void RadioGetLikesRequest::setShouldProcessItems(bool value) {
    std::lock_guard lock(_mutex);
    // execute does not look at this; it reaches the journal through settings().
    _process = value;
}

void RadioGetLikesRequest::startWithLikeBanCompletionHandler(
    std::function<void(const Items&, const Items&, const pf::Ref<pf::Error>&)> handler) {
    pf::Ref<RadioGetLikesRequest> self(this);
    begin([self, handler] {
        Items likes, bans;
        {
            // One lock for both lists, so that an item moved from bans to likes between two starts
            // cannot turn up in both or in neither.
            std::lock_guard lock(self->_mutex);
            likes = self->_likes;
            bans = self->_bans;
        }
        if (handler) handler(likes, bans, self->error());
    });
}

RadioRequest::Answer RadioGetLikesRequest::execute(pf::RadioServiceStandIn& service) {
    uint64_t stationID = _station ? _station->stationID() : 0;
    pf::Value fixture = service.fixture();
    if (!serviceKnowsStation(fixture, stationID)) return {kRadioRequestStatusFailed, kUnknownStationError};
    // Likes are kept by station, under the ID written as a decimal string: station 42 is found at
    // likes, then "42", which holds a "likes" and a "bans" list.
    pf::Value entry = fixture["likes"][std::to_string(stationID)];
    Items likes, bans;
    for (const auto& item : entry["likes"].arrayValue()) likes.push_back(pf::make<RadioLikeBanItem>(item));
    for (const auto& item : entry["bans"].arrayValue()) bans.push_back(pf::make<RadioLikeBanItem>(item));
    // The lists were built in locals, so the lock is held just for the swap and readers see either
    // the old pair or the new one.
    std::lock_guard lock(_mutex);
    _likes = std::move(likes);
    _bans = std::move(bans);
    return {};
}

pf::Value RadioGetLikesRequest::settings() const {
    std::lock_guard lock(_mutex);
    return settingsWith({{"stationID", int64_t(_station ? _station->stationID() : 0)}, {"shouldProcessItems", _process}});
}

void RadioGetHistoryRequest::setIncludesAds(bool value) {
    std::lock_guard lock(_mutex);
    _ads = value;
}
void RadioGetHistoryRequest::setPlayEventCollection(pf::Ref<RadioPlayEventCollection> events) {
    std::lock_guard lock(_mutex);
    _events = std::move(events);
}
void RadioGetHistoryRequest::setShouldProcessCategories(bool value) {
    std::lock_guard lock(_mutex);
    _process = value;
}
// Works beside the station ID and does not replace it: a category that matches either one is
// taken. An empty hash matches nothing.
void RadioGetHistoryRequest::setStationHash(std::string hash) {
    std::lock_guard lock(_mutex);
    _hash = std::move(hash);
}
void RadioGetHistoryRequest::setStationID(uint64_t stationID) {
    std::lock_guard lock(_mutex);
    _stationID = stationID;
}
// When true, execute takes the categories of every station, and the station ID and hash no longer
// narrow the result.
void RadioGetHistoryRequest::setFetchForAccount(bool value) {
    std::lock_guard lock(_mutex);
    _account = value;
}
// Recorded by settings(); execute does not group anything by it.
void RadioGetHistoryRequest::setAggregateSessions(bool value) {
    std::lock_guard lock(_mutex);
    _aggregate = value;
}

void RadioGetHistoryRequest::startWithHistoryCompletionHandler(
    std::function<void(const Categories&, const pf::Ref<pf::Error>&)> handler) {
    pf::Ref<RadioGetHistoryRequest> self(this);
    begin([self, handler] {
        Categories categories;
        {
            std::lock_guard lock(self->_mutex);
            categories = self->_categories;
        }
        if (handler) handler(categories, self->error());
    });
}

RadioRequest::Answer RadioGetHistoryRequest::execute(pf::RadioServiceStandIn& service) {
    bool ads, account;
    uint64_t stationID;
    std::string hash;
    {
        // All the filters are read in one go, so a setter called while the history is being walked
        // cannot mix old and new values.
        std::lock_guard lock(_mutex);
        ads = _ads;
        account = _account;
        stationID = _stationID;
        hash = _hash;
    }
    Categories categories;
    for (pf::Value category : service.fixture()["history"].arrayValue()) {
        // 0 and the empty string mean "not set" and are tested first, so that they do not match
        // categories lacking an ID or a hash. With neither set and no account fetch, nothing
        // matches, and the request completes with an empty list.
        bool ofStation = (stationID && uint64_t(category["stationID"].intValue()) == stationID) ||
                         (!hash.empty() && category["stationHash"].stringValue() == hash);
        if (!account && !ofStation) continue;
        // Ads are removed item by item. A category that held nothing but ads is still delivered,
        // with an empty item list.
        if (!ads) {
            pf::Value items = pf::Value::array();
            for (const auto& item : category["items"].arrayValue())
                if (!RadioHistoryItemTypeIsAdType(item["type"].intValue())) items.append(item);
            category.setObjectForKey(items, "items");
        }
        categories.push_back(pf::make<RadioHistoryCategory>(category));
    }
    std::lock_guard lock(_mutex);
    _categories = std::move(categories);
    return {};
}

pf::Value RadioGetHistoryRequest::settings() const {
    std::lock_guard lock(_mutex);
    return settingsWith({{"includesAds", _ads},
                         {"shouldProcessCategories", _process},
                         {"stationID", int64_t(_stationID)},
                         {"stationHash", _hash},
                         {"fetchForAccount", _account},
                         {"aggregateSessions", _aggregate},
                         {"playEvents", collectionValue(_events)}});
}

void RadioGetWishListRequest::startWithCompletionHandler(std::function<void(const RadioTracks&, const pf::Ref<pf::Error>&)> handler) {
    pf::Ref<RadioGetWishListRequest> self(this);
    begin([self, handler] {
        RadioTracks tracks;
        {
            std::lock_guard lock(self->_mutex);
            tracks = self->_tracks;
        }
        if (handler) handler(tracks, self->error());
    });
}

// There is no check that could fail here: when execute runs, the request completes, with an empty
// result if no entry yields a track.
RadioRequest::Answer RadioGetWishListRequest::execute(pf::RadioServiceStandIn& service) {
    RadioTracks tracks = tracksFrom(service.fixture()["wishList"]);
    std::lock_guard lock(_mutex);
    _tracks = std::move(tracks);
    return {};
}

void RadioGetFeaturedStationsRequest::setDisableArtworkLoading(bool value) {
    std::lock_guard lock(_mutex);
    _noArtwork = value;
}

void RadioGetFeaturedStationsRequest::setDisableCachedResponses(bool value) {
    std::lock_guard lock(_mutex);
    _noCache = value;
}

void RadioGetFeaturedStationsRequest::startWithCompletionHandler(
    std::function<void(const RadioStations&, const pf::Ref<pf::Error>&)> handler) {
    pf::Ref<RadioGetFeaturedStationsRequest> self(this);
    begin([self, handler] {
        RadioStations stations;
        {
            std::lock_guard lock(self->_mutex);
            stations = self->_stations;
        }
        if (handler) handler(stations, self->error());
    });
}

RadioRequest::Answer RadioGetFeaturedStationsRequest::execute(pf::RadioServiceStandIn& service) {
    RadioStations stations;
    for (pf::Value fields : service.fixture()["featuredStations"].arrayValue()) {
        // The stations are handed out without their track lists; tracks come from
        // RadioGetTracksRequest, which accepts featured stations as well.
        fields.removeObjectForKey("tracks");
        // Set here whatever the fixture says, since being in this list is what makes a station
        // featured.
        fields.setObjectForKey(true, "isFeatured");
        stations.push_back(pf::make<RadioStation>(fields));
    }
    std::lock_guard lock(_mutex);
    _stations = std::move(stations);
    return {};
}

pf::Value RadioGetFeaturedStationsRequest::settings() const {
    std::lock_guard lock(_mutex);
    return settingsWith({{"disableArtworkLoading", _noArtwork}, {"disableCachedResponses", _noCache}});
}

// MARK: search and genres

void RadioSearchRequest::setSearchResultsOffset(int64_t offset) {
    std::lock_guard lock(_mutex);
    // Negative offsets become 0 here, so the paging loop in execute can use the offset as an index
    // without another check.
    _offset = std::max<int64_t>(offset, 0);
}
void RadioSearchRequest::setSearchCategory(int64_t category) {
    std::lock_guard lock(_mutex);
    _category = category;
}
int64_t RadioSearchRequest::numberOfSearchResults() const {
    std::lock_guard lock(_mutex);
    return _count;
}
void RadioSearchRequest::setNumberOfSearchResults(int64_t count) {
    std::lock_guard lock(_mutex);
    // A page holds at least one entry. Together with the offset's lower bound this makes the
    // paging in execute move forward when a caller adds the count to the offset.
    _count = std::max<int64_t>(count, 1);
}
bool RadioSearchRequest::excludeFeaturedStations() const {
    std::lock_guard lock(_mutex);
    return _excludeFeatured;
}
void RadioSearchRequest::setExcludeFeaturedStations(bool value) {
    std::lock_guard lock(_mutex);
    _excludeFeatured = value;
}
// The term together with the sections as execute left them, so filtered and cut to the page, not
// the whole entry of the fixture.
pf::Value RadioSearchRequest::unparsedResponseDictionary() const {
    std::lock_guard lock(_mutex);
    return _unparsed;
}

// Failures reach the handler as the error argument. The sections are copied under the lock, as a
// later start may replace them.
void RadioSearchRequest::startWithSearchCompletionHandler(std::function<void(const pf::Value&, const pf::Ref<pf::Error>&)> handler) {
    pf::Ref<RadioSearchRequest> self(this);
    begin([self, handler] {
        pf::Value sections;
        {
            std::lock_guard lock(self->_mutex);
            sections = self->_sections;
        }
        if (handler) handler(sections, self->error());
    });
}

RadioRequest::Answer RadioSearchRequest::execute(pf::RadioServiceStandIn& service) {
    int64_t offset, category, count;
    bool excludeFeatured;
    {
        std::lock_guard lock(_mutex);
        offset = _offset;
        category = _category;
        count = _count;
        excludeFeatured = _excludeFeatured;
    }
    pf::Value sections = pf::Value::array();
    // The term is a key into the fixture and has to match exactly; there is no partial matching.
    for (pf::Value section : service.fixture()["search"][_term].arrayValue()) {
        // Category 0 lets sections of all types through.
        if (category && section["type"].intValue() != category) continue;
        pf::Value entries = pf::Value::array();
        // Featured stations are filtered out before the page is cut, so that offset and
        // has-more-results count only the entries the caller can get.
        for (const auto& entry : section["station-results-list"].arrayValue())
            if (!excludeFeatured || !entry["station"]["is-featured"].boolValue()) entries.append(entry);
        pf::Value page = pf::Value::array();
        // With 5 entries, an offset of 2 and a count of 2, entries 2 and 3 form the page, and as 4
        // is less than 5 more are announced. An offset of 4 gives the last entry alone and no
        // more. An offset past the end gives an empty page, but the section is still returned.
        for (int64_t i = offset; i < offset + count && i < int64_t(entries.count()); ++i) page.append(entries[size_t(i)]);
        section.setObjectForKey(page, "station-results-list");
        section.setObjectForKey(offset + count < int64_t(entries.count()), "has-more-results");
        sections.append(section);
    }
    std::lock_guard lock(_mutex);
    _sections = sections;
    _unparsed = pf::Value::dictionary({{"term", _term}, {"sections", sections}});
    return {};
}

pf::Value RadioSearchRequest::settings() const {
    std::lock_guard lock(_mutex);
    return settingsWith({{"searchTerm", _term},
                         {"searchResultsOffset", _offset},
                         {"searchCategory", _category},
                         {"numberOfSearchResults", _count},
                         {"excludeFeaturedStations", _excludeFeatured}});
}

void RadioGetGenreTreeNodesRequest::startWithCompletionHandler(std::function<void(const pf::Value&)> handler) {
    pf::Ref<RadioGetGenreTreeNodesRequest> self(this);
    begin([self, handler] {
        pf::Value reply;
        {
            std::lock_guard lock(self->_mutex);
            reply = self->_reply;
        }
        if (handler) handler(reply);
    });
}

RadioRequest::Answer RadioGetGenreTreeNodesRequest::execute(pf::RadioServiceStandIn& service) {
    pf::Value reply = service.fixture()["genres"][std::to_string(_parent)];
    std::lock_guard lock(_mutex);
    // A node that the fixture does not know gives an empty dictionary, so the handler can look up
    // keys without first testing for a missing reply.
    _reply = reply.isDictionary() ? reply : pf::Value::dictionary();
    return {};
}

// Needs no lock, as it reads the parent ID alone and execute writes only the reply.
pf::Value RadioGetGenreTreeNodesRequest::settings() const { return settingsWith({{"parentNodeID", int64_t(_parent)}}); }

// MARK: station edits

pf::Ref<RadioAddStationRequest> RadioAddStationRequest::initWithStationDictionary(pf::Value dictionary) {
    auto request = pf::make<RadioAddStationRequest>();
    // The key under which the source is stored tells execute which factory made the request:
    // "dictionary", "station" or "track". A new kind of source needs a branch there too.
    request->_source = pf::Value::dictionary({{"dictionary", std::move(dictionary)}});
    return request;
}

pf::Ref<RadioAddStationRequest> RadioAddStationRequest::initWithStation(pf::Ref<RadioStation> station) {
    auto request = pf::make<RadioAddStationRequest>();
    // A null station becomes an empty dictionary, which execute accepts: the new station then has
    // just its ID, hash and featured flag.
    request->_source = pf::Value::dictionary({{"station", station ? station->fields() : pf::Value::dictionary()}});
    return request;
}

pf::Ref<RadioAddStationRequest> RadioAddStationRequest::initWithLibraryTrackDictionaryUseArtist(pf::Value track, bool useArtist) {
    auto request = pf::make<RadioAddStationRequest>();
    // useArtist is kept beside the track and decides in execute whether the station is named after
    // the artist or the title.
    request->_source = pf::Value::dictionary({{"track", std::move(track)}, {"useArtist", useArtist}});
    return request;
}

void RadioAddStationRequest::setIncludeCleanTracksOnly(bool) {}
void RadioAddStationRequest::setDisableArtworkLoading(bool) {}

void RadioAddStationRequest::startWithAddStationCompletionHandler(
    std::function<void(const pf::Ref<RadioStation>&, uint64_t, const pf::Ref<pf::Error>&)> handler) {
    pf::Ref<RadioAddStationRequest> self(this);
    begin([self, handler] {
        pf::Ref<RadioStation> station;
        uint64_t version;
        {
            std::lock_guard lock(self->_mutex);
            station = self->_station;
            version = self->_version;
        }
        if (handler) handler(station, version, self->error());
    });
}

RadioRequest::Answer RadioAddStationRequest::execute(pf::RadioServiceStandIn& service) {
    pf::Value source;
    {
        // Copied, so the lock is not held while the service and the model work.
        std::lock_guard lock(_mutex);
        source = _source;
    }
    // The new station takes what the service knows of the one asked for, under an ID of its own.
    pf::Value fields;
    if (source.containsKey("station")) fields = source["station"];
    if (source.containsKey("dictionary")) {
        const std::string& hash = source["dictionary"]["station-hash"].stringValue();
        // A hash known to the service brings all the fields of that station. Without a hash, or
        // with an unknown one, a station is made that has only a name.
        fields = hash.empty() ? pf::Value() : service.stationWithHash(hash);
        if (!fields.isDictionary())
            fields = pf::Value::dictionary({{"name", source["dictionary"]["name"].stringValue("New Station")}});
    }
    // A track gives the station nothing but its name: title "A" by artist "B" gives "B" with
    // useArtist set and "A" without it.
    if (source.containsKey("track")) {
        const pf::Value& track = source["track"];
        fields = pf::Value::dictionary(
            {{"name", source["useArtist"].boolValue() ? track["artist"].stringValue() : track["title"].stringValue()}});
    }
    // No source yielded any fields, so nothing is added and neither the fixture nor the model is
    // touched.
    if (!fields.isDictionary()) return {kRadioRequestStatusFailed, 1};
    uint64_t id = 1;
    const pf::Value stations = stationsOf(service.fixture());
    // One more than the highest ID among the user's stations: 3, 8 and 5 give 9, and an empty list
    // gives 1. Once station 9 is deleted, the next one added gets 9 again.
    for (const auto& station : stations.arrayValue()) id = std::max(id, uint64_t(station["stationID"].intValue()) + 1);
    // Replaces the ID that came along with copied fields, so that the copy does not share it with
    // its source.
    fields.setObjectForKey(int64_t(id), "stationID");
    // A copied station keeps its hash; one without a hash gets one made from the ID, such as "h9".
    if (fields["stationHash"].stringValue().empty()) fields.setObjectForKey("h" + std::to_string(id), "stationHash");
    // A station copied from a featured one counts as the user's own.
    fields.setObjectForKey(false, "isFeatured");
    service.editFixture([&](pf::Value& fixture) {
        // The list is read inside the edit and not taken from the copy used for the ID, so the
        // append builds on the fixture being edited. A missing list starts out empty.
        pf::Value stations = fixture["stations"].isArray() ? fixture["stations"] : pf::Value::array();
        stations.append(fields);
        fixture.setObjectForKey(stations, "stations");
    });
    uint64_t version = followEdit(service);
    // Has to follow followEdit: the model learns of the new station there, and a lookup before it
    // would not find this ID.
    auto station = RadioModel::sharedModel()->stationWithID(id);
    std::lock_guard lock(_mutex);
    _station = station;
    _version = version;
    return {};
}

pf::Value RadioAddStationRequest::settings() const {
    std::lock_guard lock(_mutex);
    // Recorded as the factory stored it, without passing through settingsWith, so null values are
    // not taken out.
    return _source;
}

namespace {

// Edits the fixture's entry of a station the service knows; false when it knows none.
bool editStation(pf::RadioServiceStandIn& service, uint64_t stationID, const std::function<void(pf::Value&)>& edit) {
    // Set from inside the edit, which therefore has to have run by the time editFixture returns.
    bool found = false;
    service.editFixture([&](pf::Value& fixture) {
        pf::Value stations = pf::Value::array();
        for (pf::Value station : fixture["stations"].arrayValue()) {
            if (uint64_t(station["stationID"].intValue()) == stationID) {
                found = true;
                edit(station);
            }
            // An edit deletes a station by setting it to null; it is then left out of the rebuilt
            // list, and the others keep their order.
            if (!station.isNull()) stations.append(station);
        }
        fixture.setObjectForKey(stations, "stations");
    });
    return found;
}

}  // namespace

void RadioDeleteStationRequest::setDisableArtworkLoading(bool) {}

void RadioDeleteStationRequest::startWithCompletionHandler(std::function<void()> handler) {
    // The handler takes no results, so the closure does not need the request; begin holds its own
    // reference while the start is under way.
    begin([handler] {
        if (handler) handler();
    });
}

RadioRequest::Answer RadioDeleteStationRequest::execute(pf::RadioServiceStandIn& service) {
    // The null test comes first, so a request without a station fails before the fixture is
    // touched. The edit sets the entry to null, which editStation takes as removal.
    if (!_station || !editStation(service, _station->stationID(), [](pf::Value& station) { station = pf::Value(); }))
        return {kRadioRequestStatusFailed, kUnknownStationError};
    // The version is not kept, as this handler has no argument for it.
    followEdit(service);
    return {};
}

pf::Value RadioDeleteStationRequest::settings() const {
    return settingsWith({{"stationID", int64_t(_station ? _station->stationID() : 0)}});
}

void RadioUpdateStationRequest::setDisableArtworkLoading(bool) {}
void RadioUpdateStationRequest::setName(std::string name) {
    std::lock_guard lock(_mutex);
    // The name is optional: once set, even an empty one is written to the station, while an unset
    // one leaves the station's name alone.
    _name = std::move(name);
}
void RadioUpdateStationRequest::setSongMixType(int64_t type) {
    std::lock_guard lock(_mutex);
    _mix = type;
}

void RadioUpdateStationRequest::startWithCompletionHandler(std::function<void(uint64_t, const pf::Ref<pf::Error>&)> handler) {
    pf::Ref<RadioUpdateStationRequest> self(this);
    begin([self, handler] {
        uint64_t version;
        {
            std::lock_guard lock(self->_mutex);
            version = self->_version;
        }
        if (handler) handler(version, self->error());
    });
}

RadioRequest::Answer RadioUpdateStationRequest::execute(pf::RadioServiceStandIn& service) {
    std::optional<std::string> name;
    std::optional<int64_t> mix;
    {
        std::lock_guard lock(_mutex);
        name = _name;
        mix = _mix;
    }
    bool known = _station && editStation(service, _station->stationID(), [&](pf::Value& station) {
        // Only the values that were set are written: a request with just a name changes that and
        // leaves songMixType as it was.
        if (name) station.setObjectForKey(*name, "name");
        if (mix) station.setObjectForKey(*mix, "songMixType");
    });
    if (!known) return {kRadioRequestStatusFailed, kUnknownStationError};
    // Reached only for a known station, so a failed update neither advances the version nor
    // announces anything.
    uint64_t version = followEdit(service);
    std::lock_guard lock(_mutex);
    _version = version;
    return {};
}

pf::Value RadioUpdateStationRequest::settings() const {
    std::lock_guard lock(_mutex);
    // Values not set become null here so that settingsWith drops them, and the journal shows what
    // the update meant to change.
    return settingsWith({{"stationID", int64_t(_station ? _station->stationID() : 0)},
                         {"name", _name ? pf::Value(*_name) : pf::Value()},
                         {"songMixType", _mix ? pf::Value(*_mix) : pf::Value()}});
}

void RadioUpdateSortOrderRequest::setDisableArtworkLoading(bool) {}

void RadioUpdateSortOrderRequest::startWithCompletionHandler(std::function<void(uint64_t, const pf::Ref<pf::Error>&)> handler) {
    pf::Ref<RadioUpdateSortOrderRequest> self(this);
    begin([self, handler] {
        uint64_t version;
        {
            std::lock_guard lock(self->_mutex);
            version = self->_version;
        }
        if (handler) handler(version, self->error());
    });
}

RadioRequest::Answer RadioUpdateSortOrderRequest::execute(pf::RadioServiceStandIn& service) {
    service.editFixture([&](pf::Value& fixture) {
        // A copy of the list is sorted and then written back as a whole.
        auto stations = fixture["stations"].arrayValue();
        auto rank = [&](const pf::Value& station) {
            auto found = std::find(_order.begin(), _order.end(), uint64_t(station["stationID"].intValue()));
            // Stations missing from _order get its length as their rank and so come after all the
            // listed ones. With the order 3, 1 and the stations 1, 2, 3, 4 the ranks are 1, 2, 0,
            // 2.
            return size_t(found - _order.begin());
        };
        // The sort has to be stable so that stations of equal rank, the unlisted ones, keep their
        // order: the example above gives 3, 1, 2, 4. IDs in _order that belong to no station have
        // no effect.
        std::stable_sort(stations.begin(), stations.end(), [&](const pf::Value& a, const pf::Value& b) { return rank(a) < rank(b); });
        fixture.setObjectForKey(pf::Value(stations), "stations");
    });
    uint64_t version = followEdit(service);
    std::lock_guard lock(_mutex);
    _version = version;
    return {};
}

pf::Value RadioUpdateSortOrderRequest::settings() const {
    pf::Value order = pf::Value::array();
    // _order is read without _mutex here and in execute, so it must not change once the request
    // has been started.
    for (uint64_t id : _order) order.append(int64_t(id));
    return settingsWith({{"stationSortOrdering", order}});
}

// MARK: likes, wish list, history, play events

void RadioLikeRequest::setLikeStatus(int8_t status) {
    std::lock_guard lock(_mutex);
    _status = status;
}
void RadioLikeRequest::setIsSeed(bool value) {
    std::lock_guard lock(_mutex);
    _seed = value;
}

void RadioLikeRequest::startWithLikeCompletionHandler(std::function<void(uint64_t, const pf::Ref<pf::Error>&)> handler) {
    pf::Ref<RadioLikeRequest> self(this);
    begin([self, handler] {
        uint64_t version;
        {
            std::lock_guard lock(self->_mutex);
            version = self->_version;
        }
        if (handler) handler(version, self->error());
    });
}

RadioRequest::Answer RadioLikeRequest::execute(pf::RadioServiceStandIn& service) {
    uint64_t stationID = _station ? _station->stationID() : 0;
    if (!serviceKnowsStation(service.fixture(), stationID)) return {kRadioRequestStatusFailed, kUnknownStationError};
    int8_t status;
    bool seed;
    {
        // Status and seed flag are read together, so the edit does not mix the values of two
        // setter calls.
        std::lock_guard lock(_mutex);
        status = _status;
        seed = _seed;
    }
    // 1 likes, -1 bans, 0 takes either back.
    service.editFixture([&](pf::Value& fixture) {
        // A fixture without likes, or a station without an entry, starts with an empty dictionary,
        // so the first like needs no preparation.
        pf::Value likes = fixture["likes"].isDictionary() ? fixture["likes"] : pf::Value::dictionary();
        pf::Value entry = likes[std::to_string(stationID)];
        if (!entry.isDictionary()) entry = pf::Value::dictionary();
        // The item is first taken out of both lists. It can thus be in one of them at most and
        // never twice: liking a banned item removes the ban, and liking it again replaces its
        // entry and moves it to the end.
        for (const char* list : {"likes", "bans"}) {
            pf::Value kept = pf::Value::array();
            for (const auto& item : entry[list].arrayValue())
                if (uint64_t(item["storeID"].intValue()) != _itemID) kept.append(item);
            entry.setObjectForKey(kept, list);
        }
        // With status 0 the removal above is the whole edit.
        if (status != 0) {
            pf::Value list = entry[status > 0 ? "likes" : "bans"];
            list.append(pf::Value::dictionary({{"storeID", int64_t(_itemID)}, {"type", _seedType}, {"isSeed", seed}}));
            entry.setObjectForKey(list, status > 0 ? "likes" : "bans");
        }
        likes.setObjectForKey(entry, std::to_string(stationID));
        fixture.setObjectForKey(likes, "likes");
    });
    // The station list has not changed, so there is no followEdit: the handler gets the model's
    // current version, not an advanced one.
    uint64_t version = RadioModel::sharedModel()->globalVersion();
    std::lock_guard lock(_mutex);
    _version = version;
    return {};
}

pf::Value RadioLikeRequest::settings() const {
    std::lock_guard lock(_mutex);
    return settingsWith({{"itemID", int64_t(_itemID)},
                         {"seedType", _seedType},
                         {"stationID", int64_t(_station ? _station->stationID() : 0)},
                         {"likeStatus", int64_t(_status)},
                         {"isSeed", _seed}});
}

namespace {

// Hands the edit the current list, or an empty one if there is none, and stores whatever the edit
// leaves in it. The edit may change the list in place or assign a new one.
void editWishList(pf::RadioServiceStandIn& service, const std::function<void(pf::Value& list)>& edit) {
    service.editFixture([&](pf::Value& fixture) {
        pf::Value list = fixture["wishList"].isArray() ? fixture["wishList"] : pf::Value::array();
        edit(list);
        fixture.setObjectForKey(list, "wishList");
    });
}

// Builds a new list without any entry of that store ID, duplicates included; an ID that is not in
// the list changes nothing.
pf::Value withoutTrack(const pf::Value& list, uint64_t storeID) {
    pf::Value kept = pf::Value::array();
    for (const auto& track : list.arrayValue())
        if (uint64_t(track["storeID"].intValue()) != storeID) kept.append(track);
    return kept;
}

}  // namespace

void RadioAddToWishListRequest::setAction(int64_t action) {
    std::lock_guard lock(_mutex);
    _action = action;
}

void RadioAddToWishListRequest::startWithCompletionHandler(std::function<void(const pf::Ref<pf::Error>&)> handler) {
    pf::Ref<RadioAddToWishListRequest> self(this);
    begin([self, handler] {
        if (handler) handler(self->error());
    });
}

RadioRequest::Answer RadioAddToWishListRequest::execute(pf::RadioServiceStandIn& service) {
    int64_t action;
    {
        std::lock_guard lock(_mutex);
        action = _action;
    }
    editWishList(service, [&](pf::Value& list) {
        // Removing comes first for both actions, so adding a track that is already listed makes no
        // duplicate but moves it to the end: 7, 8 becomes 8, 7 when 7 is added.
        list = withoutTrack(list, _storeID);
        // Action 0 adds; any other value ends with the removal.
        if (action == 0)
            list.append(pf::Value::dictionary({{"storeID", int64_t(_storeID)}, {"inWishList", true}}));
    });
    return {};
}

pf::Value RadioAddToWishListRequest::settings() const {
    std::lock_guard lock(_mutex);
    // The station's ID and hash are recorded here, while execute uses neither: the wish list is
    // not divided by station.
    return settingsWith({{"trackStoreID", int64_t(_storeID)}, {"stationID", int64_t(_stationID)}, {"stationHash", _hash}, {"action", _action}});
}

void RadioRemoveAllFromWishListRequest::startWithCompletionHandler(std::function<void(const pf::Ref<pf::Error>&)> handler) {
    pf::Ref<RadioRemoveAllFromWishListRequest> self(this);
    begin([self, handler] {
        if (handler) handler(self->error());
    });
}

RadioRequest::Answer RadioRemoveAllFromWishListRequest::execute(pf::RadioServiceStandIn& service) {
    editWishList(service, [&](pf::Value& list) {
        // All the tracks go in a single edit of the fixture. Each one is dereferenced, so _tracks
        // must not hold a null reference; the same holds for settings().
        for (const auto& track : _tracks) list = withoutTrack(list, track->storeID());
    });
    return {};
}

pf::Value RadioRemoveAllFromWishListRequest::settings() const {
    pf::Value ids = pf::Value::array();
    for (const auto& track : _tracks) ids.append(int64_t(track->storeID()));
    return settingsWith({{"tracks", ids}});
}

void RadioClearPlayHistoryRequest::startWithCompletionHandler(std::function<void(const pf::Ref<pf::Error>&)> handler) {
    pf::Ref<RadioClearPlayHistoryRequest> self(this);
    begin([self, handler] {
        if (handler) handler(self->error());
    });
}

RadioRequest::Answer RadioClearPlayHistoryRequest::execute(pf::RadioServiceStandIn& service) {
    // The whole history goes, for all stations; an empty list stays behind, and a later history
    // request completes with no categories.
    service.editFixture([](pf::Value& fixture) { fixture.setObjectForKey(pf::Value::array(), "history"); });
    return {};
}

void RadioPlayEventsRequest::startWithCompletionHandler(std::function<void(const pf::Ref<pf::Error>&)> handler) {
    pf::Ref<RadioPlayEventsRequest> self(this);
    begin([self, handler] {
        if (handler) handler(self->error());
    });
}

// Without a collection the record is an empty dictionary.
pf::Value RadioPlayEventsRequest::settings() const { return settingsWith({{"playEvents", collectionValue(_events)}}); }

// MARK: metadata, terms, opt-in

void RadioFetchMetadataRequest::setItemIDs(std::vector<uint64_t> identifiers) {
    std::lock_guard lock(_mutex);
    _ids = std::move(identifiers);
}

void RadioFetchMetadataRequest::setTimedMetadata(pf::Value metadata) {
    std::lock_guard lock(_mutex);
    _timed = std::move(metadata);
}

void RadioFetchMetadataRequest::startWithCompletionHandler(std::function<void(const Items&, const pf::Ref<pf::Error>&)> handler) {
    pf::Ref<RadioFetchMetadataRequest> self(this);
    begin([self, handler] {
        Items items;
        {
            std::lock_guard lock(self->_mutex);
            items = self->_items;
        }
        if (handler) handler(items, self->error());
    });
}

RadioRequest::Answer RadioFetchMetadataRequest::execute(pf::RadioServiceStandIn& service) {
    std::vector<uint64_t> ids;
    bool timed;
    {
        std::lock_guard lock(_mutex);
        ids = _ids;
        // Only the presence of timed metadata matters to execute; its content goes to the journal
        // through settings().
        timed = !_timed.isNull();
    }
    Items items;
    pf::Value byItem = service.fixture()["metadata"]["byItem"];
    // Items come in the order of the IDs, and unknown IDs are skipped without an error: for 4, 9
    // and 6 with 9 unknown the handler gets two items. Callers cannot match items to IDs by index.
    for (uint64_t id : ids)
        if (byItem[std::to_string(id)].isDictionary()) items.push_back(pf::make<QVLookupItem>(byItem[std::to_string(id)]));
    // A timed lookup is taken from the service only if the request carries timed metadata, so
    // plain ID requests do not use one up. Its item comes after those found by ID.
    if (timed)
        if (pf::Value lookup = service.nextTimedLookup(); lookup.isDictionary()) items.push_back(pf::make<QVLookupItem>(lookup));
    std::lock_guard lock(_mutex);
    _items = std::move(items);
    return {};
}

pf::Value RadioFetchMetadataRequest::settings() const {
    std::lock_guard lock(_mutex);
    pf::Value ids = pf::Value::array();
    for (uint64_t id : _ids) ids.append(int64_t(id));
    // Raw bytes are written as hex; metadata of another kind is recorded as it is, and null is
    // dropped.
    return settingsWith({{"itemIDs", ids}, {"timedMetadata", _timed.isData() ? pf::Value(pf::hexString(_timed.dataValue())) : _timed}});
}

void RadioTermsCheckRequest::setAcceptedTermsVersion(uint64_t version) {
    std::lock_guard lock(_mutex);
    // Makes the next start accept the terms as well as check them, provided the version is the one
    // the service has.
    _accept = version;
}

// The handler gets no error argument; a failure shows in the request's status() and errorCode().
void RadioTermsCheckRequest::startWithCompletionHandler(std::function<void(uint64_t, bool, const std::string&)> handler) {
    pf::Ref<RadioTermsCheckRequest> self(this);
    begin([self, handler] {
        uint64_t version;
        bool accepted;
        std::string text;
        {
            std::lock_guard lock(self->_mutex);
            version = self->_version;
            accepted = self->_accepted;
            text = self->_text;
        }
        if (handler) handler(version, accepted, text);
    });
}

RadioRequest::Answer RadioTermsCheckRequest::execute(pf::RadioServiceStandIn& service) {
    std::optional<uint64_t> accept;
    {
        std::lock_guard lock(_mutex);
        accept = _accept;
    }
    pf::Value terms = service.fixture()["terms"];
    uint64_t version = uint64_t(terms["version"].intValue());
    // Acceptance counts only for the current version: with terms at version 3, accepting 2 leaves
    // them as they are, and the handler still learns that the version is 3.
    if (accept && *accept == version)
        service.editFixture([](pf::Value& fixture) {
            // The dictionary is changed and put back as a whole, so the version and the text stay
            // as they were.
            pf::Value current = fixture["terms"];
            current.setObjectForKey(true, "accepted");
            fixture.setObjectForKey(current, "terms");
        });
    // Read again so that an acceptance made just above shows in this answer.
    terms = service.fixture()["terms"];
    std::lock_guard lock(_mutex);
    _version = version;
    // With no terms there is nothing to accept, so this reports true. It agrees with
    // RadioGetTracksRequest, which also lets a fixture without terms through.
    _accepted = terms.isDictionary() ? terms["accepted"].boolValue() : true;
    _text = terms["text"].stringValue();
    return {};
}

pf::Value RadioTermsCheckRequest::settings() const {
    std::lock_guard lock(_mutex);
    // An unset version is left out of the record, which tells a mere check from an acceptance.
    return settingsWith({{"acceptedTermsVersion", _accept ? pf::Value(int64_t(*_accept)) : pf::Value()}});
}

void RadioOptInRequest::startWithCompletionHandler(std::function<void(bool, const pf::Ref<pf::Error>&)> handler) {
    pf::Ref<RadioOptInRequest> self(this);
    begin([self, handler] {
        // The flag passed to the handler is the request's own success: true exactly when there is
        // no error. The error is fetched once so that the two arguments cannot disagree.
        auto error = self->error();
        if (handler) handler(!error, error);
    });
}
