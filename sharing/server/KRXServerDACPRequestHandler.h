#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXMediaAsset;
class GXMediaPlayer;
class KRXDataClient;
class KRXDataItem;
class KRXDataQuery;
class KRXDataQueryFilter;
class KRXDataServer;
class KRXDMAPBuffer;
class KRXServerDACPPendingAnswer;
class KRXServerRequest;
struct SearchCriteriaList;
namespace pf {
class Notification;
class Timer;
}

// Answers the DACP requests of remote-control apps: the control interface, reading and setting
// the player's properties, the transport commands (carried out by the Tapdeck manager) and the
// now-playing description. The shared instance, made on first use, is this handler; tests may
// install a double. Main thread.
class KRXServerDACPRequestHandler : public pf::Object {
public:
    // The installed handler, else the one made on first use.
    static pf::Ref<KRXServerDACPRequestHandler> sharedInstance();
    // Null goes back to the handler made on first use.
    static void setSharedInstance(pf::Ref<KRXServerDACPRequestHandler> handler);

    // Every request is answered once, here or by the operation it is handed to.
    virtual void handleDACPRequest(KRXServerRequest* request);

    // Watches the players and the queue from here on: their changes reach the remotes' held
    // status requests, coalesced.
    KRXServerDACPRequestHandler();

    // The arguments of the request's query. "query" keeps its escapes (its quoting is read by
    // the criteria parser); every other value has "%5C'" read as "'" and is percent-decoded.
    // A component without "=" is skipped; a later key replaces an earlier one.
    static pf::Value argumentsForRequest(KRXServerRequest* request);
    static pf::Value argumentsForURL(const std::string& url);

    static void handleControlInterfacesRequest(KRXServerRequest* request);
    static void handleGetPropertyRequest(KRXServerRequest* request);
    // The status to answer; 0: nothing is sent.
    static int32_t handleSetPropertyRequest(KRXServerRequest* request);
    static int32_t _handleSetLikedStateRequest(KRXServerRequest* request, const pf::Value& value);

    // DACP values of the touchable player.
    static uint8_t playerState();
    static uint8_t shuffleState();
    static uint8_t repeatState();
    static uint32_t availableShuffleStates();
    static uint32_t availableRepeatStates();
    static uint32_t nowPlayingMediaKind();
    static uint32_t mediaKindForMedia(const GXMediaAsset* media);
    // Whether a remote may set the music volume (the user's setting).
    static bool volumeControllable();

    // Appends the now-playing description to an open container.
    static void addNowPlayingSpecToBuffer(KRXDMAPBuffer* buffer);

    // "playspec", "cue", "set-merrow-seed" and the play queue's "add": each answered once, at
    // once when it can be refused or served at once, else when its library query completes.
    static void handlePlayRequest(KRXServerRequest* request);
    static void handlePlayOrCueRequest(KRXServerRequest* request, const pf::Value& arguments, uint64_t machineID);
    static void handleMerrowSeedRequest(KRXServerRequest* request, const pf::Value& arguments);
    // What to play: a container (a mix for kind 16) or the query's items of a library (machine
    // ID 0: the cloud library), or, with neither, the index of the list the player holds.
    struct PlaySpec {
        uint64_t machineID = 0;
        std::string containerName;
        uint32_t playlistKind = 0;
        uint64_t containerID = 0, containerItemID = 0;
        std::string querySpecifier;  // the remote's "query", still percent-encoded
        SearchCriteriaList* criteria = nullptr;
        int32_t sortType = 0;
        bool invertedSort = false;
        int64_t index = 0;
        bool malformedIndex = false;
        int64_t shuffleState = 0, repeatState = 0;
    };
    // 204 or 501 to answer now; 0 when the items query answers.
    static int32_t handlePlayRequestWithSpec(KRXServerRequest* request, const PlaySpec& spec);
    // Plays the finished query's items: 204 once a player has them, 500 for nothing to play.
    static int32_t dacpPlayRequestQueryCompleted(KRXDataQuery* query);
    // 907 for a seed that gave no songs; else answers 204 and plays them.
    static int32_t dacpMerrowItemsQueryCompleted(KRXDataQuery* query, const pf::Ref<KRXServerDACPPendingAnswer>& pending);
    static pf::Ref<KRXDataQuery> newMerrowSeedQuery(const pf::Ref<KRXDataClient>& client, uint64_t seedID,
                                                    bool withDAAPItemID);
    // Plays the index of the list the player holds; false without a player or for an index
    // outside the list.
    static bool playIndexOfLoadedList(int64_t index, bool malformed);
    // The radio station of a container number: 204 once it starts, 500 when there is none.
    static void _handleRadioPlayRequest(KRXServerRequest* request, uint64_t stationID);
    // A cloud rental: 911 while its viewing has not begun, unless forced; 500 when not found.
    static void _handleCloudRentalPlayRequest(KRXServerRequest* request, uint64_t itemID, bool forcePlayback);
    // A cloud library item the user owns, fetched again and played: 404 when not found, 500 when
    // it has a price or cannot be fetched.
    static void _handleCloudPurchasedPlayRequest(KRXServerRequest* request, uint64_t itemID);
    // A new radio station from a song or an artist: 400 for an album or nothing named, 404 when
    // the seed is not found, 919 when the station could not be made.
    static void _handleAddRadioStationRequest(KRXServerRequest* request);
    using SeedCompletion = std::function<void(const pf::Ref<KRXDataItem>& seed)>;
    static void _radioStationSeedDataItem(uint64_t itemID, uint64_t artistID, uint64_t databaseID, uint64_t machineID,
                                          SeedCompletion completion);
    static void _radioStationDataItemSeed(uint64_t itemID, uint64_t artistID, const pf::Ref<KRXDataClient>& client,
                                          SeedCompletion completion);
    static pf::Ref<KRXDataQuery> newItemsQuery();
    static int32_t _daapSortTypeFromSortStr(const std::string& sort);
    // False when the criteria cannot be translated faithfully.
    static bool _addCriteriaFiltersToQuery(KRXDataQuery* query, SearchCriteriaList* criteria, bool sharedLibrary);
    static void _wakeDevice();
    static void _startPlaybackWithPlayer(const pf::Ref<GXMediaPlayer>& player);
    static bool _startPlaybackWithItems(const std::vector<pf::IRef<GXMediaAsset>>& items, int64_t index, int64_t shuffle,
                                        int64_t repeat);
    static void _startPlaybackOfDataItem(const pf::Ref<KRXDataItem>& item);

    // A request naming a shared library: 0 when it may go on at once, -1 when it was parked
    // until the library's client settles, else the status to answer now (404 for an unknown
    // library, 500 for one that cannot be connected).
    static int32_t _connectToDataServer(KRXServerRequest* request, const pf::Value& arguments, uint64_t* machineID);
    static pf::Ref<KRXDataServer> _dataServerForRequestArguments(const pf::Value& arguments);
    // The machine ID of the shared library the arguments name; 0 for none.
    static uint64_t machineIDForArguments(const pf::Value& arguments);
    // Machine ID 0: the cloud library's client.
    static pf::Ref<KRXDataClient> _dataClientWithMachineID(uint64_t machineID);
    static pf::Ref<KRXDataClient> _dataClientForRequestArguments(const pf::Value& arguments,
                                                               const pf::Ref<KRXDataServer>& server);
    // How many requests wait for the library.
    static size_t parkedRequestCount(const pf::Ref<KRXDataServer>& server);

    // The play queue. Remote positions count from 1 at the item after the current one.
    static void handlePlayQueueContentsRequest(KRXServerRequest* request);
    static void handlePlayQueueEditRequest(KRXServerRequest* request);
    static int32_t handlePlayQueueEditRemoveRequest(const pf::Value& arguments);
    static int32_t handlePlayQueueEditMoveRequest(const pf::Value& arguments);
    static int32_t handlePlayQueueEditClearRequest(const pf::Value& arguments);
    static int32_t handlePlayQueueEditPlayNowRequest(const pf::Value& arguments);
    // Answered when its query completes: 204 queued or played, 500 nothing found.
    static void handlePlayQueueEditAddRequest(KRXServerRequest* request, const pf::Value& arguments, uint64_t machineID);
    static void handlePlayQueueEditStartMerrowRequest(KRXServerRequest* request, const pf::Value& arguments);
    // "type:value" at the first ":"; false without one.
    static bool _filterTypeAndValueFromString(std::string* type, std::string* value, const std::string& text);
    static pf::Ref<KRXDataQueryFilter> _krxFilterWithQueueFilterType(const std::string& type, const std::string& value);
    // "'dmap.itemid:N'" or "'dmap.containeritemid:N'": N, and the key lower-cased.
    static std::optional<uint64_t> _dmapItemIDFromQueueQueryStr(const std::string& text, std::string* key);
    // Whether what plays is a cloud or shared-library item, whose queue remotes may edit.
    static bool _nowPlayingAssetSupportsPlayQueue();
    // Whether the client's sharing version is at least major.minor.
    static bool clientSharingVersionIsAtLeast(KRXServerRequest* request, int major, int minor);

    // Status long polls: answered when the sharing server's revision has moved on.
    static void handlePlayStatusUpdateRequest(KRXServerRequest* request);
    static void handleLintroSourcesUpdateRequest(KRXServerRequest* request);
    static void _addPlayStatusUpdateInfoToBuffer(KRXDMAPBuffer* buffer);
    static void _addLintroSourcesUpdateInfoToBuffer(KRXDMAPBuffer* buffer);
    // Restarts the wait: a burst of changes moves the revision once, `seconds` after its last.
    void _updateTapdecksWithDelay(double seconds);
    void _updateTapdecks();

    static int32_t _daapLikedStateForDataItem(const KRXDataItem* item);
    static int32_t _daapLikedStateForRadioLikedState(int32_t state);
    static int32_t _radioLikedStateForDAAPLikedState(int32_t state);

    // Answers with a DMAP body or none, through the media core's library context.
    static void respond(KRXServerRequest* request, int32_t status, const pf::Value& body = {},
                        const char* mimeType = "application/x-dmap-tagged", bool compressible = true);

    // The now-playing (or "index"-th Up Next) artwork as a PNG of at most 320 × 320; a larger
    // picture is scaled in the background first (204 meanwhile), then a status update tells the
    // remotes to ask again.
    void handleNowPlayingArtworkRequest(KRXServerRequest* request);
    // From the scaling or GXImageUpdated: a status update when the image is the now-playing one.
    void _updateNowPlayingArtworkWithInfo(const pf::Value& info);

protected:
    ~KRXServerDACPRequestHandler() override;

private:
    void _scheduleUpdate() { _updateTapdecksWithDelay(0.1); }
    void _nowPlayingUpdated(pf::Notification* notification);
    void _coverArtChanged(pf::Notification* notification);
    void _playerTimeChanged(pf::Notification* notification);
    void _playerStateChanged(pf::Notification* notification);
    void _dataItemUpdated(pf::Notification* notification);
    void _clearUpdateTimer();

    pf::Ref<pf::Timer> _updateTimer;
    pf::IRef<GXImageProxy> _nowPlayingImageProxy;
    std::vector<pf::Ref<pf::Object>> _observerTokens;
};
