/*
 * Gives each operation on the radio service a request class of its own, built on RadioRequest. A
 * caller constructs a request with what it acts on, applies the setters, and then starts it with a
 * handler whose signature fits the result. The work sits in the protected execute, which gets the
 * service, while settings describes the request. Result fields such as _tracks or _version live in
 * the request object and carry the outcome from the run to the completion. The playback context
 * and the tracks response are plain data holders that go with the tracks request.
 */
#pragma once

#include "platform/base/Date.h"
#include "platform/radio/RadioRecords.h"
#include "platform/radio/RadioRequest.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Declared by name only, since this header just refers to it; code that reads an item needs the
// full definition.
class QVLookupItem;

// The requests of the radio framework. Each keeps its settings, answers from the radio service
// and hands its results to its completion (see RadioRequest for when and where that runs).

using RadioTracks = std::vector<pf::Ref<RadioTrack>>;
using RadioStations = std::vector<pf::Ref<RadioStation>>;

// Synchronises the model with the service: the completion gets the new global version, whether
// the model changed, and an error.
class RadioSyncRequest : public RadioRequest {
public:
    using Handler = std::function<void(uint64_t globalVersion, bool changed, const pf::Ref<pf::Error>& error)>;
    void setIncludeCleanTracksOnly(bool value);
    void setDisableArtworkLoading(bool value);
    // Declared virtual in a class that is not final, so a subclass can step in at the start and
    // wrap or replace the handler.
    virtual void startWithCompletionHandler(Handler handler);
    std::string requestClass() const override { return "RadioSyncRequest"; }

protected:
    // Not const, because a run has to be able to leave its results in the fields below for the
    // completion.
    Answer execute(pf::RadioServiceStandIn& service) override;
    pf::Value settings() const override;

private:
    bool _cleanOnly = false;
    bool _noArtwork = false;
    // The version and the changed flag are results rather than settings: neither has a setter, and
    // both match handler arguments. Until a run fills them they stand at 0 and false.
    uint64_t _version = 0;
    bool _changed = false;
};

// What a station's queue held when a tracks request was made.
class RadioPlaybackContext final : public pf::Object {
public:
    // Takes the vector by value and moves it in, so the context has a list of its own: entries
    // later added to or removed from the caller's queue do not show up here. The descriptors
    // themselves are held through pf::Ref, not by value.
    explicit RadioPlaybackContext(std::vector<pf::Ref<RadioTrackPlaybackDescriptor>> queue) : _queue(std::move(queue)) {}
    // Returns a reference into the context, valid only while the context lives; copy the vector to
    // use it for longer.
    const std::vector<pf::Ref<RadioTrackPlaybackDescriptor>>& trackPlaybackDescriptorQueue() const { return _queue; }

private:
    std::vector<pf::Ref<RadioTrackPlaybackDescriptor>> _queue;
};

// What a tracks request brought back, bundled so that the handler takes a single argument. No
// method changes it after construction, so it can be kept and read later.
class RadioGetTracksResponse final : public pf::Object {
public:
    RadioGetTracksResponse(pf::Ref<RadioStation> station, RadioTracks tracks, pf::Value dialog, bool incrementSkip,
                           pf::Date skipDate)
        : _station(std::move(station)), _tracks(std::move(tracks)), _dialog(std::move(dialog)),
          _incrementSkip(incrementSkip), _skipDate(skipDate) {}
    // Returns the list by value, so the caller may reorder or trim it without changing the
    // response.
    RadioTracks tracksForStation(const RadioStation& station) const;
    const pf::Value& dialogDictionary() const { return _dialog; }
    // The flag and the skip date are handed on as given. Nothing in this class counts skips, so
    // that is left to the receiver.
    bool shouldIncrementSkipCount() const { return _incrementSkip; }
    pf::Date skipDate() const { return _skipDate; }

private:
    // Members are initialised in the order of declaration, which the constructor's initialiser
    // list follows; keep the two in step when adding a field.
    pf::Ref<RadioStation> _station;
    RadioTracks _tracks;
    pf::Value _dialog;
    bool _incrementSkip;
    pf::Date _skipDate;
};

// Asks for tracks of one station. The station and the global version are fixed by the constructor,
// as neither has a setter; the other inputs start from defaults. Its handler gets a response
// object and no separate error, unlike the likes and history requests.
class RadioGetTracksRequest final : public RadioRequest {
public:
    RadioGetTracksRequest(pf::Ref<RadioStation> station, uint64_t globalVersion);
    void setNumberOfTracks(int64_t count);
    void setHeartbeatTokenData(const pf::Bytes& token);
    void setPlayEventCollection(pf::Ref<RadioPlayEventCollection> events);
    void setIncludeCleanTracksOnly(bool value);
    void setShouldIncludeAsset(bool value);
    void setReasonType(int64_t reason);
    void setAdditionalRequestParameters(pf::Value parameters);
    // Has no setter beside it, so callers can read what the queue held but cannot substitute a
    // context of their own.
    pf::Ref<RadioPlaybackContext> playbackContext() const { return _context; }
    void startWithCompletionHandler(std::function<void(const pf::Ref<RadioGetTracksResponse>& response)> handler);
    std::string requestClass() const override { return "RadioGetTracksRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override;
    pf::Value settings() const override;
    // Gets the outcome as a generic value and, being non-const like execute, can write to the
    // result fields. None of the other requests here overrides this hook.
    void applyScriptedExtras(const pf::Value& outcome) override;

private:
    pf::Ref<RadioStation> _station;
    uint64_t _globalVersion;
    pf::Ref<RadioPlaybackContext> _context;
    // A request whose count is never set asks for one track.
    int64_t _count = 1;
    pf::Bytes _token;
    pf::Ref<RadioPlayEventCollection> _events;
    bool _cleanOnly = false;
    bool _includeAsset = false;
    int64_t _reason = 0;
    pf::Value _parameters;
    // From here down are results: the four values that, together with the station, make up the
    // arguments of RadioGetTracksResponse. A new item in the response needs a field here and a
    // constructor argument there.
    RadioTracks _tracks;
    pf::Value _dialog;
    bool _incrementSkip = false;
    pf::Date _skipDate;
};

// Fetches the likes and the bans of one station in a single run, so both lists reach the handler
// together, next to an error.
class RadioGetLikesRequest final : public RadioRequest {
public:
    explicit RadioGetLikesRequest(pf::Ref<RadioStation> station) : _station(std::move(station)) {}
    using Items = std::vector<pf::Ref<RadioLikeBanItem>>;
    void setShouldProcessItems(bool value);
    void startWithLikeBanCompletionHandler(std::function<void(const Items& likes, const Items& bans, const pf::Ref<pf::Error>&)> handler);
    std::string requestClass() const override { return "RadioGetLikesRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override;
    pf::Value settings() const override;

private:
    pf::Ref<RadioStation> _station;
    bool _process = false;
    // Both lists have the same type, so only the argument order, likes first and then bans, tells
    // them apart in the handler; a swap would still compile.
    Items _likes, _bans;
};

// Fetches the play history as categories. Unlike the likes request it takes no station in its
// constructor: a station can be given by ID and hash through the setters, and these start out as 0
// and an empty string.
class RadioGetHistoryRequest final : public RadioRequest {
public:
    using Categories = std::vector<pf::Ref<RadioHistoryCategory>>;
    void setIncludesAds(bool value);
    void setPlayEventCollection(pf::Ref<RadioPlayEventCollection> events);
    void setShouldProcessCategories(bool value);
    void setStationHash(std::string hash);
    void setStationID(uint64_t stationID);
    void setFetchForAccount(bool value);
    void setAggregateSessions(bool value);
    void startWithHistoryCompletionHandler(std::function<void(const Categories&, const pf::Ref<pf::Error>&)> handler);
    std::string requestClass() const override { return "RadioGetHistoryRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override;
    pf::Value settings() const override;

private:
    // Ads are the one switch that starts out on, so a caller who does not want them has to call
    // setIncludesAds(false). The other three have to be asked for.
    bool _ads = true, _process = false, _account = false, _aggregate = false;
    pf::Ref<RadioPlayEventCollection> _events;
    std::string _hash;
    uint64_t _stationID = 0;
    Categories _categories;
};

// The wish list and the featured stations.
class RadioGetWishListRequest final : public RadioRequest {
public:
    void startWithCompletionHandler(std::function<void(const RadioTracks&, const pf::Ref<pf::Error>&)> handler);
    std::string requestClass() const override { return "RadioGetWishListRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override;
    // Nothing can be configured on this request, so there is nothing to add to the dictionary.
    pf::Value settings() const override { return pf::Value::dictionary(); }

private:
    RadioTracks _tracks;
};

class RadioGetFeaturedStationsRequest final : public RadioRequest {
public:
    void setDisableArtworkLoading(bool value);
    void setDisableCachedResponses(bool value);
    void startWithCompletionHandler(std::function<void(const RadioStations&, const pf::Ref<pf::Error>&)> handler);
    std::string requestClass() const override { return "RadioGetFeaturedStationsRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override;
    pf::Value settings() const override;

private:
    // Both switches are phrased as negatives, so the default false means that artwork and cached
    // responses are allowed.
    bool _noArtwork = false, _noCache = false;
    RadioStations _stations;
};

// Searches by a term that is fixed at construction. With no setter called it asks for 25 results
// from offset 0, in every category and without excluding featured stations.
class RadioSearchRequest final : public RadioRequest {
public:
    explicit RadioSearchRequest(std::string term) : _term(std::move(term)) {}
    const std::string& searchTerm() const { return _term; }
    void setSearchResultsOffset(int64_t offset);
    // 0: every category.
    void setSearchCategory(int64_t category);
    int64_t numberOfSearchResults() const;
    void setNumberOfSearchResults(int64_t count);
    bool excludeFeaturedStations() const;
    void setExcludeFeaturedStations(bool value);
    // The sections: {"name", "type", "has-more-results", "station-results-list"}.
    void startWithSearchCompletionHandler(std::function<void(const pf::Value& sections, const pf::Ref<pf::Error>&)> handler);
    pf::Value unparsedResponseDictionary() const;
    std::string requestClass() const override { return "RadioSearchRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override;
    pf::Value settings() const override;

private:
    std::string _term;
    int64_t _offset = 0, _category = 0, _count = 25;
    bool _excludeFeatured = false;
    // Neither the sections nor the unparsed reply has a setter; they are default values until a
    // run fills them. The handler gets the sections, while the unparsed reply has a method of its
    // own.
    pf::Value _sections;
    pf::Value _unparsed;
};

// A node of the genre tree and its children; the reply dictionary as the service gives it.
class RadioGetGenreTreeNodesRequest : public RadioRequest {
public:
    explicit RadioGetGenreTreeNodesRequest(uint64_t parentNodeID) : _parent(parentNodeID) {}
    // Not virtual, so RadioGenresRequest shares it unchanged. The handler gets the reply alone,
    // without an error argument.
    void startWithCompletionHandler(std::function<void(const pf::Value& reply)> handler);
    std::string requestClass() const override { return "RadioGetGenreTreeNodesRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override;
    pf::Value settings() const override;

private:
    uint64_t _parent;
    pf::Value _reply;
};

// The same request under another name: constructor, start method, execute and settings are all
// inherited, and just the result of requestClass differs. A change to the parent's execute
// therefore changes this request too.
class RadioGenresRequest final : public RadioGetGenreTreeNodesRequest {
public:
    using RadioGetGenreTreeNodesRequest::RadioGetGenreTreeNodesRequest;
    std::string requestClass() const override { return "RadioGenresRequest"; }
};

// Station edits: each changes the service's state and the model, and advances the global version.
class RadioAddStationRequest final : public RadioRequest {
public:
    // The three factories choose what the new station is made from, each matching one of the
    // shapes noted at _source. The source has no setter, so it stays as chosen here.
    static pf::Ref<RadioAddStationRequest> initWithStationDictionary(pf::Value dictionary);
    static pf::Ref<RadioAddStationRequest> initWithStation(pf::Ref<RadioStation> station);
    // The flag only has meaning together with a track, which is why the two share one source
    // dictionary.
    static pf::Ref<RadioAddStationRequest> initWithLibraryTrackDictionaryUseArtist(pf::Value track, bool useArtist);
    void setIncludeCleanTracksOnly(bool value);
    void setDisableArtworkLoading(bool value);
    void startWithAddStationCompletionHandler(
        std::function<void(const pf::Ref<RadioStation>&, uint64_t globalVersion, const pf::Ref<pf::Error>&)> handler);
    std::string requestClass() const override { return "RadioAddStationRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override;
    pf::Value settings() const override;

private:
    // The keys present tell the cases apart, so a further kind of source needs a key of its own
    // and a matching branch wherever this is read.
    pf::Value _source;  // {"dictionary"} or {"station"} or {"track", "useArtist"}
    pf::Ref<RadioStation> _station;
    uint64_t _version = 0;
};

// Deletes one station. The handler takes no arguments, so neither the new global version nor an
// error reaches the caller through it; a caller that needs the version can get it from a sync.
class RadioDeleteStationRequest final : public RadioRequest {
public:
    explicit RadioDeleteStationRequest(pf::Ref<RadioStation> station) : _station(std::move(station)) {}
    void setDisableArtworkLoading(bool value);
    void startWithCompletionHandler(std::function<void()> handler);
    std::string requestClass() const override { return "RadioDeleteStationRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override;
    pf::Value settings() const override;

private:
    pf::Ref<RadioStation> _station;
};

// Changes the name of a station, its mix type, or both in one run, and reports the resulting
// global version with an error.
class RadioUpdateStationRequest final : public RadioRequest {
public:
    explicit RadioUpdateStationRequest(pf::Ref<RadioStation> station) : _station(std::move(station)) {}
    void setDisableArtworkLoading(bool value);
    void setName(std::string name);
    void setSongMixType(int64_t type);
    void startWithCompletionHandler(std::function<void(uint64_t globalVersion, const pf::Ref<pf::Error>&)> handler);
    std::string requestClass() const override { return "RadioUpdateStationRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override;
    pf::Value settings() const override;

private:
    pf::Ref<RadioStation> _station;
    // Optional, so that "never set" differs from a set value: an empty name or a mix type of 0 can
    // still be asked for, and a rename alone leaves _mix without a value rather than at 0.
    std::optional<std::string> _name;
    std::optional<int64_t> _mix;
    uint64_t _version = 0;
};

// The position in the vector is the order asked for: {7, 3, 5} puts station 7 first, then 3, then
// 5. The constructor stores the list as given, duplicates included.
class RadioUpdateSortOrderRequest final : public RadioRequest {
public:
    explicit RadioUpdateSortOrderRequest(std::vector<uint64_t> stationIDs) : _order(std::move(stationIDs)) {}
    void setDisableArtworkLoading(bool value);
    void startWithCompletionHandler(std::function<void(uint64_t globalVersion, const pf::Ref<pf::Error>&)> handler);
    std::string requestClass() const override { return "RadioUpdateSortOrderRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override;
    pf::Value settings() const override;

private:
    std::vector<uint64_t> _order;
    uint64_t _version = 0;
};

class RadioLikeRequest final : public RadioRequest {
public:
    // The item ID and the seed type are both integers and convert into each other silently, so
    // swapped arguments still compile; keep to the order item, type, station.
    RadioLikeRequest(uint64_t itemID, int64_t seedType, pf::Ref<RadioStation> station)
        : _itemID(itemID), _seedType(seedType), _station(std::move(station)) {}
    // An int8_t holds -128 to 127, and a wider integer is narrowed silently on the way in, so
    // status values have to stay within that range.
    void setLikeStatus(int8_t status);
    void setIsSeed(bool value);
    // The station's likes version after the change, and an error.
    void startWithLikeCompletionHandler(std::function<void(uint64_t globalVersion, const pf::Ref<pf::Error>&)> handler);
    std::string requestClass() const override { return "RadioLikeRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override;
    pf::Value settings() const override;

private:
    uint64_t _itemID;
    int64_t _seedType;
    pf::Ref<RadioStation> _station;
    int8_t _status = 0;
    bool _seed = false;
    // The likes version of the station, not the global version that the update and sort order
    // requests keep under the same field name; the two must not be compared.
    uint64_t _version = 0;
};

// Names the station by ID and hash instead of a RadioStation object, so a caller can make this
// request without having one at hand.
class RadioAddToWishListRequest final : public RadioRequest {
public:
    // The track ID and the station ID have the same type and stand side by side, so the compiler
    // cannot catch a swap.
    RadioAddToWishListRequest(uint64_t trackStoreID, uint64_t stationID, std::string stationHash)
        : _storeID(trackStoreID), _stationID(stationID), _hash(std::move(stationHash)) {}
    // 0 adds, 1 removes.
    void setAction(int64_t action);
    void startWithCompletionHandler(std::function<void(const pf::Ref<pf::Error>&)> handler);
    std::string requestClass() const override { return "RadioAddToWishListRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override;
    pf::Value settings() const override;

private:
    uint64_t _storeID, _stationID;
    std::string _hash;
    // A request started without a call to setAction adds the track.
    int64_t _action = 0;
};

// Works on the tracks given at construction, which have no setter. It has no result fields, and
// its handler gets just an error.
class RadioRemoveAllFromWishListRequest final : public RadioRequest {
public:
    explicit RadioRemoveAllFromWishListRequest(RadioTracks tracks) : _tracks(std::move(tracks)) {}
    // The handler may be left out. Calling an empty std::function throws std::bad_function_call,
    // so the completion has to be tested before it is called.
    void startWithCompletionHandler(std::function<void(const pf::Ref<pf::Error>&)> handler = nullptr);
    std::string requestClass() const override { return "RadioRemoveAllFromWishListRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override;
    pf::Value settings() const override;

private:
    RadioTracks _tracks;
};

// Has no fields and no setters, so a clear cannot be narrowed to one station or account.
class RadioClearPlayHistoryRequest final : public RadioRequest {
public:
    void startWithCompletionHandler(std::function<void(const pf::Ref<pf::Error>&)> handler);
    std::string requestClass() const override { return "RadioClearPlayHistoryRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override;
    pf::Value settings() const override { return pf::Value::dictionary(); }
};

class RadioPlayEventsRequest final : public RadioRequest {
public:
    explicit RadioPlayEventsRequest(pf::Ref<RadioPlayEventCollection> events) : _events(std::move(events)) {}
    void startWithCompletionHandler(std::function<void(const pf::Ref<pf::Error>&)> handler);
    std::string requestClass() const override { return "RadioPlayEventsRequest"; }

protected:
    // Returns a default Answer without using the service or the events.
    Answer execute(pf::RadioServiceStandIn& service) override { return {}; }
    pf::Value settings() const override;

private:
    pf::Ref<RadioPlayEventCollection> _events;
};

// Store records of what a stream plays: by item identifiers, or by the stream's timed metadata.
class RadioFetchMetadataRequest final : public RadioRequest {
public:
    using Items = std::vector<pf::Ref<QVLookupItem>>;
    // Identifiers and timed metadata are separate inputs in separate fields: the first suits a
    // caller that knows the items, the second one that has only what came with the stream.
    void setItemIDs(std::vector<uint64_t> identifiers);
    void setTimedMetadata(pf::Value metadata);
    void startWithCompletionHandler(std::function<void(const Items&, const pf::Ref<pf::Error>&)> handler);
    std::string requestClass() const override { return "RadioFetchMetadataRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override;
    pf::Value settings() const override;

private:
    std::vector<uint64_t> _ids;
    pf::Value _timed;
    Items _items;
};

// The radio's terms: the version, whether it is accepted, and the text; accepting a version
// unlocks the tracks.
class RadioTermsCheckRequest final : public RadioRequest {
public:
    void setAcceptedTermsVersion(uint64_t version);
    // The handler has no error argument. The text arrives by reference, so copy it to keep it
    // after the call.
    void startWithCompletionHandler(std::function<void(uint64_t version, bool accepted, const std::string& text)> handler);
    std::string requestClass() const override { return "RadioTermsCheckRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override;
    pf::Value settings() const override;

private:
    // Empty until a version is accepted, so a plain check can be told from accepting version 0.
    std::optional<uint64_t> _accept;
    uint64_t _version = 0;
    bool _accepted = false;
    std::string _text;
};

// Holds no state of its own, and its execute returns a default Answer without using the service,
// so the success flag and the error for the handler do not come from fields of this class.
class RadioOptInRequest final : public RadioRequest {
public:
    void startWithCompletionHandler(std::function<void(bool success, const pf::Ref<pf::Error>&)> handler);
    std::string requestClass() const override { return "RadioOptInRequest"; }

protected:
    Answer execute(pf::RadioServiceStandIn& service) override { return {}; }
    pf::Value settings() const override { return pf::Value::dictionary(); }
};
