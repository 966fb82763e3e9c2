/*
 * Starts playback of one media object: an item goes to the media player manager at once, while a
 * collection is first turned into a query for its songs. The pending query in _query ties the
 * methods together: play sets it, the completion handler acts just while it is still the same
 * query, and cancelling or destroying the handler drops it.
 */
#include "music/PlayHandler.h"

#include "media/model/GXMediaPlayerManagerInterface.h"
#include "music/MusicController.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"

namespace {

constexpr int kQueryPriority = 1;

// The songs of an artist, album or playlist; null for other collections.
pf::Ref<KRXDataQuery> songsQueryForCollection(const KRXDataCollection& collection) {
    pf::Value kind = collection.valueForProperty(kKRXDataPropertyCollectionType);
    if (!kind.isString()) return nullptr;
    // The artist query is returned as it comes; album and playlist queries get their song
    // properties and their filter below.
    if (kind.stringValue() == kKRXDataPropertyCollectionTypeArtist)
        return MusicController::newSongsQueryWithPropertiesForArtist(&collection);
    pf::Ref<KRXDataQuery> query;
    if (kind.stringValue() == kKRXDataPropertyCollectionTypeAlbum) query = MusicController::newItemsQueryForAlbum(collection);
    else if (kind.stringValue() == kKRXDataPropertyCollectionTypePlaylist)
        query = MusicController::newItemsQueryForPlaylist(collection);
    if (!query) return nullptr;
    MusicController::addPropertiesForSongsQuery(query.get());
    query->addDataQueryFilter(MusicController::songsAndMusicVideosFilterWithAudiobook(true));
    return query;
}

}  // namespace

pf::Ref<PlayHandler> PlayHandler::initWithObject(const pf::Value& object) {
    if (!object.objectValueAs<KRXDataObject>()) return nullptr;
    return pf::make<PlayHandler>(object);
}

PlayHandler::PlayHandler(pf::Value object) : _mediaObject(std::move(object)) {}

PlayHandler::~PlayHandler() {
    if (_query) _query->cancelProcessing();
}

bool PlayHandler::play() {
    if (_playbackStarted) return true;
    _playbackStarted = true;
    if (auto item = _mediaObject.objectValueAs<KRXDataItem>()) {
        if (auto* players = GXMediaPlayerManagerInterface::shared()) players->presentKRXMediaAsset(item, pf::Value());
        return true;
    }
    auto collection = _mediaObject.objectValueAs<KRXDataCollection>();
    pf::Ref<KRXDataClient> client = collection ? collection->dataClient() : nullptr;
    pf::Ref<KRXDataQuery> query = collection ? songsQueryForCollection(*collection) : nullptr;
    if (!client || !query) return false;
    if (_query) _query->cancelProcessing();
    _query = query;
    // The lambda holds the handler weakly, so a pending query does not keep alive a handler its
    // caller has let go. The query itself is held strongly, for the comparison below.
    pf::Weak<PlayHandler> weakThis(this);
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kQueryPriority, pf::DispatchQueue::main(), [weakThis, query] {
            auto self = weakThis.strongRef();
            // A cancelled or replaced query plays nothing.
            if (!self || self->_query != query) return;
            // Cleared first, so a cancelPlayIfNotStarted that comes once the results are in finds
            // no query and leaves _playbackStarted set.
            self->_query = nullptr;
            self->_queryComplete(*query);
        });
    return true;
}

void PlayHandler::cancelPlayIfNotStarted() {
    if (!_query) return;
    // Moving the query out empties _query before the cancel, so a completion handler that still
    // runs sees a mismatch and returns without playing. Resetting the flag lets play ask again.
    pf::Ref<KRXDataQuery> query = std::move(_query);
    query->cancelProcessing();
    _playbackStarted = false;
}

void PlayHandler::_queryComplete(KRXDataQuery& query) {
    if (query.status() != kKRXDataQueryStatusFinished) return;
    // From the first song (no particular one chosen), as every music list plays its results.
    MusicController::playResultsOfQuery(query);
}
