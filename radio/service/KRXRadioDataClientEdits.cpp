// Station edits: adding, deleting, clearing the history, emptying the wish list, the station
// order, likes, the wish list and a station's name and mix.
#include "radio/service/KRXRadioDataClient.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/radio/RadioRecords.h"
#include "platform/radio/RadioRequests.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "radio/service/KRXRadioItem.h"
#include "radio/service/KRXRadioPlayEvent.h"
#include "radio/service/KRXRadioStation.h"
#include "radio/service/KRXRadioUtilites.h"
#include "radio/service/KRXStoreGenreRadioStation.h"
#include "radio/service/KRXStoreRadioStation.h"

#include <utility>

namespace {

constexpr const char* kLog = kKRXRadioLogComponent;
// The add station handler tests for this code last, so the error it brings replaces the artist,
// song or general one chosen before it.
constexpr int64_t kFreeloaderErrorCode = 123;

// The last value of the query's filters on the property; null when none.
pf::Value lastFilterValue(const KRXDataQuery& query, const char* property) {
    pf::Value value;
    // The loop has no break, so a later filter on the same property replaces an earlier one: with
    // name filters "A" and then "B" the result is "B".
    for (const auto& filter : query.dataQueryFilters())
        if (filter->isQueryFilter() && filter->property() == property) value = filter->value();
    return value;
}

// Any text other than the two named mixes, an empty one included, gives 3. The caller therefore
// checks for a null mix first and leaves the mix out of the request.
int64_t songMixCode(const std::string& mix) {
    if (mix == kKRXDataPropertyStationMixTypeVariety) return 1;
    if (mix == kKRXDataPropertyStationMixTypeHits) return 2;
    return 3;
}

// Pairs of an item property and the key it is sent under. A property whose value can be copied
// unchanged needs only a row here; the duration and the cloud ID are handled in
// _trackDictFromDataItem because one is converted and the other depends on the item's client.
const std::vector<std::pair<const char*, const char*>>& trackDictionaryKeys() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const std::vector<std::pair<const char*, const char*>> keys = {
        {kKRXDataPropertyName, "item-name"},
        {kKRXDataPropertyArtistName, "artist-name"},
        {kKRXDataPropertyCollectionArtistName, "playlist-artist-name"},
        {kKRXDataPropertyCollectionName, "playlist-name"},
        {kKRXDataPropertyGenre, "genre-name"},
        {kKRXDataPropertyAlbumIsCompilation, "compilation"},
        {kKRXDataPropertyComposer, "composer-name"},
        {kKRXDataPropertyGaplessDurationCode, "gapless-duration"},
        {kKRXDataPropertyDateAdded, "added-date"},
        {kKRXDataPropertyDateReleased, "released-date"},
        {kKRXDataPropertyStoreItemID, "item-id"},
    };
    return keys;
}

}  // namespace

// Builds the dictionary that an add station request takes for a library track. A property without
// a value is left out rather than stored as null, so a reader of the result must expect any key to
// be missing.
pf::Value KRXRadioDataClient::_trackDictFromDataItem(const KRXDataObject& item) {
    pf::Value track = pf::Value::dictionary();
    for (const auto& [property, key] : trackDictionaryKeys()) {
        pf::Value value = item.valueForProperty(property);
        if (!value.isNull()) track.setObjectForKey(value, key);
    }
    pf::Value duration = item.valueForProperty(kKRXDataPropertyDuration);
    // The value is multiplied by 1000 and cut to a whole number: 215.5 is stored as 215500. The
    // cast drops any fraction that is left, it does not round.
    if (!duration.isNull()) track.setObjectForKey(int64_t(uint32_t(duration.doubleValue() * 1000)), "duration");
    // The cloud ID is added only for an item whose own data client is of the cloud music type. An
    // item with no client, or with another type of client, goes without it.
    if (auto client = item.dataClient(); client && client->clientType() == kKRXDataClientTypeCloudMusic) {
        pf::Value cloud = item.valueForProperty(kKRXDataPropertyFennickID);
        if (!cloud.isNull()) track.setObjectForKey(cloud, "cloud-id");
    }
    return track;
}

// The type of the filter data value decides how the request is built. The answer is handled on the
// main thread, where the new station is wrapped and put in the query's results. A station made
// from a library item needs a second request for its first track before the query is completed;
// the other sources complete at once.
void KRXRadioDataClient::handleAddStationQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                                               const Handler& handler) {
    pf::Value source = lastFilterValue(*query, kKRXDataPropertyQueryFilterData);
    // Used twice: it goes into the request for a library item, and it picks the error reported
    // when adding fails.
    bool useArtist = lastFilterValue(*query, kKRXDataPropertyArtistName).boolValue();
    if (source.isNull()) {
        _KRXLog(5, kLog, "Radio client failed to execute add station since there is no valid station to add.");
        _completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFailed, queue, handler);
        return;
    }
    pf::Ref<RadioAddStationRequest> request;
    // The hash of the station the query was given, kept to compare with the playing station after
    // the add. It stays null for a URL, a dictionary or a library item, and those sources then
    // never replace the playing station.
    pf::Value rememberedHash;
    pf::Value trackDictionary;
    bool fromItem = false;
    pf::Ref<pf::Object> object = source.objectValue();
    // The branches are tried in order and the first match builds the request. A string counts only
    // if it parses as a URL, and it is then sent as a dictionary with the single key share-url.
    if (source.isString() && pf::URL::URLWithString(source.stringValue())) {
        request = RadioAddStationRequest::initWithStationDictionary(pf::Value::dictionary({{"share-url", source.stringValue()}}));
    } else if (source.isDictionary()) {
        request = RadioAddStationRequest::initWithStationDictionary(source);
    } else if (auto store = pf::dynamicCast<KRXStoreRadioStation>(object)) {
        rememberedHash = store->valueForProperty(kKRXDataPropertyStationHash);
        request = RadioAddStationRequest::initWithStationDictionary(store->radioStation());
    } else if (auto genre = pf::dynamicCast<KRXStoreGenreRadioStation>(object)) {
        rememberedHash = genre->valueForProperty(kKRXDataPropertyStationHash);
        // Without a dictionary no request is made, and the null check after the branches completes
        // the query as failed.
        if (genre->radioStation().isDictionary())
            request = RadioAddStationRequest::initWithStationDictionary(genre->radioStation());
        else
            _KRXLog(5, kLog, "Radio client failed to execute add station since the genre station didn't have a station dictionary.");
    } else if (auto mine = pf::dynamicCast<KRXRadioStation>(object)) {
        rememberedHash = mine->valueForProperty(kKRXDataPropertyStationHash);
        request = RadioAddStationRequest::initWithStation(mine->radioStation());
    } else if (auto item = pf::dynamicCast<KRXDataItem>(object)) {
        fromItem = true;
        trackDictionary = _trackDictFromDataItem(*item);
        request = RadioAddStationRequest::initWithLibraryTrackDictionaryUseArtist(trackDictionary, useArtist);
    }
    // Catches a value that matched no branch as well as a genre station without a dictionary. The
    // query fails here with no error set on it.
    if (!request) {
        _completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFailed, queue, handler);
        return;
    }
    // The setting is read once and captured, so the request for the first track uses the same
    // choice as the add request even if the setting changes in between.
    bool clean = !isExplicitContentAllowed();
    request->setIncludeCleanTracksOnly(clean);
    request->setDisableArtworkLoading(true);
    _KRXLog(5, kLog, "Radio client started executing to add station [%@].", trackDictionary.isNull() ? source : trackDictionary);
    // The callbacks capture this reference, which keeps the client alive until the answers have
    // been handled.
    pf::Ref<KRXRadioDataClient> self(this);
    request->startWithAddStationCompletionHandler([self, query, queue, handler, request, source, rememberedHash, fromItem,
                                                   useArtist, clean](const pf::Ref<RadioStation>& station, uint64_t version,
                                                                     const pf::Ref<pf::Error>& error) {
        // Read before the move to the main thread and copied into the block, which then needs only
        // the number.
        int64_t code = request->errorCode();
        KRXPerformBlockOnMainThread([=] {
            _KRXLog(5, kLog, "Radio client finished executing to add station with station [%@] error [%@].",
                    station ? station->name() : std::string(), error);
            if (error || !station) {
                // The general error is the starting point, and the artist choice goes before the
                // item choice. A library item added with useArtist set gets the artist error, not
                // the song error; if the code is 123 as well, the freeloader error replaces it.
                pf::Ref<pf::Error> failure = KRXRadioUtilites::addStationError();
                if (useArtist)
                    failure = KRXRadioUtilites::artistBasedStationCreationError();
                else if (fromItem)
                    failure = KRXRadioUtilites::songBasedStationCreationError();
                if (code == kFreeloaderErrorCode) failure = KRXRadioUtilites::freeloaderError();
                query->setError(failure);
                self->_completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFailed, queue, handler);
                return;
            }
            auto added = pf::make<KRXRadioStation>(pf::Ref<KRXDataClient>(self), station);
            // Fills the results, posts the notification and may swap the playing station, but does
            // not complete the query. Each caller completes it afterwards, so the results are in
            // place when the query's handler runs. Passing nullopt leaves out the items key, while
            // an empty list stores an empty array.
            auto finishWith = [self, query, added, source, rememberedHash](const std::optional<Items>& tracks) {
                pf::Value result = pf::Value::dictionary({{kKRXDataPropertyStation, pf::Value(added)}});
                if (tracks) {
                    pf::Value items = pf::Value::array();
                    for (const auto& item : *tracks) items.append(pf::Value(item));
                    result.setObjectForKey(items, kKRXDataPropertyDataItems);
                }
                // The results are an array with one dictionary, which holds the station and, for a
                // library item, its tracks.
                query->setResults(pf::Value::array({result}));
                // The user info carries the source value as the query gave it, not the station
                // that was just added. An observer that wants the new station has to take it from
                // the query's results.
                pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
                    KRXRadioWillAddStationNotification, self.get(), pf::Value::dictionary({{kKRXDataPropertyStation, source}}));
                pf::Ref<KRXDataCollection> playing = self->playbackStation();
                // The added station takes over playback only when the playing one is a preview
                // with the same hash as the source. Any other playing station is left alone.
                if (!rememberedHash.isNull() && playing && playing->valueForProperty(kKRXDataPropertyStationIsPreview).boolValue() &&
                    playing->valueForProperty(kKRXDataPropertyStationHash) == rememberedHash)
                    self->_setActivePlaybackStation(added);
            };
            // Only a library item goes on to fetch a track; the other sources are finished once
            // the station exists.
            if (!fromItem) {
                finishWith(std::nullopt);
                self->_completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFinished, queue, handler);
                return;
            }
            // Uses the version that came with the add answer, not one read from the model as the
            // station items query does.
            auto first = pf::make<RadioGetTracksRequest>(station, version);
            first->setNumberOfTracks(1);
            if (std::optional<pf::Bytes> token = self->_heartBeatTokenData()) first->setHeartbeatTokenData(*token);
            first->setIncludeCleanTracksOnly(clean);
            // The events taken here travel with this request, so they must be passed to
            // _settlePendingPlayEvents once its outcome is known, whatever that outcome is.
            PendingPlayEvents playEvents = self->_pendingPlayEventsByClearingQueue();
            first->setPlayEventCollection(playEvents.collection);
            first->setReasonType(1);
            first->startWithCompletionHandler([=](const pf::Ref<RadioGetTracksResponse>& response) {
                // Two separate questions: a completed request counts as delivered for the play
                // events even when it brings no response, but the query succeeds only with a
                // response.
                bool delivered = first->status() == kRadioRequestStatusCompleted;
                bool ok = delivered && response;
                KRXPerformBlockOnMainThread([=] {
                    // Done before the branch, so that the failed and the successful path both
                    // settle the events.
                    self->_settlePendingPlayEvents(playEvents, delivered);
                    if (!ok) {
                        // The station already exists at this point. The query therefore ends as
                        // failed with a playback error, yet its results still hold the station and
                        // the notification is still posted.
                        query->setError(KRXRadioUtilites::playbackErrorForStationWithName(station->name()));
                        finishWith(std::nullopt);
                        self->_completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFailed, queue, handler);
                        return;
                    }
                    // An empty track list is not a failure here: the query finishes with an empty
                    // items array beside the station.
                    finishWith(self->krxTracksForStationWithTracksForPreview(station, response->tracksForStation(*station), false));
                    self->_completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFinished, queue, handler);
                });
            });
        });
    });
}

// The edits below succeed only when the service says so; a failure carries the radio's
// service error.
void KRXRadioDataClient::_completeEditQuery(const QueryRef& query, bool succeeded, const Queue& queue, const Handler& handler) {
    // The error is set before the query is completed, so the handler can already read it. On
    // success the query's error is left untouched.
    if (!succeeded) query->setError(KRXRadioUtilites::serviceUnavailableError());
    _completeQueryWithStatusQueueCompletionHandler(query, succeeded ? kKRXDataQueryStatusFinished : kKRXDataQueryStatusFailed,
                                                   queue, handler);
}

// Serves three edits: deleting a station, clearing the history and emptying the wish list. The
// first filter on one of their properties decides which, and later filters are not read. Each
// request is judged by its status, and all three end in _completeEditQuery on the main thread.
void KRXRadioDataClient::handleDeleteQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                                           const Handler& handler) {
    pf::Ref<KRXRadioStation> station;
    bool clearHistory = false, emptyWishList = false;
    for (const auto& filter : query->dataQueryFilters()) {
        if (!filter->isQueryFilter()) continue;
        const std::string& property = filter->property();
        if (property == kKRXDataPropertyQueryFilterData) {
            // A value that is not a KRXRadioStation leaves this null, and the query then falls
            // through to the failure at the end.
            station = filter->value().objectValueAs<KRXRadioStation>();
            break;
        }
        if (property == kKRXDataPropertyHistory) {
            // Both parts are needed: a true value with an operator other than equal does not ask
            // for clearing. The wish list filter follows the same rule.
            clearHistory = filter->value().boolValue() && filter->op() == kKRXDataQueryFilterOpEqual;
            break;
        }
        if (property == kKRXDataPropertyInWishList) {
            emptyWishList = filter->value().boolValue() && filter->op() == kKRXDataQueryFilterOpEqual;
            break;
        }
    }
    pf::Ref<KRXRadioDataClient> self(this);
    // A function rather than a number, so that each log line reads the version at its own moment,
    // before the request and after it. It gives 0 while there is no model.
    auto version = [self] { return (unsigned long long)(self->_radioModel ? self->_radioModel->globalVersion() : 0); };
    if (station && station->radioStation()) {
        auto request = pf::make<RadioDeleteStationRequest>(station->radioStation());
        request->setDisableArtworkLoading(true);
        _KRXLog(5, kLog, "Radio client started executing to delete station [%@] Global Version:%llu.", station, version());
        // The callback captures the request because the outcome is read from its status; this
        // completion passes no arguments.
        request->startWithCompletionHandler([self, request, station, query, queue, handler, version] {
            bool ok = request->status() == kRadioRequestStatusCompleted;
            KRXPerformBlockOnMainThread([=] {
                _KRXLog(5, kLog, "Radio client finished executing to delete station [%@] Global Version:%llu.", station, version());
                self->_completeEditQuery(query, ok, queue, handler);
            });
        });
        return;
    }
    if (clearHistory) {
        auto request = pf::make<RadioClearPlayHistoryRequest>();
        _KRXLog(5, kLog, "Radio client started executing to clear history.");
        // The error argument is ignored; only the request's status decides whether the clearing
        // succeeded.
        request->startWithCompletionHandler([self, request, query, queue, handler](const pf::Ref<pf::Error>&) {
            bool ok = request->status() == kRadioRequestStatusCompleted;
            KRXPerformBlockOnMainThread([=] {
                _KRXLog(5, kLog, "Radio client finished executing to clear history.");
                // Only a history that is gone is announced as cleared.
                if (ok) pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXRadioHistoryClearedNotification, self.get());
                self->_completeEditQuery(query, ok, queue, handler);
            });
        });
        return;
    }
    if (emptyWishList) {
        // The tracks come from the query's "items" object, not from a filter. Entries that are not
        // a KRXRadioItem are skipped, and the request is sent even if the list ends up empty.
        RadioTracks tracks;
        for (const auto& value : query->objectForKey("items").arrayValue())
            if (auto item = value.objectValueAs<KRXRadioItem>()) tracks.push_back(item->radioTrack());
        auto request = pf::make<RadioRemoveAllFromWishListRequest>(tracks);
        request->startWithCompletionHandler([self, request, query, queue, handler](const pf::Ref<pf::Error>&) {
            bool ok = request->status() == kRadioRequestStatusCompleted;
            KRXPerformBlockOnMainThread([=] { self->_completeEditQuery(query, ok, queue, handler); });
        });
        return;
    }
    // Reached when no filter asked for an edit, or when the station given had no radio station
    // record. Unlike a request that fails, this sets no error on the query.
    _KRXLog(5, kLog, "Radio client failed to execute delete station since there is no valid station to delete.");
    _completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFailed, queue, handler);
}

// Sends the station identifiers in the order of the filter's array.
void KRXRadioDataClient::handleStationsSortQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                                                 const Handler& handler) {
    pf::Value order;
    for (const auto& filter : query->dataQueryFilters())
        if (filter->isQueryFilter() && filter->property() == kKRXDataPropertyStationsSortOrder) {
            // The first filter on the property wins here, unlike in lastFilterValue, where the
            // last one does.
            order = filter->value();
            break;
        }
    // This also covers a query without the filter, since the null value is not an array. An empty
    // array passes and is sent as an empty order.
    if (!order.isArray()) {
        _KRXLog(5, kLog, "Radio client failed to execute station sort request.");
        _completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFailed, queue, handler);
        return;
    }
    std::vector<uint64_t> identifiers;
    for (const auto& identifier : order.arrayValue()) identifiers.push_back(uint64_t(identifier.intValue()));
    auto request = pf::make<RadioUpdateSortOrderRequest>(identifiers);
    request->setDisableArtworkLoading(true);
    pf::Ref<KRXRadioDataClient> self(this);
    auto version = [self] { return (unsigned long long)(self->_radioModel ? self->_radioModel->globalVersion() : 0); };
    _KRXLog(5, kLog, "Radio client started executing station sort order request Global Version:%llu.", version());
    // The version and error arguments are ignored: the status decides, and the log reads the
    // version from the model again.
    request->startWithCompletionHandler([=](uint64_t, const pf::Ref<pf::Error>&) {
        bool ok = request->status() == kRadioRequestStatusCompleted;
        KRXPerformBlockOnMainThread([=] {
            _KRXLog(5, kLog, "Radio client finished executing station sort order request Global Version:%llu.", version());
            self->_completeEditQuery(query, ok, queue, handler);
        });
    });
}

// A query with a data item filter edits a track, and one without it edits the station's name or
// mix. The track comes first: if its edit lacks something, the query fails and the station edit is
// not tried.
void KRXRadioDataClient::handleUpdateQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                                           const Handler& handler) {
    pf::Value track = lastFilterValue(*query, kKRXDataPropertyDataItem);
    pf::Ref<KRXDataCollection> collection = lastFilterValue(*query, kKRXDataPropertyStation).objectValueAs<KRXDataCollection>();
    pf::Ref<KRXRadioDataClient> self(this);
    // The last step of the like, wish list and station requests. It may be called from the
    // requests' callbacks because it moves to the main thread itself. Here the error decides the
    // status, where the delete and sort edits look at the request's status.
    auto finished = [self, query, queue, handler](const pf::Ref<pf::Error>& error) {
        KRXPerformBlockOnMainThread([=] {
            self->_completeQueryWithStatusQueueCompletionHandler(query, error ? kKRXDataQueryStatusFailed : kKRXDataQueryStatusFinished,
                                                                 queue, handler);
        });
    };
    if (!track.isNull()) {
        pf::Ref<KRXDataItem> item = track.objectValueAs<KRXDataItem>();
        // The track may be a data item or a plain dictionary. The ID and the name are therefore
        // read either through the item's properties or by key.
        pf::Value itemID = item ? item->valueForProperty(kKRXDataPropertyID) : track[kKRXDataPropertyID];
        // The filters say which track and station are meant; the new values are stored on the
        // query itself.
        pf::Value liked = query->objectForKey(kKRXDataPropertyLiked);
        pf::Value inWishList = query->objectForKey(kKRXDataPropertyInWishList);
        auto mine = pf::dynamicCast<KRXRadioStation>(collection);
        pf::Ref<RadioStation> station = mine ? mine->radioStation() : nullptr;
        // A station record supplies both the ID and the hash. Without one they are read from the
        // query's own station ID and hash filters, which lets a wish list edit work with no
        // station object.
        uint64_t stationID = station ? station->stationID() : uint64_t(lastFilterValue(*query, kKRXDataPropertyStationID).intValue());
        std::string stationHash = station ? station->stationHash() : lastFilterValue(*query, kKRXDataPropertyStationHash).stringValue();
        std::string trackName = item ? item->valueForProperty(kKRXDataPropertyName).stringValue() : track[kKRXDataPropertyName].stringValue();
        std::string stationName = station ? station->name() : std::string();
        // A like needs the station record itself, the ID and hash filters are not enough. If the
        // query carries both a like and a wish list value, only the like is sent.
        if (station && !itemID.isNull() && !liked.isNull()) {
            // Only a dictionary can name its item type; a data item, or a dictionary without that
            // key, uses 1.
            int64_t seedType = track.isDictionary() && !track[kKRXDataPropertyStationItemType].isNull()
                                   ? track[kKRXDataPropertyStationItemType].intValue()
                                   : 1;
            auto request = pf::make<RadioLikeRequest>(uint64_t(itemID.intValue()), seedType, station);
            // The status is passed as a small signed number, not as a yes or no, so a value of -1
            // stays distinct from 0 and 1.
            request->setLikeStatus(int8_t(liked.intValue()));
            if (track.isDictionary()) request->setIsSeed(track[kKRXDataPropertyStationItemIsSeed].boolValue());
            _KRXLog(5, kLog, "Radio client started executing like query for track [%@] station [%@] New Liked value [%@].",
                    trackName, stationName, liked);
            request->startWithLikeCompletionHandler([=](uint64_t, const pf::Ref<pf::Error>& error) {
                _KRXLog(5, kLog, "Radio client finished like query for track [%@] station [%@] with error [%@].", trackName,
                        stationName, error);
                finished(error);
            });
            return;
        }
        if (!itemID.isNull() && !inWishList.isNull()) {
            bool adding = inWishList.boolValue();
            // The same request class serves both directions, and setAction chooses between them: 0
            // adds and 1 removes. A removal goes out with station ID 0 and an empty hash, so the
            // station matters only when adding.
            auto request = adding ? pf::make<RadioAddToWishListRequest>(uint64_t(itemID.intValue()), stationID, stationHash)
                                  : pf::make<RadioAddToWishListRequest>(uint64_t(itemID.intValue()), 0, std::string());
            request->setAction(adding ? 0 : 1);
            _KRXLog(5, kLog, "Radio client started executing wish list query for track [%@] station [%@] New wishlist value [%@].",
                    trackName, stationName, inWishList);
            request->startWithCompletionHandler([=](const pf::Ref<pf::Error>& error) {
                _KRXLog(5, kLog, "Radio client finished wishlist query for track [%@] station [%@] with error [%@].", trackName,
                        stationName, error);
                pf::Value info = pf::Value::dictionary({{kKRXDataClientDataWishListChanged, true}});
                // A track given as a dictionary adds no item, so an observer must cope with info
                // that holds only the changed flag.
                if (item) info.setObjectForKey(pf::Value(item), kKRXDataPropertyDataItem);
                KRXPostNotificationOnMainThread(kKRXDataClientDataUpdateNotification, self,
                                                pf::Value::dictionary({{kKRXDataClientDataUpdateDataInfo, info}}));
                finished(error);
            });
            return;
        }
        // Reached when the track has no ID, when neither new value is set, or when a like has no
        // station record and there is no wish list value to use instead.
        _completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFailed, queue, handler);
        return;
    }
    if (auto mine = pf::dynamicCast<KRXRadioStation>(collection); mine && mine->radioStation()) {
        pf::Value name = lastFilterValue(*query, kKRXDataPropertyName);
        pf::Value mix = lastFilterValue(*query, kKRXDataPropertyStationMixType);
        // With neither a name nor a mix there is nothing to change, so no request is sent.
        if (name.isNull() && mix.isNull()) {
            _completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFailed, queue, handler);
            return;
        }
        auto request = pf::make<RadioUpdateStationRequest>(mine->radioStation());
        request->setDisableArtworkLoading(true);
        // Only the values that were given are set on the request. A query with just a mix leaves
        // the request's name untouched.
        if (!name.isNull()) request->setName(name.stringValue());
        if (!mix.isNull()) request->setSongMixType(songMixCode(mix.stringValue()));
        _KRXLog(5, kLog, "Radio client started executing update station [%@] request Name [%@] MixType [%@].", mine, name, mix);
        request->startWithCompletionHandler([=](uint64_t version, const pf::Ref<pf::Error>& error) {
            _KRXLog(5, kLog, "Radio client finished executing update station Global version [%llu] Error [%@].",
                    (unsigned long long)version, error);
            finished(error);
        });
        return;
    }
    // Reached without a track when the station filter is missing, holds another kind of
    // collection, or holds a station without a record.
    _completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFailed, queue, handler);
}
