// Play, cue, Merrow seed and radio station requests. A request that names a container, a query
// or a mix becomes an items query on the library's client, answered once the player has the
// items (204) or when the query fails or finds nothing (500); what can be refused at once is
// answered at once.

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXMediaPlayerManager.h"
#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "music/KRXPlayQueue.h"
#include "music/MusicLibraryQueriesInterface.h"
#include "music/MusicMerrowMixesInterface.h"
#include "platform/base/Error.h"
#include "platform/base/Strings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXAcquisitionProperties.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "platform/services/KRXPowerManager.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioDataClientInterface.h"
#include "radio/service/KRXRadioUtilites.h"
#include "settings/store/KRXSettingsFacade.h"
#include "sharing/library/KRXLNSManagerInterface.h"
#include "sharing/server/KRXServerDACPPendingAnswer.h"
#include "sharing/server/KRXServerDACPRequestHandler.h"
#include "sharing/server/KRXServerDAAPRequestHandler.h"
#include "sharing/server/KRXServerUtilites.h"
#include "sharing/server/KRXTapdeckManagerInterface.h"

#include <cstdlib>
#include <functional>

namespace {

using Pending = KRXServerDACPPendingAnswer;

constexpr uint32_t kMerrowMixKind = 16;
constexpr int32_t kPlaying = 3;
constexpr int32_t kClientConnected = 2;
constexpr int32_t kQueryFinished = 4;
constexpr uint32_t kSharedLibraryClientType = 2;
constexpr uint32_t kCloudClientType = 32;

// The callers below read 0 as "the request named nothing here", so 0 cannot serve as a real
// container, item or group ID.
uint64_t specID(SearchCriteriaList* list) { return KRXServerDAAPRequestHandler::idFromCriteriaList(list); }

pf::Ref<KRXDataQueryFilter> equalTo(const char* property, pf::Value value) {
    return KRXDataQueryFilter::filterWithPropertyOpValue(property, 0, std::move(value));
}

// The items a query gave, in order.
std::vector<pf::Ref<KRXDataItem>> itemsOf(const pf::Value& results) {
    std::vector<pf::Ref<KRXDataItem>> items;
    // Results that are not data items are dropped, so the list can be shorter than the raw
    // results. Positions used later count in this shortened list: from item, other, item, the
    // second item gets index 1, not 2.
    for (const pf::Value& result : results.arrayValue())
        if (auto item = result.objectValueAs<KRXDataItem>()) items.push_back(item);
    return items;
}

pf::Value presentationOptions() { return pf::Value::dictionary({{"resumeMenuDisabled", true}}); }

// Repeat states 0, 1 and 2 are the player's modes 0, 2 and 1; the user's setting follows.
void applyRepeatState(const pf::Ref<GXMediaPlayer>& player, int64_t state) {
    static const int32_t kPlayerMode[] = {0, 2, 1};
    // An unknown state leaves both the player and the stored setting as they were. The test also
    // keeps the index inside the three-entry table.
    if (state < 0 || state > 2) return;
    player->setRepeatMode(kPlayerMode[state]);
    KRXSettingsFacade::sharedInstance()->setMusicRepeatMode(kPlayerMode[state]);
}

pf::Ref<GXMediaPlayer> activePlayer() {
    auto* manager = GXMediaPlayerManagerInterface::shared();
    return manager ? manager->activePlayer() : nullptr;
}

void dismissErrors() {
    if (auto* manager = GXMediaPlayerManager::existingInstance()) manager->dismissErrorsIfNeeded();
}

// Null stands for no manager, an empty list or a refusal by the manager alike. The error object is
// needed for the call but is then dropped, so callers can only report a general failure.
pf::Ref<GXMediaPlayer> playerForList(int64_t index, const GXMediaPlayer::AssetList& assets) {
    auto* manager = GXMediaPlayerManagerInterface::shared();
    if (!manager || assets.empty()) return nullptr;
    pf::Ref<pf::Error> error;
    return manager->playerForMediaAssetAtIndexInTrackList(index, assets, &error);
}


}  // namespace

// Libraries.

uint64_t KRXServerDACPRequestHandler::machineIDForArguments(const pf::Value& arguments) {
    // Gives 0 both when no server is found and when the server's ID is of another type than
    // KRXLNSDataServerID. The play code reads 0 as the default server's own library, so this
    // number decides which kind of library a request goes to.
    pf::Ref<KRXDataServer> server = _dataServerForRequestArguments(arguments);
    auto id = server ? server->serverID().objectValueAs<KRXLNSDataServerID>() : nullptr;
    return id ? id->machineID() : 0;
}

pf::Ref<KRXDataClient> KRXServerDACPRequestHandler::_dataClientWithMachineID(uint64_t machineID) {
    // Zero stands for the default server and never enters the search. A number that matches no
    // lanshare gives null instead of falling back to the default library, so a request cannot end
    // up playing from a library it did not name.
    if (machineID == 0) return KRXDataServer::defaultServer()->dataClientOfType(kCloudClientType);
    auto* lanshare = KRXLNSManagerInterface::shared();
    if (!lanshare) return nullptr;
    for (const auto& server : lanshare->lansharesOfTypes(kSharedLibraryClientType))
        if (auto id = server->serverID().objectValueAs<KRXLNSDataServerID>(); id && id->machineID() == machineID)
            return server->dataClientOfType(kSharedLibraryClientType);
    return nullptr;
}

pf::Ref<KRXDataClient> KRXServerDACPRequestHandler::_dataClientForRequestArguments(const pf::Value& arguments,
                                                                                 const pf::Ref<KRXDataServer>& server) {
    // The presence of the argument decides, whatever its value. When it is there but no server was
    // found, the result is null and not the cloud client.
    if (arguments.containsKey("srcservice")) return server ? server->dataClientOfType(kSharedLibraryClientType) : nullptr;
    return KRXDataServer::defaultServer()->dataClientOfType(kCloudClientType);
}

// Queries.

pf::Ref<KRXDataQuery> KRXServerDACPRequestHandler::newItemsQuery() {
    // The playlist item ID in this list matters to the play path: dacpPlayRequestQueryCompleted
    // compares it with the item the remote asked for to find the position to start from.
    auto query = pf::make<KRXDataQuery>(1);
    for (const char* property :
         {kKRXDataPropertyName, kKRXDataPropertyCollectionName, kKRXDataPropertyArtistName, kKRXDataPropertyGenre,
          kKRXDataPropertyDuration, kKRXDataPropertyMediaType, kKRXDataPropertyContentRating,
          kKRXDataPropertyExtendedContentRating, kKRXDataPropertyMediaItemPlaybackURL, kKRXDataPropertyAlbumIDForItem,
          kKRXDataPropertyArtistIDForMedia, kKRXDataPropertyBookmarkTime, kKRXDataPropertyHasBeenPlayed,
          kKRXDataPropertyUserPlayCount, kKRXDataPropertyDescription, kKRXDataPropertyLongDescription,
          kKRXDataPropertyRentalStartDate, kKRXDataPropertyRentalDurationSeconds,
          kKRXDataPropertyRentalPlaybackStartDate, kKRXDataPropertyRentalPlaybackDurationSeconds,
          kKRXDataPropertyPlaylistItemID})
        query->addProperty(property);
    return query;
}

int32_t KRXServerDACPRequestHandler::_daapSortTypeFromSortStr(const std::string& sort) {
    // The result is the position in this table plus one, so "album" gives 2, and an unknown or
    // empty name gives 0. The order is therefore part of the meaning: the number is later handed
    // to krxSortStringForDAAPSortType, and moving an entry would change the sort it selects.
    static const char* const kSorts[] = {"artist", "album", "name", "releasedate", "dateadded", "dateplayed"};
    for (int32_t i = 0; i < 6; ++i)
        if (sort == kSorts[i]) return i + 1;
    return 0;
}

bool KRXServerDACPRequestHandler::_addCriteriaFiltersToQuery(KRXDataQuery* query, SearchCriteriaList* criteria,
                                                            bool sharedLibrary) {
    if (!criteria || SearchCriteriaListBeginAccess(criteria) != 0) return true;
    // The translation reads the criteria list and so has to run between opening and closing the
    // access. Its result is tested only after the close, which keeps the refusal path from leaving
    // the list open.
    auto filters = KRXServerDAAPRequestHandler::sharedInstance()->krxFiltersForCriteriaList(criteria, 1);
    (void)SearchCriteriaListEndAccess(criteria);  // the access opened above always closes
    // A query that cannot be translated faithfully is refused, never widened.
    if (!filters) return false;
    // Filters are adjusted in place before they are added. With sharedLibrary set, a filter on the
    // ID property keeps its operator and value and changes only its property, so ID 42 becomes
    // DAAP item ID 42. Filters on other properties go in unchanged.
    for (auto& filter : *filters) {
        if (!filter) continue;
        // A shared library numbers its items by their DAAP ids.
        if (sharedLibrary && filter->property() == kKRXDataPropertyID)
            filter = KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyDAAPItemID, filter->op(), filter->value());
        query->addDataQueryFilter(filter);
    }
    return true;
}

// Requests.

void KRXServerDACPRequestHandler::handlePlayRequest(KRXServerRequest* request) {
    const pf::Value arguments = argumentsForRequest(request);
    const uint64_t machineID = machineIDForArguments(arguments);
    // For these kinds handleDACPRequest has already made sure that a named shared library is
    // connected. Kind 450 gets no machine ID because its handler works on the default server alone
    // and turns srcservice away itself.
    switch (LMServerRequestGetKind(request)) {
    case 401: case 405: return handlePlayOrCueRequest(request, arguments, machineID);
    case 450: return handleMerrowSeedRequest(request, arguments);
    case 453: return handlePlayQueueEditAddRequest(request, arguments, machineID);
    default: return respond(request, 500);
    }
}

// Gathers the request into a PlaySpec and then tries the answers from special to general: the mix
// refusal, a radio station, a single cloud item, and last the container or query path of
// handlePlayRequestWithSpec. The database shortcuts are for kind 401; a 405 passes them by.
void KRXServerDACPRequestHandler::handlePlayOrCueRequest(KRXServerRequest* request, const pf::Value& arguments,
                                                         uint64_t machineID) {
    const int32_t kind = LMServerRequestGetKind(request);
    PlaySpec spec;
    spec.machineID = machineID;
    spec.containerName = arguments["playlist-name"].stringValue();
    // Missing or non-numeric text reads as 0 here, which differs from the mix kind, so the
    // container is then handled as an ordinary playlist.
    spec.playlistKind = uint32_t(std::strtoul(arguments["special-playlist-kind"].stringValue().c_str(), nullptr, 10));
    spec.containerID = specID(LMServerRequestGetContainerSpec(request));
    spec.containerItemID = specID(LMServerRequestGetContainerItemSpec(request));
    // argumentsForURL leaves this one argument percent-encoded. It is kept that way in the spec
    // and decoded in handlePlayRequestWithSpec when a shared library needs the text.
    spec.querySpecifier = arguments["query"].stringValue();
    bool present = false;
    // The list counts only when the present flag is set. From here on a null spec.criteria means
    // that the request has no usable query.
    SearchCriteriaList* criteria = LMServerRequestGetQueryCriteria(request, &present);
    spec.criteria = present ? criteria : nullptr;
    spec.sortType = _daapSortTypeFromSortStr(arguments["sort"].stringValue());
    spec.invertedSort = KRXServerDACPArgumentIsTrue(arguments["invert-sort-order"]);
    const std::string& index = arguments["index"].stringValue();
    // A missing index means the first item. Text that is not a number gives -1 together with
    // malformedIndex, because the two play paths differ: the query path treats -1 as "let the
    // player manager choose", while the loaded list refuses the request.
    std::optional<int64_t> number = index.empty() ? std::optional<int64_t>(0) : KRXServerDACPWholeNumber(index);
    spec.index = number.value_or(-1);
    spec.malformedIndex = !number;
    // A missing state reads as 0, and 0 is applied, not ignored: a play request that leaves out
    // both arguments turns shuffle off and sets repeat to mode 0, in the stored setting as well.
    spec.shuffleState = KRXServerDACPWholeNumber(arguments["dacp.shufflestate"].stringValue()).value_or(0);
    spec.repeatState = KRXServerDACPWholeNumber(arguments["dacp.repeatstate"].stringValue()).value_or(0);

    // A mix would replace what the user queued: the remote asks again with "clear-previous".
    if (KRXPlayQueue::isQueueingEnabled() && spec.playlistKind == kMerrowMixKind &&
        !KRXServerDACPArgumentIsTrue(arguments["clear-previous"]) && clientSharingVersionIsAtLeast(request, 1, 2))
        return respond(request, 917);

    // The numbers match those that addNowPlayingSpecToBuffer reports: 1 for a cloud item, 2 for
    // radio and 3 for a rental. A remote can thus send back the database it was shown, and a
    // change on one side has to be made on the other.
    const uint64_t database = specID(LMServerRequestGetDatabaseSpec(request));
    if (kind == 401 && database == 2) return _handleRadioPlayRequest(request, spec.containerID);
    if (kind == 401 && (database == 1 || database == 3)) {
        // The container item is preferred and the plain item spec is the fallback. When both are 0
        // neither cloud handler is called, and the request goes on to the container or query path.
        const uint64_t item = spec.containerItemID ? spec.containerItemID : specID(LMServerRequestGetItemSpec(request));
        // The media core reads the flag from "force"; remotes name it "force-rental-playback".
        const bool force = LMServerRequestGetForceRentalPlayback(request) ||
                           KRXServerDACPArgumentIsTrue(arguments["force-rental-playback"]);
        if (item != 0 && database == 3) return _handleCloudRentalPlayRequest(request, item, force);
        if (item != 0) return _handleCloudPurchasedPlayRequest(request, item);
    }
    // A shared library gets the remote's query only as the server's parser accepted it.
    if (machineID != 0 && arguments.containsKey("query") && !spec.criteria) return respond(request, 400);
    // A zero means that the request has been handed to a pending answer, which will reply later.
    // Any other status has not been sent yet and is sent here, so the request gets one reply
    // either way.
    if (int32_t status = handlePlayRequestWithSpec(request, spec)) respond(request, status);
}

// Returns 0 once a query is under way, or the status the caller must send. A spec with neither a
// container nor a query does not search at all: it moves within the list the player already has.
int32_t KRXServerDACPRequestHandler::handlePlayRequestWithSpec(KRXServerRequest* request, const PlaySpec& spec) {
    if (spec.containerID == 0 && !spec.criteria)
        return playIndexOfLoadedList(spec.index, spec.malformedIndex) ? 204 : 501;
    pf::Ref<KRXDataClient> client = _dataClientWithMachineID(spec.machineID);
    if (!client || client->status() != kClientConnected) return 501;

    auto query = newItemsQuery();
    // The completion receives nothing but the query, so whatever it needs later travels on the
    // query under these keys: the client, the kind of query, the start position and the shuffle
    // and repeat states. The key strings must be the same there and here.
    query->setObjectForKey(pf::Value(pf::Ref<pf::Object>(client)), "VQQueryDataClient");
    // A query wins over a container when the spec has both; the container ID is then left out of
    // the search.
    if (spec.criteria) {
        if (spec.machineID != 0) {
            // The shared library's client encodes the text again as one parameter value.
            std::optional<std::string> text = pf::percentDecode(spec.querySpecifier);
            // An escape sequence that cannot be decoded refuses the request before any query is
            // submitted.
            if (!text) return 501;
            query->addDataQueryFilter(equalTo(kKRXDataPropertyQualifiedFilter, pf::Value(*text)));
        } else {
            // The box's own library gets the parsed criteria as separate filters instead of the
            // text. A refusal here also ends the request before anything is submitted.
            if (!_addCriteriaFiltersToQuery(query.get(), spec.criteria, false)) return 501;
            query->setObjectForKey(pf::Value(true), "VQCloudDataClientQuery");
        }
    } else {
        // For a mix the container is the seed playlist and not the list to play, so its ID goes
        // into a different filter. The flag and the name set here steer the completion to the mix
        // player.
        if (spec.playlistKind == kMerrowMixKind) {
            query->setObjectForKey(pf::Value(true), "VQMerrowMixQuery");
            query->setObjectForKey(pf::Value(spec.containerName), "VQMerrowMixName");
            if (spec.machineID != 0) query->setObjectForKey(pf::Value(true), "isMerrowItemID");
            query->addDataQueryFilter(equalTo(kKRXDataPropertyMerrowSeedPlaylistID, pf::Value(int64_t(spec.containerID))));
        } else {
            query->addDataQueryFilter(equalTo(kKRXDataPropertyPlaylistID, pf::Value(int64_t(spec.containerID))));
        }
        query->addProperty(kKRXDataPropertyPlaylistItemID);
    }
    // A sort type without a sort string, such as 0 for a missing argument, is expected to give
    // null. The query then has no grouping, and the inverted flag has no effect.
    if (const char* grouping = KRXServerDAAPRequestHandler::krxSortStringForDAAPSortType(spec.sortType)) {
        query->setGroupingProperty(grouping);
        query->setGroupingDirection(spec.invertedSort ? kKRXDataQueryGroupingDescending : kKRXDataQueryGroupingAscending);
    }
    // A container in a shared library starts at an item ID; the other requests start at a
    // position. Just one of the two keys is set, and the completion tells them apart by that. An
    // item ID of 0 matches nothing there, which leaves the choice of the first item to the player
    // manager.
    if (!spec.criteria && spec.machineID != 0)
        query->setObjectForKey(pf::Value(int64_t(spec.containerItemID)), "VQPlayBackItemID");
    else
        query->setObjectForKey(pf::Value(spec.index), "VQPlayBackItemIndex");
    query->setObjectForKey(pf::Value(spec.shuffleState), "VQPlayBackShuffleMode");
    query->setObjectForKey(pf::Value(spec.repeatState), "VQPlayBackRepeatMode");
    pf::make<Pending>(request, [](KRXDataQuery* finished, const auto&) { return dacpPlayRequestQueryCompleted(finished); })
        ->start(client, query);
    // The pending answer owns the reply from here on; a status returned now would make the caller
    // answer as well.
    return 0;
}

int32_t KRXServerDACPRequestHandler::dacpPlayRequestQueryCompleted(KRXDataQuery* query) {
    const std::vector<pf::Ref<KRXDataItem>> items = itemsOf(query->results());
    // Items are counted after the filtering in itemsOf, so a finished query whose results hold no
    // data item fails like an empty one.
    if (query->status() != kQueryFinished || items.empty()) return 500;
    const int64_t shuffle = query->objectForKey("VQPlayBackShuffleMode").intValue();
    const int64_t repeat = query->objectForKey("VQPlayBackRepeatMode").intValue();
    auto client = query->objectForKey("VQQueryDataClient").objectValueAs<KRXDataClient>();
    // The start position is found in items but used in assets, so the two lists need to stay in
    // the same order.
    const GXMediaPlayer::AssetList assets = GXMediaUtilities::mediaAssetsFromMediaItems(items);

    // This flag comes from newMerrowSeedQuery, and the first item is taken to be the seed itself.
    // The seed and the results are left on the client under fixed keys. If the seed is not what is
    // playing now, control falls through and the list starts like any other.
    if (query->objectForKey("VQMerrowQuery").boolValue()) {
        if (client) {
            client->setObjectForKey(pf::Value(pf::Ref<pf::Object>(items.front())), "KRXMerrowSeedItemKey");
            client->setObjectForKey(query->results(), kKRXDataPropertyMerrowPlaylistItems);
        }
        // The seed already plays: the mix follows it and playback simply goes on.
        pf::Ref<GXMediaPlayer> player = activePlayer();
        pf::IRef<GXMediaAsset> media = player ? player->media() : nullptr;
        // Asset IDs are text and item IDs are numbers, so the number is written out in decimal
        // before the comparison.
        const std::string seedID = std::to_string(items.front()->valueForProperty(kKRXDataPropertyID).intValue());
        if (media && media->assetID() == seedID) {
            // The seed is already playing and must not come round again, so the list handed over
            // starts at the second asset. If the results are 7, 12 and 30 while 7 plays, only 12
            // and 30 follow.
            player->setMediaAsCurrentlyPlayingAppendingTrackList(GXMediaPlayer::AssetList(assets.begin() + 1, assets.end()));
            // Shuffle goes off whatever state the query carries, so the mix runs in the order in
            // which it was returned.
            player->setShufflePlayback(false);
            applyRepeatState(player, repeat);
            _wakeDevice();
            return 204;
        }
    }

    pf::Ref<GXMediaPlayer> player;
    auto* mixes = MusicMerrowMixesInterface::shared();
    // Without a mixes object the query is played as an ordinary list by the other branch. With
    // one, the active player is put into state 0 before the mix player is requested, and the
    // shuffle and repeat states of the request are not applied.
    if (query->objectForKey("VQMerrowMixQuery").boolValue() && mixes) {
        if (auto playing = activePlayer()) playing->setStateWithError(0, nullptr);
        player = mixes->playerForMix(assets, query->objectForKey("VQMerrowMixName").stringValue());
        // The callback has just a plain pointer, so the query is wrapped in a counted reference
        // before it is passed on for use after this call.
        pf::Ref<KRXDataQuery> refill(query);
        mixes->enableSentry(refill, client);
    } else {
        // A stored position is used first, and an item ID is searched for otherwise. The loop ends
        // at the first match because index is then no longer negative: for playlist item IDs 11,
        // 25, 25 and a request for 25 it gives 1. With no match it stays at -1.
        int64_t index = -1;
        const pf::Value itemID = query->objectForKey("VQPlayBackItemID");
        // The type is tested and not the value, since position 0 is a valid request and must
        // differ from a missing key.
        if (query->objectForKey("VQPlayBackItemIndex").isNumber()) {
            index = query->objectForKey("VQPlayBackItemIndex").intValue();
        } else if (itemID.intValue() != 0) {
            const char* property = query->objectForKey("VQCloudDataClientQuery").boolValue() ? kKRXDataPropertyID
                                                                                             : kKRXDataPropertyPlaylistItemID;
            for (size_t i = 0; i < items.size() && index < 0; ++i)
                if (items[i]->valueForProperty(property).intValue() == itemID.intValue()) index = int64_t(i);
        }
        // A position outside the list is no failure on this path. With ten assets, index 10
        // becomes -1, and so does any index when the shuffle state is not 0. playIndexOfLoadedList
        // is stricter and refuses such an index.
        dismissErrors();
        // -1 leaves the first item to the player manager.
        player = playerForList(shuffle != 0 || index < 0 || index >= int64_t(assets.size()) ? -1 : index, assets);
        if (player) {
            // States other than 0 and 1 leave the player's shuffle setting alone, although they
            // too have made the start position -1.
            if (shuffle == 0 || shuffle == 1) player->setShufflePlayback(shuffle == 1);
            applyRepeatState(player, repeat);
        }
    }
    // Both branches meet here, so a mix or a list that gave no player fails before the device is
    // woken.
    if (!player) return 500;
    _wakeDevice();
    _startPlaybackWithPlayer(player);
    return 204;
}

// Starting playback.

void KRXServerDACPRequestHandler::_wakeDevice() { KRXPowerManager::wakeDevice(); }

// The player is put on screen first and set playing afterwards. A missing manager skips the
// presentation but not the playback.
void KRXServerDACPRequestHandler::_startPlaybackWithPlayer(const pf::Ref<GXMediaPlayer>& player) {
    if (auto* manager = GXMediaPlayerManager::existingInstance()) manager->presentPlayer(player, presentationOptions());
    // A player that already plays is left alone, so it does not get the same state set a second
    // time.
    if (player->playerState() != kPlaying) player->setStateWithError(kPlaying, nullptr);
}

// The counterpart of the list branch in dacpPlayRequestQueryCompleted for assets the caller
// already has. It checks for a negative index but not against the length of the list, so keeping
// the index below that length is up to the caller. False means that no player was made and nothing
// was started.
bool KRXServerDACPRequestHandler::_startPlaybackWithItems(const GXMediaPlayer::AssetList& items, int64_t index,
                                                          int64_t shuffle, int64_t repeat) {
    dismissErrors();
    pf::Ref<GXMediaPlayer> player = playerForList(index < 0 || shuffle != 0 ? -1 : index, items);
    if (!player) return false;
    if (shuffle == 0 || shuffle == 1) player->setShufflePlayback(shuffle == 1);
    applyRepeatState(player, repeat);
    _wakeDevice();
    _startPlaybackWithPlayer(player);
    return true;
}

// Stops quietly at the first missing piece: asset, manager or player. Those checks come before the
// device is woken and the presentation ended, so a failed start leaves what is on screen
// untouched.
void KRXServerDACPRequestHandler::_startPlaybackOfDataItem(const pf::Ref<KRXDataItem>& item) {
    auto asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item);
    auto* manager = GXMediaPlayerManager::existingInstance();
    if (!asset || !manager) return;
    pf::Ref<pf::Error> error;
    pf::Ref<GXMediaPlayer> player =
        manager->playerForMediaAsset(pf::IRef<GXMediaAsset>(pf::Ref<pf::Object>(asset), asset.get()), &error);
    if (!player) return;
    _wakeDevice();
    // The running presentation is ended only now that its replacement exists, and before the new
    // player is presented.
    manager->endPresentation();
    _startPlaybackWithPlayer(player);
}

// Playing from the loaded list.

bool KRXServerDACPRequestHandler::playIndexOfLoadedList(int64_t index, bool malformed) {
    pf::Ref<GXMediaPlayer> player = KRXTapdeckManagerInterface::sharedTouchablePlayer();
    if (!player || malformed) return false;
    // One copy of the list serves both the range check and the call below, so the index is checked
    // against the very list it is used with. A list of five accepts 0 to 4.
    const GXMediaPlayer::AssetList list = player->trackList();
    if (index < 0 || index >= int64_t(list.size())) return false;
    pf::Ref<pf::Error> error;
    const bool set = player->setMediaAtIndexInTrackList(index, list, &error);
    // Success needs both signs: a true result and no error object.
    if (!set || error) return false;
    if (player->playerState() != kPlaying)
        if (auto* manager = GXMediaPlayerManager::existingInstance()) manager->presentPlayer(player, presentationOptions());
    return true;
}

// The box's own libraries.

void KRXServerDACPRequestHandler::_handleRadioPlayRequest(KRXServerRequest* request, uint64_t stationID) {
    pf::Ref<KRXDataClient> radio = KRXRadioDataClientInterface::radioDataClient();
    if (!radio) return respond(request, 500);
    // The query has no filter. The completion gets the stations back and picks the one whose DAAP
    // container ID equals stationID, which is captured by value because the completion runs later.
    auto query = pf::make<KRXDataQuery>(4);
    pf::make<Pending>(request, [stationID](KRXDataQuery* finished, const auto&) -> int32_t {
        if (finished->status() != kQueryFinished) return 500;
        auto station = KRXServerDAAPRequestHandler::sharedInstance()
                           ->radioStationFromPlaylistsQueryResultsDaapContainerID(finished->results(), stationID)
                           .objectValueAs<KRXDataCollection>();
        // A station ID that matches nothing in the results ends here, before any playback is
        // touched.
        if (!station) return 500;
        KRXRadioUtilites::playbackStationInitialTracks(station, std::nullopt);
        return 204;
    })->start(radio, query);
}

void KRXServerDACPRequestHandler::_handleCloudRentalPlayRequest(KRXServerRequest* request, uint64_t itemID,
                                                                bool forcePlayback) {
    auto cloud = KRXCloudDataClient::cloudDataClient();
    if (!cloud) return respond(request, 500);
    auto query = pf::make<KRXDataQuery>(1);
    // Both filters have to match, so an item with this ID that is not a rental is not found and
    // cannot be started through this path.
    query->addDataQueryFilter(equalTo(kKRXDataPropertyID, pf::Value(int64_t(itemID))));
    query->addDataQueryFilter(equalTo(kKRXDataPropertyIsRental, pf::Value(true)));
    pf::make<Pending>(request, [forcePlayback](KRXDataQuery* finished, const auto&) -> int32_t {
        const pf::Value results = finished->results();
        // Exactly one match is required. Two results are refused like none, so that no rental is
        // started on a guess.
        if (finished->status() != kQueryFinished || results.count() != 1) return 500;
        auto item = results[0].objectValueAs<KRXDataItem>();
        if (!item) return 500;
        // A rental whose viewing has not begun starts its clock: the remote asks the user first.
        if (item->valueForProperty(kKRXDataPropertyRentalPlaybackStartDate).isNull() && !forcePlayback) return 911;
        _startPlaybackOfDataItem(item);
        return 204;
    })->start(cloud, query);
}

void KRXServerDACPRequestHandler::_handleCloudPurchasedPlayRequest(KRXServerRequest* request, uint64_t itemID) {
    auto cloud = KRXCloudDataClient::cloudDataClient();
    if (!cloud) return respond(request, 500);
    auto query = pf::make<KRXDataQuery>(1);
    // Buying parameters and price are requested on top of the defaults because the completion
    // decides with them whether the item may be acquired.
    query->addProperty(kKRXDataPropertyBuyParameters);
    query->addProperty(kKRXDataPropertyPrice);
    query->addDataQueryFilter(equalTo(kKRXDataPropertyID, pf::Value(int64_t(itemID))));
    // The completion may wait for a while, and a weak reference keeps it from holding the client
    // alive. If the client is gone by then, the remote gets 500.
    pf::Weak<KRXCloudDataClient> weakCloud(cloud);
    pf::make<Pending>(request, [weakCloud](KRXDataQuery* finished, const pf::Ref<Pending>& answer) -> int32_t {
        const pf::Value results = finished->results();
        if (results.count() != 1) return 404;
        auto item = results[0].objectValueAs<KRXDataItem>();
        auto client = weakCloud.strongRef();
        // A missing item yields a null value and so an empty text, which the next test refuses.
        // That is why item can be used without another check afterwards.
        const pf::Value buyParameters = item ? item->valueForProperty(kKRXDataPropertyBuyParameters) : pf::Value();
        if (!client || buyParameters.stringValue().empty()) return 500;
        // A remote may fetch again what the user owns; it never buys.
        if (item->valueForProperty(kKRXDataPropertyPrice).doubleValue() != 0) return 500;
        // The inner block holds the pending answer itself, so the answer lives until the
        // acquisition reports back.
        client->acquireWithPropertiesCompletionBlock(
            KRXAcquisitionProperties::acquisitionPropertiesWithBuyParamsUrlbagKey(buyParameters.stringValue(), ""),
            [answer, item](int32_t status, const pf::Value&, const pf::Value& acquired) {
                auto first = acquired[0].objectValueAs<KRXDataItem>();
                if (status != KRXCloudDataClient::kAcquisitionDone || !first) return answer->finish(500);
                // The acquired item remembers the library item it came from. nowPlayingItemFor
                // reads this key to report the library item to remotes instead of the acquired
                // copy.
                first->setValueWithoutTransactionForProperty(pf::Value(pf::Ref<pf::Object>(item)), "originalDataItem");
                _startPlaybackOfDataItem(first);
                answer->finish(204);
            });
        // Zero says that the reply is still to come; the block above sends it through
        // answer->finish.
        return 0;
    })->start(cloud, query);
}

// Merrow seeds.

pf::Ref<KRXDataQuery> KRXServerDACPRequestHandler::newMerrowSeedQuery(const pf::Ref<KRXDataClient>& client,
                                                                     uint64_t seedID, bool withDAAPItemID) {
    // The seed is not looked up. A data item holding just its ID is built for the client and
    // placed in the filter, and the two keys set at the end let the play completion recognise the
    // query and find its client.
    auto query = pf::make<KRXDataQuery>(1);
    MusicLibraryQueriesInterface::songProperties(query.get());
    auto seed = pf::make<KRXDataItem>(client);
    seed->setValueWithoutTransactionForProperty(pf::Value(int64_t(seedID)), kKRXDataPropertyID);
    // Both properties get the same number, for a library that knows its items by DAAP ID.
    if (withDAAPItemID) seed->setValueWithoutTransactionForProperty(pf::Value(int64_t(seedID)), kKRXDataPropertyDAAPItemID);
    query->addDataQueryFilter(equalTo(kKRXDataPropertyMerrowSeedItem, pf::Value(pf::Ref<pf::Object>(seed))));
    query->setObjectForKey(pf::Value(pf::Ref<pf::Object>(client)), "VQQueryDataClient");
    query->setObjectForKey(pf::Value(true), "VQMerrowQuery");
    return query;
}

void KRXServerDACPRequestHandler::handleMerrowSeedRequest(KRXServerRequest* request, const pf::Value& arguments) {
    // Seeding works on the cloud library only.
    if (arguments.containsKey("srcservice")) return respond(request, 500, {}, nullptr);
    pf::Ref<KRXDataClient> client = KRXDataServer::defaultServer()->dataClientOfType(kCloudClientType);
    if (!client) return respond(request, 500, {}, nullptr);
    auto query = newMerrowSeedQuery(client, specID(LMServerRequestGetItemSpec(request)), false);
    pf::make<Pending>(request, &dacpMerrowItemsQueryCompleted, nullptr)->start(client, query);
}

int32_t KRXServerDACPRequestHandler::dacpMerrowItemsQueryCompleted(KRXDataQuery* query,
                                                                 const pf::Ref<KRXServerDACPPendingAnswer>& pending) {
    // A seed that leads to no mix has its own status, so a remote can tell it from the general
    // 500.
    if (query->status() != kQueryFinished || query->results().count() == 0) return 907;
    // The remote is answered as soon as the mix is found, before playback starts. The status of
    // the play completion is therefore dropped, and the zero returned below says that no further
    // reply is due.
    pending->finish(204);
    (void)dacpPlayRequestQueryCompleted(query);
    return 0;
}

// New radio stations.

void KRXServerDACPRequestHandler::_handleAddRadioStationRequest(KRXServerRequest* request) {
    const uint64_t database = specID(LMServerRequestGetDatabaseSpec(request));
    const uint64_t itemID = specID(LMServerRequestGetItemSpec(request));
    const uint64_t groupID = specID(LMServerRequestGetGroupSpec(request));
    const uint8_t groupType = LMServerRequestGetGroupType(request);
    // Stations grow from a song or an artist, never an album.
    if ((itemID == 0 && groupID == 0) || (groupID != 0 && groupType != 1)) return respond(request, 400, {}, nullptr);
    int32_t seedType = LMServerRequestGetSeedType(request);
    // Without a stated seed type the IDs decide: a request with an item gets 1, and one with just
    // an artist gets 2. Type 2 later makes the station artist-based.
    if (seedType == 0) seedType = itemID != 0 ? 1 : 2;
    uint64_t machineID = 0;
    // The connection is tried only after the seed was checked, so a malformed request is refused
    // without waiting for a library.
    const int32_t connection = _connectToDataServer(request, argumentsForRequest(request), &machineID);
    if (connection == -1) return;  // runs again once the library has connected
    if (connection != 0) return respond(request, connection, {}, nullptr);
    // No query is started through this pending answer. Its timeout is armed by hand so that the
    // remote hears something even if the seed or the station never arrives.
    auto pending = pf::make<Pending>(request, Pending::Answer(), nullptr);
    pending->armTimeout();
    _radioStationSeedDataItem(itemID, groupID, database, machineID, [pending, seedType](const pf::Ref<KRXDataItem>& seed) {
        // The timeout may have answered while the seed was being fetched. Stopping here keeps a
        // station from being created after the remote was told that the request had ended.
        if (pending->answered()) return;
        if (!seed) return pending->finish(404);
        KRXRadioUtilites::playbackCreatingStationWithItemArtistBasedDisplayFailureCompletionHandler(
            seed, seedType == 2, false,
            [pending](bool success, const pf::Ref<pf::Error>&) { pending->finish(success ? 204 : 919); });
    });
}

void KRXServerDACPRequestHandler::_radioStationSeedDataItem(uint64_t itemID, uint64_t artistID, uint64_t databaseID,
                                                            uint64_t machineID, SeedCompletion completion) {
    // A machine ID takes precedence over the database number. The fetch flag separates libraries
    // that can be searched from radio, where the item now playing is the only possible seed.
    pf::Ref<KRXDataClient> client;
    bool fetch = false;
    if (machineID != 0) {
        client = _dataClientWithMachineID(machineID);
        fetch = true;
    } else if (databaseID == 1) {
        client = KRXDataServer::defaultServer()->dataClientOfType(kCloudClientType);
        fetch = true;
    } else if (databaseID == 2) {
        client = KRXRadioDataClientInterface::radioDataClient();
    }
    // When the wanted item is already playing from the same client, its data item is used directly
    // and no query is sent. Comparing the client matters because two libraries can use the same
    // ID.
    pf::Ref<KRXDataItem> playing = KRXServerUtilites::dataItemForAsset(KRXServerUtilites::nowPlayingAsset().get());
    if (client && playing && playing->dataClient() == client &&
        uint64_t(playing->valueForProperty(kKRXDataPropertyID).intValue()) == itemID)
        return completion(playing);
    // A radio track that is no longer playing, or an unknown database, ends with a null seed,
    // which the caller answers with 404.
    if (!fetch) return completion(nullptr);
    _radioStationDataItemSeed(itemID, artistID, client, std::move(completion));
}

// The completion is called once on either path, but not at the same time: at once when the client
// is missing or not connected, otherwise later on the main queue. Callers have to cope with both.
void KRXServerDACPRequestHandler::_radioStationDataItemSeed(uint64_t itemID, uint64_t artistID,
                                                            const pf::Ref<KRXDataClient>& client,
                                                            SeedCompletion completion) {
    if (!client || client->status() != kClientConnected) return completion(nullptr);
    auto query = pf::make<KRXDataQuery>(1);
    // With both IDs given the item must match both. With just an artist, any song of that artist
    // fits.
    if (itemID != 0) query->addDataQueryFilter(equalTo(kKRXDataPropertyID, pf::Value(int64_t(itemID))));
    if (artistID != 0) query->addDataQueryFilter(equalTo(kKRXDataPropertyArtistIDForMedia, pf::Value(int64_t(artistID))));
    for (const char* property :
         {kKRXDataPropertyName, kKRXDataPropertyArtistName, kKRXDataPropertyCollectionArtistName,
          kKRXDataPropertyCollectionName, kKRXDataPropertyGenre, kKRXDataPropertyAlbumIsCompilation,
          kKRXDataPropertyComposer, kKRXDataPropertyGaplessDurationCode, kKRXDataPropertyDateAdded,
          kKRXDataPropertyDateReleased, kKRXDataPropertyDuration})
        query->addProperty(property);
    // One item is enough as a seed, so the rest of an artist's songs is not asked for.
    query->setRange(KRXDataQueryMakeRange(0, 1));
    // The completion block gets no arguments, so it holds its own reference to the query to read
    // the status and results from it.
    pf::Ref<KRXDataQuery> submitted = query;
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, 1, pf::DispatchQueue::main(), [submitted, completion] {
            const pf::Value results = submitted->results();
            completion(submitted->status() == kQueryFinished && results.count() > 0
                           ? results[0].objectValueAs<KRXDataItem>()
                           : nullptr);
        });
}
