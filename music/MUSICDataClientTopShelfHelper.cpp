/*
 * Finds what the Music top shelf shows by running two date queries side by side, one by date added
 * and one by date played, and merging their answers once both have ended; an album lookup runs
 * apart from them. Every query completes into _queryCompleted, which compares it by address with
 * the three query slots, so emptying a slot is enough to have a late completion ignored. Slots are
 * therefore filled before a query is submitted. Handlers are moved out and the state cleared
 * before they are called, which lets a handler start the next request.
 */
#include "music/MUSICDataClientTopShelfHelper.h"

#include "music/KRXDataItemAddedAndPlayedDateComparator.h"
#include "music/MusicController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"

#include <algorithm>

namespace {

constexpr int32_t kQueryPriority = 1;

// A failed query counts as ended, so one failure does not hold back the other query's items. An
// empty slot counts as not ended.
bool hasEnded(const KRXDataQuery* query) {
    return query && (query->status() == kKRXDataQueryStatusFinished || query->status() == kKRXDataQueryStatusFailed);
}

}  // namespace

// The queries' completions reach the helper through this, weakly: a helper gone leaves them
// nothing to do.
class MUSICDataClientTopShelfHelper::Context final : public pf::Object {
public:
    explicit Context(MUSICDataClientTopShelfHelper* helper) : helper(helper) {}
    pf::Weak<MUSICDataClientTopShelfHelper> helper;
};

MUSICDataClientTopShelfHelper::MUSICDataClientTopShelfHelper() : _context(pf::make<Context>(this)) {}

MUSICDataClientTopShelfHelper::~MUSICDataClientTopShelfHelper() {
    _cancelDateQueries();
    _cancelAlbumQuery();
}

// Works on the addresses of the members, so the slots themselves are emptied rather than copies.
// The stored handler is left alone; the items request replaces it right after calling this.
void MUSICDataClientTopShelfHelper::_cancelDateQueries() {
    for (pf::Ref<KRXDataQuery>* slot : {&_dateAddedQuery, &_datePlayedQuery}) {
        if (*slot) (*slot)->cancelProcessing();
        *slot = nullptr;
    }
}

void MUSICDataClientTopShelfHelper::_cancelAlbumQuery() {
    if (_albumQuery) _albumQuery->cancelProcessing();
    _albumQuery = nullptr;
}

void MUSICDataClientTopShelfHelper::queryDataWithMediaTypeDataClientCompletionHandler(
    const pf::Ref<KRXDataType>& type, const pf::Ref<KRXDataClient>& client, ItemsHandler handler) {
    _cancelDateQueries();
    _cancelAlbumQuery();
    _queryCompletionHandler = std::move(handler);
    _queryResultsParseable = false;
    _mediaType = nullptr;
    // Without all three this is a plain cancel: the handler is dropped uncalled and mediaType()
    // stays null. The shelf controller uses it so when the library goes away.
    if (!type || !client || !_queryCompletionHandler) {
        _queryCompletionHandler = nullptr;
        return;
    }
    _mediaType = type;
    // Should the first query end before the second is submitted, hasEnded finds the second slot
    // empty and no early answer goes out.
    _submitDateQuery(_dateAddedQuery, kKRXDataPropertyDateAdded, type, *client);
    _submitDateQuery(_datePlayedQuery, kKRXDataPropertyDatePlayed, type, *client);
}

std::vector<std::string> MUSICDataClientTopShelfHelper::shelfItemProperties() {
    return {kKRXDataPropertyName, kKRXDataPropertyCollectionName, kKRXDataPropertyMediaType,
            kKRXDataPropertyAlbumIDForItem, kKRXDataPropertyMediaItemPlaybackURL, kKRXDataPropertyBookmarkTime,
            kKRXDataPropertyHasBeenPlayed, kKRXDataPropertyUserPlayCount, kKRXDataPropertyDuration,
            kKRXDataPropertyIsHD, kKRXDataPropertyContentRating, kKRXDataPropertyExtendedContentRating,
            kKRXDataPropertyDescription, kKRXDataPropertyLongDescription, kKRXDataPropertyMovieDetails,
            kKRXDataPropertyStartTime, kKRXDataPropertyStopTime, kKRXDataPropertyRentalStartDate,
            kKRXDataPropertyRentalDurationSeconds, kKRXDataPropertyRentalPlaybackStartDate,
            kKRXDataPropertyRentalPlaybackDurationSeconds};
}

pf::Ref<KRXDataQuery> MUSICDataClientTopShelfHelper::newBaseQuery(const pf::Ref<KRXDataType>&) {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    // What the shelf's posters and playback read; the shelf shows songs and music videos only.
    query->setProperties(shelfItemProperties());
    // The shelf shows songs and music videos only.
    query->addDataQueryFilter(MusicController::songsAndMusicVideosFilterWithAudiobook(false));
    query->setRange(KRXDataQueryMakeRange(0, kQueriedItems));
    return query;
}

void MUSICDataClientTopShelfHelper::_submitDateQuery(pf::Ref<KRXDataQuery>& slot, const char* dateProperty,
                                                     const pf::Ref<KRXDataType>& type, KRXDataClient& client) {
    if (slot) slot->cancelProcessing();
    slot = newBaseQuery(type);
    slot->addProperty(dateProperty);
    slot->setGroupingProperty(dateProperty);
    // The first hundred are the newest: the shelf shows what is recent.
    slot->setGroupingDirection(kKRXDataQueryGroupingDescending);
    _submit(slot, client);
}

void MUSICDataClientTopShelfHelper::_submit(const pf::Ref<KRXDataQuery>& query, KRXDataClient& client) {
    // The query holds the context: a cancelled query still completes, on a later turn, after the
    // helper (and its own hold on the context) may be gone.
    query->setObjectForKey(pf::Value(pf::Ref<pf::Object>(_context)), "MUSICTopShelfContext");
    query->setCompletionFnContext(&MUSICDataClientTopShelfHelper::_queryCompleted, _context.get());
    client.submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kQueryPriority, nullptr, nullptr);
}

void MUSICDataClientTopShelfHelper::queryAlbumWithAlbumIDDataClientCompletionHandler(const pf::Value& albumID,
                                                                                     const pf::Ref<KRXDataClient>& client,
                                                                                     AlbumsHandler handler) {
    _cancelAlbumQuery();
    _albumQueryCompletionHandler = nullptr;
    if (albumID.isNull() || !client) return;
    _albumQueryCompletionHandler = std::move(handler);
    _albumQuery = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    _albumQuery->addDataQueryFilter(
        KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyAlbumIDForItem, kKRXDataQueryFilterOpEqual, albumID));
    _submit(_albumQuery, *client);
}

void MUSICDataClientTopShelfHelper::_queryCompleted(KRXDataQuery* query, void* context) {
    // The strong reference keeps the helper alive through the handler, which may let go of the
    // last other one.
    pf::Ref<MUSICDataClientTopShelfHelper> helper = static_cast<Context*>(context)->helper.strongRef();
    // A query no longer held was cancelled (or replaced): its answer is nobody's.
    if (!helper || !query) return;
    if (query == helper->_albumQuery.get()) return helper->_albumQueryComplete();
    if (query == helper->_dateAddedQuery.get() || query == helper->_datePlayedQuery.get())
        helper->_itemsQueryComplete();
}

// Walks the added results first, then the played ones, keeping the first item of each album. Added
// items of albums 1 and 2 followed by played items of albums 1 and 3 give three items; the played
// one of album 1 is dropped, and so is an item without an album ID.
std::vector<pf::Ref<KRXDataItem>> MUSICDataClientTopShelfHelper::itemsToShow(const pf::Value& addedResults,
                                                                            const pf::Value& playedResults) {
    // One item per album: the first seen, so the date-added item stands for its album.
    std::vector<pf::Value> albums;
    std::vector<pf::Ref<KRXDataItem>> items;
    for (const pf::Value* results : {&addedResults, &playedResults}) {
        for (const pf::Value& result : results->arrayValue()) {
            auto item = result.objectValueAs<KRXDataItem>();
            if (!item) continue;
            pf::Value album = item->valueForProperty(kKRXDataPropertyAlbumIDForItem);
            if (album.isNull() || std::find(albums.begin(), albums.end(), album) != albums.end()) continue;
            albums.push_back(album);
            items.push_back(item);
        }
    }
    // Sorting comes before the cut: with 60 albums from the added results and 10 more from the
    // played ones, cutting first would keep 25 added items and lose all 10 played ones.
    KRXSortItemsByAddedAndPlayedDate(items);
    if (items.size() > kMostItems) items.resize(kMostItems);
    return items;
}

// Runs once for each date query. The first to end normally returns at the status test, and the
// second delivers the merged list.
void MUSICDataClientTopShelfHelper::_itemsQueryComplete() {
    if (!_queryResultsParseable) {
        if (!hasEnded(_dateAddedQuery.get()) || !hasEnded(_datePlayedQuery.get())) return;
        _queryResultsParseable = true;
    }
    if (!_queryCompletionHandler) return;
    std::vector<pf::Ref<KRXDataItem>> items = itemsToShow(_dateAddedQuery->results(), _datePlayedQuery->results());
    // The results were read above because the slots are emptied here. Handler and slots are
    // cleared before the call, since a handler that asks again would otherwise have its new
    // request wiped.
    ItemsHandler handler = std::move(_queryCompletionHandler);
    _queryCompletionHandler = nullptr;
    _queryResultsParseable = false;
    _dateAddedQuery = nullptr;
    _datePlayedQuery = nullptr;
    handler(std::move(items));
}

void MUSICDataClientTopShelfHelper::_albumQueryComplete() {
    // The local reference keeps the query, and so its results, while the slot is already free for
    // the next lookup.
    pf::Ref<KRXDataQuery> query = std::move(_albumQuery);
    _albumQuery = nullptr;
    AlbumsHandler handler = std::move(_albumQueryCompletionHandler);
    _albumQueryCompletionHandler = nullptr;
    pf::Value albums = query->results();
    // An answer without results ends silently, so a handler may read the first album without
    // testing the count.
    if (handler && albums.isArray() && albums.count() > 0) handler(std::move(albums));
}
