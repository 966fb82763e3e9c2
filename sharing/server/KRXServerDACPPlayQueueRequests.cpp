// The play queue as remote apps see and edit it. Remotes count the items after the current one
// from 1; the play queue's Up Next positions count from 0.

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "music/KRXPlayQueue.h"
#include "music/MusicLibraryQueriesInterface.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXDMAPBuffer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "platform/services/KRXLog.h"
#include "sharing/server/KRXServerDACPPendingAnswer.h"
#include "sharing/server/KRXServerDACPRequestHandler.h"
#include "sharing/server/KRXServerDAAPRequestHandler.h"
#include "sharing/server/KRXServerUtilites.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXType.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>

namespace {

// This one is tested as a bit, so a client type with further bits set still counts as shared. The
// cloud type below is compared as a whole value. Since 32 does not contain bit 2, no client is
// both.
constexpr uint32_t kSharedLibraryBit = 2;
constexpr uint32_t kCloudClientType = 32;


// The number of items after the current one: the range of remote positions.
int64_t itemsAfterCurrent() {
    // With 10 items and the current one at index 3 this gives 6, so a remote may name positions 1
    // to 6. Without a playlist the result is 0, and inRange then refuses every position.
    auto playlist = KRXPlayQueue::_playlist();
    return playlist ? std::max<int64_t>(0, playlist->count() - playlist->mediaIndex() - 1) : 0;
}

bool inRange(int64_t position, int64_t last) { return position >= 1 && position <= last; }

// A missing or empty text leaves the field out of the reply altogether, rather than sending it
// empty.
void addNonEmpty(KRXDMAPBuffer* buffer, const char* code, const std::optional<std::string>& text) {
    if (text && !text->empty()) buffer->addStrDataToAdd(code, *text);
}

// Writes one "mlit" entry. The header goes in first and is updated by its offset once the fields
// are in, so anything belonging to the entry has to be added before the last updateHeaderAtOffset.
// Nested containers such as "ceQs" are closed the same way, before the outer one.
void addQueueItem(KRXDMAPBuffer* buffer, const pf::IRef<GXMediaAsset>& asset, int32_t position, uint32_t queued,
                  bool withLibraryIDs) {
    size_t item = buffer->addHeader("mlit");
    addNonEmpty(buffer, "ceQn", asset->title());
    addNonEmpty(buffer, "ceQa", KRXServerUtilites::albumForMedia(asset.get()));
    addNonEmpty(buffer, "ceQr", asset->artist());
    if (auto genre = asset->primaryGenre().objectValueAs<GXType>()) addNonEmpty(buffer, "ceQg", genre->typeString());
    if (pf::Ref<KRXDataItem> data = KRXServerUtilites::dataItemForAsset(asset.get())) {
        pf::Ref<KRXDataClient> client = data->dataClient();
        // An item without a client gets type 0, which is neither cloud nor shared. That is what
        // allows the library block below to use the client without checking it again.
        const uint32_t type = client ? client->clientType() : 0;
        pf::Value album = data->valueForProperty(kKRXDataPropertyAlbumIDForItem);
        if (!album.isNull()) buffer->addInt64DataToAdd("asai", album.intValue());
        if (uint32_t kind = KRXServerDACPRequestHandler::mediaKindForMedia(asset.get())) {
            buffer->addInt32DataToAdd("cmmk", int32_t(kind));
            // The mask test needs bit 0 set and the other masked bits clear: kind 1 passes, kind 3
            // passes because bit 1 lies outside the mask, and kind 5 fails because bit 2 lies
            // inside it.
            if (type == kCloudClientType && (kind & 0x21A005) == 1) buffer->addInt8DataToAdd("ceGS", 1);
        }
        const bool cloud = type == kCloudClientType, shared = (type & kSharedLibraryBit) != 0;
        if (withLibraryIDs && (cloud || shared)) {
            pf::Ref<KRXDataServer> server = client->dataServer();
            auto serverID = server ? server->serverID().objectValueAs<KRXLNSDataServerID>() : nullptr;
            // Cloud items use the fixed database number 1. A shared item takes its number from the
            // server's ID, and gets 0 when the server is gone or its ID is of another class.
            const uint64_t database = cloud ? 1 : (serverID ? serverID->databaseID() : 0);
            const uint64_t itemID =
                uint64_t(data->valueForProperty(cloud ? kKRXDataPropertyID : kKRXDataPropertyDAAPItemID).intValue());
            if (shared && serverID && !serverID->serviceName().empty()) {
                buffer->addStrDataToAdd("canv", serverID->serviceName());
                buffer->addStrDataToAdd("cany", "_lanshare._tcp.");
            }
            // The same identity is written twice, first as four 32-bit words and then in "ceQL" as
            // four 64-bit ones. A shared item 42 in database 7 gives 7, 0, 0, 42 in both. A cloud
            // item leaves the short form all zero and carries 1, 0, 0 and its ID in the long form
            // only, so the ID is never cut to 32 bits.
            size_t ceQs = buffer->addHeader("ceQs");
            buffer->addRawInt32(cloud ? 0 : int32_t(uint32_t(database)));
            buffer->addRawInt32(0);
            buffer->addRawInt32(0);
            buffer->addRawInt32(cloud ? 0 : int32_t(uint32_t(itemID)));
            (void)buffer->updateHeaderAtOffset(ceQs);
            size_t ceQL = buffer->addHeader("ceQL");
            buffer->addRawInt64(int64_t(database));
            buffer->addRawInt64(0);
            buffer->addRawInt64(0);
            buffer->addRawInt64(int64_t(itemID));
            (void)buffer->updateHeaderAtOffset(ceQL);
        }
    }
    buffer->addInt32DataToAdd("ceQI", position);
    // With 3 queued items, positions 0, 1 and 2 are flagged 1 and position 3 onwards 0.
    buffer->addInt8DataToAdd("ceMQ", uint32_t(position) < queued ? 1 : 0);
    (void)buffer->updateHeaderAtOffset(item);
}

// Describes a run of queue positions by its first position, its length and its kind. The extra
// callback runs before the header is updated, so the fields it adds belong to this section.
void addSection(KRXDMAPBuffer* buffer, int32_t first, int32_t count, int32_t kind,
                const std::function<void()>& extra = {}) {
    size_t section = buffer->addHeader("mlit");
    buffer->addInt32DataToAdd("ceQi", first);
    buffer->addInt32DataToAdd("ceQm", count);
    buffer->addInt32DataToAdd("ceQk", kind);
    if (extra) extra();
    (void)buffer->updateHeaderAtOffset(section);
}

}  // namespace

// Editing and listing depend on where the current item comes from: its data client has to be the
// cloud or a shared library. With nothing playing, or an item without a client, the answer is
// false.
bool KRXServerDACPRequestHandler::_nowPlayingAssetSupportsPlayQueue() {
    pf::Ref<KRXDataItem> item = KRXServerUtilites::dataItemForAsset(KRXServerUtilites::nowPlayingAsset().get());
    pf::Ref<KRXDataClient> client = item ? item->dataClient() : nullptr;
    if (!client) return false;
    const uint32_t type = client->clientType();
    return type == kCloudClientType || (type & kSharedLibraryBit) != 0;
}

// Compares the parts as numbers, not as text, so "1.10" ranks above 1.2. A version without a dot
// has minor 0, and a request that gives no version counts as 0.0, which fails any check for a
// higher one.
bool KRXServerDACPRequestHandler::clientSharingVersionIsAtLeast(KRXServerRequest* request, int major, int minor) {
    const std::string version = LMServerRequestGetClientSharingVersion(request).stringValue();
    const size_t dot = version.find('.');
    const int clientMajor = std::atoi(version.substr(0, dot).c_str());
    const int clientMinor = dot == std::string::npos ? 0 : std::atoi(version.substr(dot + 1).c_str());
    return clientMajor > major || (clientMajor == major && clientMinor >= minor);
}

void KRXServerDACPRequestHandler::handlePlayQueueContentsRequest(KRXServerRequest* request) {
    pf::Value arguments = argumentsForRequest(request);
    // The sign of the span picks the list, played items when negative and Up Next otherwise; its
    // size sets how many are sent. A missing or unreadable span counts as 0.
    const int64_t span = KRXServerDACPWholeNumber(arguments["span"].stringValue()).value_or(0);
    const int64_t limit = span < 0 ? -span : span;
    auto buffer = pf::make<KRXDMAPBuffer>();
    size_t ceQR = buffer->addHeader("ceQR");
    buffer->addInt32DataToAdd("mstt", 200);
    // When the current item does not support the queue, the reply is still a 200, holding the
    // status alone and no list.
    if (_nowPlayingAssetSupportsPlayQueue()) {
        uint32_t queued = 0;
        KRXPlayQueueTrackList::MediaList upNext = KRXPlayQueue::upNext(&queued).value_or(KRXPlayQueueTrackList::MediaList());
        const int32_t listed = int32_t(upNext.size()), hand = int32_t(queued);
        buffer->addInt32DataToAdd("ceNQ", hand);
        size_t mlcl = buffer->addHeader("mlcl");
        size_t ceQS = buffer->addHeader("ceQS");
        // The sections divide the positions without gaps. With 5 items listed, 2 of them queued by
        // hand, they are 0 for one item, 1 for two and 3 for three. A part with no items gets no
        // section.
        addSection(buffer.get(), 0, 1, 1);
        if (hand != 0)
            addSection(buffer.get(), 1, hand, 2, [&] {
                auto next = KRXPlayQueue::playingNext();
                addNonEmpty(buffer.get(), "ceQh", next ? next->title() : std::nullopt);
            });
        if (hand != listed)
            addSection(buffer.get(), hand + 1, listed - hand, 3, [&] {
                buffer->addStrDataToAdd("ceQl", pf::format(GXLocalizedString("QueueBackTo"),
                                                           KRXPlayQueue::playlistName().value_or("")));
            });
        (void)buffer->updateHeaderAtOffset(ceQS);
        const KRXPlayQueueTrackList::MediaList items =
            span < 0 ? KRXPlayQueue::previouslyPlayedItems().value_or(KRXPlayQueueTrackList::MediaList()) : upNext;
        const bool withLibraryIDs = clientSharingVersionIsAtLeast(request, 1, 2);
        // The limit is inclusive: a span of 5 sends up to six items, indexes 0 to 5, and a span of
        // 0 sends one. Null entries are skipped but keep their index, so the positions of the
        // items after them do not shift.
        for (int64_t k = 0; k < int64_t(items.size()) && k <= limit; ++k)
            if (items[size_t(k)]) addQueueItem(buffer.get(), items[size_t(k)], int32_t(k), queued, withLibraryIDs);
        (void)buffer->updateHeaderAtOffset(mlcl);
    }
    (void)buffer->updateHeaderAtOffset(ceQR);
    respond(request, 200, pf::Value(buffer->bufferData()));
}

// Each request must be answered exactly once. The remove, move, clear and playnow handlers only
// return a status, which is sent at the end. The add and startmerrow paths take the request over
// and answer it themselves, possibly after a query, so they return from here without reaching that
// respond.
void KRXServerDACPRequestHandler::handlePlayQueueEditRequest(KRXServerRequest* request) {
    pf::Value arguments = argumentsForRequest(request);
    const std::string& command = arguments["command"].stringValue();
    // Adding needs no particular item playing; it may start playback.
    if (command == "add") return handlePlayRequest(request);
    if (!_nowPlayingAssetSupportsPlayQueue()) {
        _KRXLog(4, "GXSystemLog",
                "KRXServerDACPRequestHandler: Play queue edit commands not supported when playing non cloud or "
                "lanshare tracks.");
        return respond(request, 400);
    }
    int32_t status;
    if (command == "remove")
        status = handlePlayQueueEditRemoveRequest(arguments);
    else if (command == "move")
        status = handlePlayQueueEditMoveRequest(arguments);
    else if (command == "clear")
        status = handlePlayQueueEditClearRequest(arguments);
    else if (command == "playnow")
        status = handlePlayQueueEditPlayNowRequest(arguments);
    else if (command == "startmerrow")
        return handlePlayQueueEditStartMerrowRequest(request, arguments);
    else {
        _KRXLog(4, "GXSystemLog", "KRXServerDACPRequestHandler: Unhandled playqueue edit command [%@].",
                pf::Value(command));
        status = 400;
    }
    respond(request, status);
}

// Takes a comma-separated list of remote positions. For "2,5" index 4 goes first and then index 1;
// the other way round, the item at position 5 would already have moved to 4. The set also drops
// repeats, so "3,3" removes one item.
int32_t KRXServerDACPRequestHandler::handlePlayQueueEditRemoveRequest(const pf::Value& arguments) {
    const std::string& list = arguments["items"].stringValue();
    const int64_t last = itemsAfterCurrent();
    // Every position is checked before any goes, and they go from the end so that the earlier
    // ones still name the items the remote saw.
    std::set<int64_t, std::greater<>> positions;
    size_t start = 0;
    // The bound includes the end of the list so that an empty last part is read too: an empty list
    // or a trailing comma, as in "2,", fails the number check and gets 400 with nothing removed.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::optional<int64_t> position = KRXServerDACPWholeNumber(
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!position || !inRange(*position, last)) return 400;
        positions.insert(*position);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    for (int64_t position : positions) KRXPlayQueue::removeQueuedAssetAtIndex(uint32_t(position - 1));
    return 204;
}

// Reads the pair after the first colon, dropping one closing quote: a value ending in ":3,5'"
// gives 3 and 5. The failures differ in status: no colon is ignored with 204, no comma gives 500,
// and a number that is unreadable or outside the queue gives 400.
int32_t KRXServerDACPRequestHandler::handlePlayQueueEditMoveRequest(const pf::Value& arguments) {
    const pf::Value& parameters = arguments["edit-params"];
    std::string text = parameters.stringValue();
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return 204;
    text = text.substr(colon + 1);
    if (!text.empty() && text.back() == '\'') text.pop_back();
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
        _KRXLog(4, "DAAPServer", "Q MOVE: We received a move pair without a comma-separated pair (%@). Failing.",
                pf::Value(text));
        return 500;
    }
    std::optional<int64_t> from = KRXServerDACPWholeNumber(text.substr(0, comma));
    std::optional<int64_t> to = KRXServerDACPWholeNumber(text.substr(comma + 1));
    const int64_t last = itemsAfterCurrent();
    if (!from || !to || !inRange(*from, last) || !inRange(*to, last)) return 400;
    // Equal positions leave the queue alone and still count as success.
    if (*from != *to) KRXPlayQueue::moveObjectAtIndexToIndex(uint32_t(*from), uint32_t(*to < *from ? *to + 1 : *to));
    return 204;
}

// The mode is read as hexadecimal, so "3" and "0x3" are the same. Mode 3 clears the back-to items,
// 2 purges the queue and 0 stops the player; other values, and text that is not a number, change
// nothing and answer 204.
int32_t KRXServerDACPRequestHandler::handlePlayQueueEditClearRequest(const pf::Value& arguments) {
    const std::string& mode = arguments["mode"].stringValue();
    // This check has to come before the parsing: strtol reads an empty string as 0 with nothing
    // left over, which would pass as mode 0 and stop playback.
    if (mode.empty()) return 204;
    char* end = nullptr;
    const long value = std::strtol(mode.c_str(), &end, 16);
    if (!end || *end != '\0') return 204;
    if (value == 3) {
        KRXPlayQueue::clearBackToItems();
    } else if (value == 2) {
        KRXPlayQueue::purge();
    } else if (value == 0) {
        auto* manager = GXMediaPlayerManagerInterface::shared();
        if (auto player = manager ? manager->activePlayer() : nullptr) player->setStateWithError(0, nullptr);
    }
    return 204;
}

int32_t KRXServerDACPRequestHandler::handlePlayQueueEditPlayNowRequest(const pf::Value& arguments) {
    const std::string& index = arguments["index"].stringValue();
    if (index.empty()) return 204;
    std::optional<int64_t> position = KRXServerDACPWholeNumber(index);
    // Position 1 is the item right after the current one and becomes index 0 below. The range
    // check also keeps the subtraction from going under zero.
    if (!position || !inRange(*position, itemsAfterCurrent())) return 400;
    KRXPlayQueue::playExistingQueueAssetAtIndex(uint32_t(*position - 1));
    return 204;
}

// Adding and mixes.

namespace {

// The status a query must have before its results are used; the completions below treat any other
// as a failure.
constexpr int32_t kQueryFinished = 4;

// Does nothing when there is no manager or no active player, so callers need not check first.
void stopActivePlayer() {
    auto* manager = GXMediaPlayerManagerInterface::shared();
    if (auto player = manager ? manager->activePlayer() : nullptr) player->setStateWithError(0, nullptr);
}

// A plain, case-sensitive search: a word counts wherever it appears in the text.
bool mentionsAny(const std::string& text, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (text.find(word) != std::string::npos) return true;
    return false;
}

// Reads the full unsigned 64-bit range. Signs are refused up front because strtoull accepts "-1"
// and wraps it to 18446744073709551615. errno is cleared first because strtoull sets it on
// overflow but does not reset it on success.
std::optional<uint64_t> unsignedNumber(const std::string& text) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (!end || *end != '\0' || errno == ERANGE) return std::nullopt;
    return uint64_t(value);
}

}  // namespace

// Splits at the first colon only, so "genre:a:b" gives "genre" and "a:b". On false both outputs
// are left as they were, and the caller relies on their being empty.
bool KRXServerDACPRequestHandler::_filterTypeAndValueFromString(std::string* type, std::string* value,
                                                                const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    *type = text.substr(0, colon);
    *value = text.substr(colon + 1);
    return true;
}

// Turns the two halves of a queue filter into an equality-style filter on the matching property.
// Artists, albums and playlists are matched by numeric ID, the rest by text. An unknown type gives
// null, which the caller treats as having no filter to add.
pf::Ref<KRXDataQueryFilter> KRXServerDACPRequestHandler::_krxFilterWithQueueFilterType(const std::string& type,
                                                                                     const std::string& value) {
    struct Kind {
        const char* type;
        const char* property;
        bool numeric;
    };
    static const Kind kKinds[] = {
        {"album", kKRXDataPropertyAlbumIDForItem, true},     {"playlist", kKRXDataPropertyPlaylistID, true},
        {"artist", kKRXDataPropertyArtistIDForMedia, true},  {"genre", kKRXDataPropertyGenre, false},
        {"category", kKRXDataPropertyCategoryName, false},   {"composer", kKRXDataPropertyComposer, false},
    };
    for (const Kind& kind : kKinds) {
        if (type != kind.type) continue;
        if (!kind.numeric) return KRXDataQueryFilter::filterWithPropertyOpValue(kind.property, 0, pf::Value(value));
        std::optional<uint64_t> number = unsignedNumber(value);
        // A number that does not read is no filter rather than a filter on 0.
        if (!number) return nullptr;
        return KRXDataQueryFilter::filterWithPropertyOpValue(kind.property, 0, pf::Value(int64_t(*number)));
    }
    return nullptr;
}

// Accepts a single quoted or bare term: "'dmap.itemid:42'" gives 42 and the key "dmap.itemid",
// whatever the case of the name. A compound query fails on its name or its number and gives none.
// The key is written only along with an ID, so a non-empty key implies that one was read.
std::optional<uint64_t> KRXServerDACPRequestHandler::_dmapItemIDFromQueueQueryStr(const std::string& text,
                                                                                 std::string* key) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string name = text.substr(0, colon);
    if (!name.empty() && name.front() == '\'') name.erase(0, 1);
    name = pf::lowercase(name);
    if (name != "dmap.itemid" && name != "dmap.containeritemid") return std::nullopt;
    std::string number = text.substr(colon + 1);
    if (!number.empty() && number.back() == '\'') number.pop_back();
    std::optional<uint64_t> id = unsignedNumber(number);
    if (id && key) *key = name;
    return id;
}

// Settles what happens to the existing queue, builds a query for the items to add, and leaves the
// adding and the answer to the query's completion. The clear-previous argument has three states
// that matter throughout: absent, present and true, and present but false, which asks to keep the
// queue.
void KRXServerDACPRequestHandler::handlePlayQueueEditAddRequest(KRXServerRequest* request, const pf::Value& arguments,
                                                                uint64_t machineID) {
    const bool force = KRXServerDACPArgumentIsTrue(arguments["force"]);
    const bool hasClear = arguments.containsKey("clear-previous");
    const bool clear = KRXServerDACPArgumentIsTrue(arguments["clear-previous"]);
    const int64_t mode = KRXServerDACPWholeNumber(arguments["mode"].stringValue()).value_or(0);
    const bool hasQuery = arguments.containsKey("query");
    const std::string& queryText = arguments["query"].stringValue();
    const bool playsNow = mode == 1 || mode == 2;

    if (clear) KRXPlayQueue::purge();
    if (force) {
        KRXPlayQueue::purge();
        stopActivePlayer();
    } else {
        pf::Ref<KRXDataClient> source =
            _dataClientForRequestArguments(arguments, _dataServerForRequestArguments(arguments));
        const bool queueing = KRXPlayQueue::isQueueingEnabled();
        // Without force, an active queue can turn the request down. 916 means that it cannot take
        // items from this source. 914 means that the remote wants to play a whole group now but
        // did not say what should become of the queue; a query naming a single item is let
        // through.
        if (queueing && !KRXPlayQueue::isQueueValidForDataClient(source.get())) return respond(request, 916);
        if (!hasClear && queueing && playsNow && hasQuery &&
            !mentionsAny(queryText, {"dmap.itemid", "dmap.containeritemid"}))
            return respond(request, 914);
        if (playsNow && (!queueing || clear)) stopActivePlayer();
    }

    pf::Ref<KRXDataClient> client = _dataClientWithMachineID(machineID);
    if (!client || client->status() != 2) return respond(request, 500);
    auto query = newItemsQuery();
    int32_t sortType = _daapSortTypeFromSortStr(arguments["sort"].stringValue());
    std::string filterType, filterValue;
    const bool hasFilter = _filterTypeAndValueFromString(&filterType, &filterValue, arguments["queuefilter"].stringValue());
    pf::Ref<KRXDataQueryFilter> queueFilter = hasFilter ? _krxFilterWithQueueFilterType(filterType, filterValue) : nullptr;
    std::string key;
    std::optional<uint64_t> reference = _dmapItemIDFromQueueQueryStr(queryText, &key);
    std::string grouping;
    // Read again rather than reused, since the purge and the stop above may have changed it. The
    // completion reads it once more for the same reason, as time passes while the query runs.
    const bool queueing = KRXPlayQueue::isQueueingEnabled();

    if (arguments["query-modifier"].stringValue() == "containers") {
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
            kKRXDataPropertyPlaylistID, 0, pf::Value(int64_t(reference.value_or(0)))));
        // The ID named the container, not an item in it, so it must not be searched for among the
        // results; playback starts at the first.
        reference.reset();
    } else if (hasFilter && filterType == "playlist" &&
               (key == "dmap.containeritemid" || (key == "dmap.itemid" && mode == 1 && !queueing))) {
        // The filter fetches the whole playlist and the reference is kept, so that the completion
        // can find the chosen item in it.
        if (queueFilter) query->addDataQueryFilter(queueFilter);
        if (machineID != 0 && arguments["sort"].stringValue() == "physical") grouping = kKRXDataPropertyPlaylist;
    } else if (!hasFilter || queueing || filterType == "playlist") {
        // Here the request's own criteria decide the items. The reference is dropped at the end
        // because the results are already what was asked for, with no starting item to look up.
        bool present = false;
        SearchCriteriaList* criteria = LMServerRequestGetQueryCriteria(request, &present);
        if (!_addCriteriaFiltersToQuery(query.get(), present ? criteria : nullptr, machineID != 0))
            return respond(request, 500);
        if (sortType == 0 && (!hasQuery || mentionsAny(queryText, {"daap.songalbumid", "daap.songartistid",
                                                                    "daap.songgenre", "daap.songcomposer"})))
            sortType = 2;
        reference.reset();
    } else {
        // With no active queue, the filter widens the request to the whole album, artist, genre or
        // similar. The reference stays, so playback can start at the chosen item and carry on
        // through the rest.
        if (queueFilter) query->addDataQueryFilter(queueFilter);
        if (sortType == 0 && (filterType == "album" || filterType == "artist" || filterType == "genre" ||
                              filterType == "composer"))
            sortType = 2;
    }
    if (auto songs = MusicLibraryQueriesInterface::songsAndMusicVideosFilter(true)) query->addDataQueryFilter(songs);
    MusicLibraryQueriesInterface::lumoraLPFilter(query.get());
    // A grouping set above for the physical playlist order wins over the sort type. A sort type
    // without a sort string leaves the query ungrouped.
    if (grouping.empty())
        if (const char* sort = KRXServerDAAPRequestHandler::krxSortStringForDAAPSortType(sortType)) grouping = sort;
    if (!grouping.empty()) {
        query->setGroupingProperty(grouping);
        query->setGroupingDirection(KRXServerDACPArgumentIsTrue(arguments["invert-sort-order"])
                                        ? kKRXDataQueryGroupingDescending
                                        : kKRXDataQueryGroupingAscending);
    }

    // Runs after this handler has returned, hence the capture by value. Each path returns a status
    // other than 0, so the pending answer is finished as soon as this ends.
    auto added = [=](KRXDataQuery* finished, const auto&) -> int32_t {
        std::vector<pf::Ref<KRXDataItem>> items;
        for (const pf::Value& result : finished->results().arrayValue())
            if (auto item = result.objectValueAs<KRXDataItem>()) items.push_back(item);
        if (finished->status() != kQueryFinished || items.empty()) return 500;
        int64_t start = 0;
        // For machine 0 a container item ID is used as an index into the results: 3 of 10 items
        // starts at 3, while 12 of 10 falls back to 0. In the other cases the ID is looked up in
        // the results, and one that is not found leaves the start at 0.
        if (reference && machineID == 0 && key == "dmap.containeritemid") {
            start = int64_t(*reference) < int64_t(items.size()) ? int64_t(*reference) : 0;
        } else if (reference) {
            const char* property = key == "dmap.itemid" ? (machineID != 0 ? kKRXDataPropertyDAAPItemID : kKRXDataPropertyID)
                                                        : kKRXDataPropertyPlaylistItemID;
            for (size_t i = 0; i < items.size(); ++i)
                if (uint64_t(items[i]->valueForProperty(property).intValue()) == *reference) {
                    start = int64_t(i);
                    break;
                }
        }
        KRXPlayQueueTrackList::MediaList assets;
        // Queueing one entry of a playlist, at the end or as next, adds that entry alone;
        // otherwise the whole result goes in. The index is valid because an empty result has
        // already been answered with 500.
        if (filterType == "playlist" && key == "dmap.containeritemid" && (mode == 0 || mode == 3) && !hasClear && reference)
            assets = GXMediaUtilities::mediaAssetsFromMediaItems({items[size_t(start)]});
        else
            assets = GXMediaUtilities::mediaAssetsFromMediaItems(items);
        _wakeDevice();
        const bool queueingNow = KRXPlayQueue::isQueueingEnabled();
        // Mode 0 adds to the queue, 3 plays next, 1 plays now, and 2 shuffles and then goes on as
        // 1. Other modes change nothing and still answer 204.
        switch (mode) {
        case 0: KRXPlayQueue::enqueueAssetsActionAskUser(assets, KRXPlayQueueActionAddToQueue, false); break;
        case 3: KRXPlayQueue::enqueueAssetsActionAskUser(assets, KRXPlayQueueActionPlayNext, false); break;
        case 2: {
            static std::mt19937 shuffler{std::random_device{}()};
            std::shuffle(assets.begin(), assets.end(), shuffler);
            [[fallthrough]];
        }
        case 1:
            // An active queue that is to be kept gets the items as a play-now action. With
            // clear-previous true, or no active queue, playback starts afresh from the starting
            // item instead.
            if (hasClear && !clear && queueingNow) {
                KRXPlayQueue::enqueueAssetsActionAskUser(assets, KRXPlayQueueActionPlayNow, false);
            } else if (queueingNow && !hasClear) {
                // The start was found among the data items, so it is checked against the asset
                // list before it is used there.
                if (filterType == "playlist" && reference && size_t(start) < assets.size())
                    KRXPlayQueue::enqueueAssetsActionAskUser({assets[size_t(start)]}, KRXPlayQueueActionPlayNow, false);
                else
                    KRXPlayQueue::enqueueAssetsActionAskUser(assets, KRXPlayQueueActionPlayNow, false);
            } else if (!_startPlaybackWithItems(assets, start, 0, 0)) {
                return 500;
            }
            break;
        default: break;
        }
        return 204;
    };
    // The request stays open from here. The completion's status answers it, or a 500 after 30
    // seconds if none has come by then.
    pf::make<KRXServerDACPPendingAnswer>(request, added)->start(client, query);
}

void KRXServerDACPRequestHandler::handlePlayQueueEditStartMerrowRequest(KRXServerRequest* request,
                                                                        const pf::Value& arguments) {
    const bool hasClear = arguments.containsKey("clear-previous");
    const bool clear = KRXServerDACPArgumentIsTrue(arguments["clear-previous"]);
    const bool hasForce = arguments.containsKey("force");
    pf::Ref<KRXDataClient> client = _dataClientForRequestArguments(arguments, _dataServerForRequestArguments(arguments));
    // With an active queue and neither argument given, the remote has to decide first: 914 if the
    // queue could take this source, 916 if not. Only the presence of force is looked at, not its
    // value.
    if (KRXPlayQueue::isQueueingEnabled() && !hasClear && !hasForce)
        return respond(request, KRXPlayQueue::isQueueValidForDataClient(client.get()) ? 914 : 916);
    std::optional<uint64_t> seed = _dmapItemIDFromQueueQueryStr(arguments["query"].stringValue(), nullptr);
    // The seed is the item that the mix is built from, so a missing, unreadable or zero ID ends
    // the request here, before the queue is touched.
    if (!client || !seed || *seed == 0) return respond(request, 500);
    auto query = newMerrowSeedQuery(client, *seed, true);
    auto started = [hasClear, clear, hasForce](KRXDataQuery* finished, const pf::Ref<KRXServerDACPPendingAnswer>& pending) {
        const pf::Value results = finished->results();
        const bool found = finished->status() == kQueryFinished && results.count() > 0;
        // Asked to keep the queue: the mix plays now in front of it.
        if (found && hasClear && !clear && !hasForce && KRXPlayQueue::isQueueingEnabled()) {
            std::vector<pf::Ref<KRXDataItem>> items;
            for (const pf::Value& result : results.arrayValue())
                if (auto item = result.objectValueAs<KRXDataItem>()) items.push_back(item);
            KRXPlayQueue::enqueueAssetsActionAskUser(GXMediaUtilities::mediaAssetsFromMediaItems(items),
                                                     KRXPlayQueueActionPlayNow, false);
            return int32_t(204);
        }
        // The old queue goes only once the seed query has found something; a failed one leaves it
        // in place.
        if (found) KRXPlayQueue::purge();
        // From here on the reply carries no content type. The next step receives the pending
        // answer as well, so it can return a status now or return 0 and finish later.
        pending->setMimeType(nullptr);
        return dacpMerrowItemsQueryCompleted(finished, pending);
    };
    pf::make<KRXServerDACPPendingAnswer>(request, started)->start(client, query);
}
