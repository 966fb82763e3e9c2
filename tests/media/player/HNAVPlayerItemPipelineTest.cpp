// The system player's items from construction to their buffering: the URL asset and its
// options, the item's set-up and styles, the download key, the loaded ranges and their stall
// timers, the second player that restarts a stalled download, the video cache's player taken
// over, and the shared library kept awake.
#include "media/player/HNAVPlayer.h"

#include "media/engine/GXFPRange.h"
#include "media/engine/KRXVideoCacheManager.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXFailedURLHandling.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "media/player/HNTessivarDataRetrieval.h"
#include "media/reporting/KRXQualityOfServiceInfo.h"
#include "media/trickplay/HNTrickPlayPlayer.h"
#include "media/trickplay/HNVideoVisualControl.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/HTTPCookie.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerLayer.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/core/foundation/GXStateMachine.h"

#include "tests/media/doubles/HNAVPlayerEngineSupport.h"
#include "tests/media/doubles/KeyLoadingAsset.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/support/media/TestMedia.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"
#include "tests/ui/doubles/LogCapture.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace S = HNAVState;
namespace E = HNAVEvent;
using namespace enginetest;

namespace {

// A library of the media core: its client type says what kind of library it is.
class Library final : public KRXDataClient {
public:
    // Only the client type differs between these libraries; the display name is fixed. No status
    // is set here, so a test whose outcome depends on the status must call setStatus itself, as
    // the tickle test does with 2 and 1.
    explicit Library(uint32_t type) : KRXDataClient("Test library", type) {}
    using KRXDataClient::setStatus;
    bool processQueryAsync(KRXDataQuery*) const override { return false; }
    // Completes the query with status 0 inside the call, so a Library never has a query pending.
    // The type is recorded first, which means a completion handler that looked at queryTypes would
    // already find its own query there.
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        queryTypes.push_back(query->queryType());
        completeQuery(query.get(), 0, queue, handler);
    }
    // Written without a lock, unlike QueuedLibrary's record. The tests read it straight after
    // drain(), so a query still running on another thread at that point would race with the read.
    std::vector<int32_t> queryTypes;

private:
    // The private destructor keeps a Library off the stack and out of reach of a plain delete; its
    // lifetime is that of the pf::Ref handles. A test that makes one itself must keep such a
    // handle, because the data item does not keep the library alive.
    ~Library() override = default;
};

// A library that runs its queries one at a time, in the order of their priorities, and holds the
// query of type kHeld open until the test lets it go.
class QueuedLibrary final : public KRXDataClient {
public:
    // A query type that marks the one query to hold open. It must differ from the other types that
    // run in the same test (60, 62 and the tickle's 7), since the type is all that executeQuery
    // looks at.
    static constexpr int32_t kHeld = 50;
    // With one query at a time, the held query keeps everything else waiting, so the order in _ran
    // is the order in which the base class picked the waiting queries. Type 0x02 with status 2 is
    // the combination for which the player sends a tickle; see the case table in
    // ASharedLibraryIsTickledWhileItsMediaPlays.
    QueuedLibrary() : KRXDataClient("Queued library", 0x02) {
        setMaxConcurrentQueryCount(1);
        setStatus(2);
    }
    bool processQueryAsync(KRXDataQuery*) const override { return true; }
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        {
            // The lock covers the record and the three held fields together, so whoever sees kHeld
            // in _ran under the same lock can rely on the query, its queue and its handler being
            // stored too.
            std::lock_guard lock(_mutex);
            _ran.push_back(query->queryType());
            if (query->queryType() == kHeld) {
                _held = query;
                _heldQueue = queue;
                _heldHandler = handler;
            }
        }
        _changed.notify_all();
        // Completed after the lock is released. Completion can let the base class start the next
        // query, which comes back into this method; std::mutex is not recursive, so doing this
        // under the lock could deadlock.
        if (query->queryType() != kHeld) completeQuery(query.get(), 0, queue, handler);
    }
    // Ends the held query and lets the waiting ones run. Call it once, after ranOnceThereAre has
    // returned a list with kHeld in it; before that, or a second time, _held is null and there is
    // nothing to complete.
    void letGo() {
        pf::Ref<KRXDataQuery> query;
        {
            std::lock_guard lock(_mutex);
            // Moving the reference out empties _held under the lock, and the completion below then
            // runs without it, for the same reason as in executeQuery.
            query = std::move(_held);
        }
        completeQuery(query.get(), 0, _heldQueue, _heldHandler);
    }
    // The query types run so far, once `count` have run (or what ran when it takes far too long).
    std::vector<int32_t> ranOnceThereAre(size_t count, const std::function<void()>& meanwhile) {
        // At most 1200 waits of 50 ms, so about 60 s in the worst case. On a timeout the caller
        // gets the shorter list and its comparison fails with the types that did run, instead of
        // the test hanging.
        for (int round = 0; round < 1200; ++round) {
            // Runs on the calling thread before each wait and without the lock. A caller passes
            // drain() here when queries depend on work queued for the main thread; holding _mutex
            // meanwhile would block a query that needs to record itself.
            meanwhile();
            std::unique_lock lock(_mutex);
            if (_changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return _ran.size() >= count; })) break;
        }
        // The loop's own lock has gone out of scope by now, also after the break, so taking the
        // mutex again cannot deadlock. The list is returned as a copy because later queries may
        // still append to _ran.
        std::lock_guard lock(_mutex);
        return _ran;
    }

private:
    ~QueuedLibrary() override = default;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<int32_t> _ran;
    // The held query with the queue and handler it must be completed with. The three are filled
    // together when a kHeld query runs; a second held query would overwrite the first, so a test
    // may hold one at a time.
    pf::Ref<KRXDataQuery> _held;
    pf::Ref<pf::DispatchQueue> _heldQueue;
    CompletionHandler _heldHandler;
};

// Client types passed to itemOfLibrary. The item tests depend on their differences: items of a
// store library share a URL asset when just the query differs, a Halvern item gets read-ahead
// options, and songs of a Fennick library do not share an asset even for equal URLs.
constexpr uint32_t kStoreLibrary = 0x02;
constexpr uint32_t kHalvernLibrary = 0x10;
constexpr uint32_t kFennickLibrary = 0x20;

// An asset that may wrap a library's item, with the values item construction reads.
class ItemAsset final : public GXBaseMediaAsset, public GXKRXMediaItem {
public:
    // The URL doubles as the asset ID, so two assets made with the same URL also have the same ID.
    // Leaving out the item makes mediaItemRef() null, which is how the tests describe a plain
    // asset that belongs to no library.
    ItemAsset(std::string u, pf::Ref<GXMediaType> t, pf::Ref<KRXDataItem> i = nullptr)
        : GXBaseMediaAsset(nullptr), url(std::move(u)), type(std::move(t)), item(std::move(i)) {}
    std::optional<std::string> assetID() const override { return url; }
    std::optional<std::string> mediaURL() const override { return url; }
    pf::Ref<GXMediaType> mediaType() const override { return type; }
    pf::Value playbackMetadata() const override { return metadata; }
    bool hasVideoContent() const override { return video; }
    std::optional<std::string> serviceID() const override { return service; }
    std::optional<std::string> subtitleStylesURL() const override { return stylesURL; }
    pf::Ref<KRXDataItem> mediaItemRef() const override { return item; }

    // The fields are public so that a test can adjust an asset after making it. Changes have to
    // come before itemFor, because that is where the player reads the values to build its item.
    std::string url;
    pf::Ref<GXMediaType> type;
    pf::Ref<KRXDataItem> item;
    // Starts as an empty dictionary, not as null, so a test can add a single key with
    // setObjectForKey without first assigning a dictionary.
    pf::Value metadata = pf::Value::dictionary();
    // Independent of the media type: a movie made here reports no video until a test sets this.
    // Tests of the visual control, the keep-up trigger and the look-ahead item therefore set it
    // explicitly.
    bool video = false;
    std::optional<std::string> service, stylesURL;
};

// Items hold their library weakly: the libraries live as long as the test program.
pf::Ref<KRXDataItem> itemOfLibrary(uint32_t type) {
    // Each call adds a fresh library and none is removed. Two items of the same type therefore
    // belong to two different library objects, so the store case in
    // ItemsShareAURLAssetOnlyForTheSameMedia shows that sharing goes by the kind of library and
    // not by one common object.
    static std::vector<pf::Ref<Library>> libraries;
    libraries.push_back(pf::make<Library>(type));
    return pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(libraries.back()));
}

// An asset whose keys load at once, with nothing in them.
class LoadedAsset final : public PFAsset {
private:
    void startLoadingKeys(const std::vector<std::string>& keys) override { finishLoading(keys, {}); }
};

// A video cache that has, or has not, been buffering an item.
class RecordingVideoCache final : public KRXVideoCacheManager {
public:
    // The object makes itself the shared cache for as long as it exists and clears the slot when
    // it goes. Two at once would overwrite each other, and the first to go would leave the other
    // unregistered, so a test uses the fixture's one.
    RecordingVideoCache() { setShared(this); }
    ~RecordingVideoCache() override { setShared(nullptr); }
    // The null check matters: loadingItem is null by default, so without it an asset with no
    // library item would compare equal and look as if the cache were buffering it.
    bool isItemLoading(const KRXDataItem* item) const override { return item && item == loadingItem.get(); }
    // Stays false until a test sets ready, so an item can be loading in the cache without being
    // ready to be taken over.
    bool isItemReadyToPlay(const KRXDataItem* item) const override { return ready && item == loadingItem.get(); }
    pf::Ref<PFQueuePlayer> currentPlayer() const override { return player; }
    pf::Ref<PFPlayerItem> currentPlayerItem() const override { return playerItem; }
    pf::Ref<PFPlayerLayer> currentPlayerLayer() const override { return layer; }
    // A fixed, recognisable position. TheVideoCachesPlayerIsTakenOver expects this same 12.5 as
    // the player's cached time, which shows that the position came from the cache and was not
    // reset to zero.
    double elapsedTime() const override { return 12.5; }
    void stopCaching() override { ++stops; }
    pf::Value cacheInfoForAsset(const GXMediaAsset*) const override { return options; }
    // An absent key is recorded as an empty string instead of being skipped, so the size of
    // savedKeys counts the calls, whether or not a key came with them.
    void saveCacheKeyForAsset(const std::optional<std::string>& key, const GXMediaAsset*) override {
        savedKeys.push_back(key.value_or(""));
    }

    pf::Ref<KRXDataItem> loadingItem;
    bool ready = false;
    pf::Ref<PFQueuePlayer> player;
    pf::Ref<PFPlayerItem> playerItem;
    pf::Ref<PFPlayerLayer> layer;
    // Returned by cacheInfoForAsset for whatever asset is asked about. It is null by default, so
    // the cache contributes nothing to the URL asset's options unless a test fills it in.
    pf::Value options;
    int stops = 0;
    std::vector<std::string> savedKeys;
};

// A movie of which only one scene plays.
class SceneAsset final : public GXBaseMediaAsset {
public:
    // Times are in seconds. An end of 0 stands for a scene without an end, as the case table of
    // the scene test uses it; 0 and 0 together describe the whole movie.
    SceneAsset(double start, double end) : GXBaseMediaAsset(nullptr), _start(start), _end(end) {}
    std::optional<std::string> assetID() const override { return std::string("scene"); }
    std::optional<std::string> mediaURL() const override { return std::string("http://127.0.0.1:9/scene.m4v"); }
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::movie(); }
    double sceneStartTime() const override { return _start; }
    double sceneEndTime() const override { return _end; }

private:
    double _start, _end;
};

// Fixture for a player whose clock, media pipelines, speakers, devices and video cache are all
// under the test's control. Most tests call the player's underscore methods directly and then
// check its fields, its notifications or the events its state machine receives, so one step of the
// pipeline can be tried without a full playback.
class HNAVPlayerItemPipelineTest : public testing::Test {
protected:
    // The second argument is the internet's availability: the restart test passes (true, false) to
    // be offline. Setting both here keeps results independent of the machine the tests run on.
    void SetUp() override { pf::NetworkUtilities::setAvailabilityForTesting(true, true); }
    // The override outlives the fixture, so it is removed here; otherwise the next test in the
    // same process would inherit it.
    void TearDown() override { pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt); }

    std::string state() const { return player->stateMachine()->currentState().value_or("(none)"); }
    // Just installs a one-entry playlist with the asset as its current entry. It makes no player
    // item and posts no event, so callers go on with itemFor and _setPlayerItem when they need an
    // item.
    void play(const pf::IRef<GXMediaAsset>& asset) {
        player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, {asset}));
    }
    // Asks the player for an item exactly as loading does, but neither queues it nor makes it
    // current. The result can be null, so a test that expects an item must not dereference it
    // unchecked for unusual assets.
    pf::Ref<PFPlayerItem> itemFor(const pf::IRef<GXMediaAsset>& asset, bool lookahead = false) {
        return player->_playerItemForAssetIsLookaheadItem(asset, lookahead);
    }
    // For items built on a URL asset, as those from itemFor are. The cast is not checked: an item
    // over another kind of asset, such as LoadedAsset, would give a null pointer here.
    static pf::Value optionsOf(const pf::Ref<PFPlayerItem>& item) {
        return dynamic_cast<PFURLAsset*>(item->asset().get())->options();
    }
    // A ready current item of `seconds` in a queue player, as after loading.
    pf::Ref<PFPlayerItem> readyItem(const pf::IRef<GXMediaAsset>& asset, double seconds) {
        // The order counts. The playlist comes first so that the player has a current asset;
        // creating the queue player makes the fake pipeline that made().back() then returns; and
        // the pipeline becomes ready before _setPlayerItem, so the item already has its duration
        // when it becomes current.
        play(asset);
        auto item = itemFor(asset);
        player->_playerRef = PFQueuePlayer::queuePlayerWithItems({item});
        fakes.made().back()->becomeReady(pf::MediaTime::makeWithSeconds(seconds));
        player->_setPlayerItem(item);
        return item;
    }
    // Pairs are start and length in seconds, not start and end: {5, 20} covers 5 to 25. The time
    // scale of 1000 keeps milliseconds, and each range is turned into the dictionary form that
    // _loadedTimeRangesDidChange takes.
    static pf::Value ranges(std::initializer_list<std::pair<double, double>> list) {
        pf::Value array = pf::Value::array();
        for (const auto& [start, length] : list)
            array.append(pf::MediaTimeRange::make(pf::MediaTime::makeWithSeconds(start, 1000),
                                                  pf::MediaTime::makeWithSeconds(length, 1000))
                             .dictionaryRepresentation());
        return array;
    }

    // Members are built from top to bottom and destroyed in reverse. The player comes last, so the
    // manual clock, the fake pipelines and the recorders are in place before it is made and still
    // exist while it is torn down. A new double that the player uses belongs above it.
    vtest::TestRoot root;
    ManualClockScope clock;
    vtest::FakeMediaPipeline::Install fakes;
    RecordingSpeakers speakers;
    RecordingDeviceManager devices;
    RecordingVideoCache cache;
    pf::Ref<EnginePlayer> player = HNAVPlayer::make<EnginePlayer>();
};

}  // namespace

// For each case the first item has to sit in the queue player, because that is where the second
// one finds an asset to reuse. Sharing is checked by identity of the asset object, not by
// comparing URLs.
TEST_F(HNAVPlayerItemPipelineTest, ItemsShareAURLAssetOnlyForTheSameMedia) {
    struct Case {
        const char* name;
        uint32_t library;  // 0: no library item
        std::string first, second;
        bool shared;
    };
    const Case cases[] = {
        {"store, query differs", kStoreLibrary, "http://127.0.0.1:9/a.m4a?t=1", "http://127.0.0.1:9/a.m4a?t=2", true},
        {"store, path differs", kStoreLibrary, "http://127.0.0.1:9/a.m4a?t=1", "http://127.0.0.1:9/b.m4a?t=1", false},
        {"plain, query differs", 0, "http://127.0.0.1:9/a.m4a?t=1", "http://127.0.0.1:9/a.m4a?t=2", false},
        {"plain, equal", 0, "http://127.0.0.1:9/a.m4a", "http://127.0.0.1:9/a.m4a", true},
        {"music store song, equal", kFennickLibrary, "http://127.0.0.1:9/a.m4a", "http://127.0.0.1:9/a.m4a", false},
    };
    for (const Case& c : cases) {
        auto make = [&](const std::string& url) {
            // Library 0 yields a null item, which leaves a plain asset. Otherwise the item is
            // marked as a song, since the last case is about songs of that library.
            pf::Ref<KRXDataItem> item = c.library ? itemOfLibrary(c.library) : nullptr;
            if (item)
                item->setValueWithoutTransactionForProperty(pf::Value(pf::Ref<pf::Object>(kKRXDataTypeSong)),
                                                            kKRXDataPropertyMediaType);
            return pf::make<ItemAsset>(url, GXMediaType::song(), item);
        };
        auto first = itemFor(make(c.first));
        player->_playerRef = PFQueuePlayer::queuePlayerWithItems({first});
        auto second = itemFor(make(c.second));
        EXPECT_EQ(first->asset() == second->asset(), c.shared) << c.name;
        // A reused asset is still reported to the cache.
        EXPECT_EQ(cache.savedKeys.size(), 2u) << c.name;
        // The count is per case: one save for the first item and one for the second, also when the
        // second reused the asset. Left uncleared, the next case would see four.
        cache.savedKeys.clear();
        // Drops the queue with the first item in it. Several cases use the same URL, so a queue
        // left over could lend its asset to the next case's first item.
        player->_playerRef = nullptr;
    }
    // The next item, still loading its keys outside the queue, shares its asset too.
    auto next = itemFor(pf::make<ItemAsset>("http://127.0.0.1:9/n.m4a", GXMediaType::song()), true);
    player->_lookaheadPlayerItemBeingLoaded = next;
    EXPECT_EQ(itemFor(pf::make<ItemAsset>("http://127.0.0.1:9/n.m4a", GXMediaType::song()))->asset(), next->asset());
    player->_lookaheadPlayerItemBeingLoaded = nullptr;
}

// The options are merged from two sources. The cache's dictionary is the base and the asset's
// metadata goes on top, header by header: X-Cache and X-Meta survive from one side each, while
// X-Both exists in both and ends up with the asset's value.
TEST_F(HNAVPlayerItemPipelineTest, URLAssetOptionsComeFromTheCacheAndTheAssetsMetadata) {
    cache.options = pf::Value::dictionary(
        {{PFURLAssetHTTPHeaderFieldsKey, pf::Value::dictionary({{"X-Cache", "1"}, {"X-Both", "cache"}})},
         {PFURLAssetLowPriorityKey, true}});
    auto asset = pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie());
    asset->metadata = pf::Value::dictionary({{GXMediaAssetMetadataHTTPHeaders, pf::Value::dictionary({{"X-Both", "asset"}, {"X-Meta", "2"}})},
                                             {GXMediaAssetMetadataOptimizeDownloadForHighLatency, true},
                                             {GXMediaAssetMetadataAllowP2P, false}});
    asset->service = "svc";
    pf::Value options = optionsOf(itemFor(asset));
    EXPECT_EQ(options[PFURLAssetHTTPHeaderFieldsKey],
              pf::Value::dictionary({{"X-Cache", "1"}, {"X-Both", "asset"}, {"X-Meta", "2"}}));
    EXPECT_TRUE(options[PFURLAssetLowPriorityKey].boolValue());
    // Checks that the key is present, not its value: the metadata says false here, and an option
    // that was left out would read as false as well.
    EXPECT_FALSE(options[PFURLAssetAllowsPeerToPeerKey].isNull());
    EXPECT_TRUE(options[PFURLAssetEnableReadAheadKey].boolValue());
    EXPECT_TRUE(options[PFURLAssetDisableNetworkProbeRequestsKey].boolValue());
    EXPECT_EQ(options[PFURLAssetAlternativeConfigurationOptionsKey]["ServiceIdentifier"].stringValue(), "svc");
    // This asset carries neither TLS value, so it covers the combination that the table of TLS
    // cases below leaves out.
    EXPECT_TRUE(options[PFURLAssetTLSPropertiesKey].isNull());
    // The look-ahead item never tunes read-ahead, even for a cloud video.
    auto cloud = pf::make<ItemAsset>("http://127.0.0.1:9/c.m4v", GXMediaType::movie(), itemOfLibrary(kHalvernLibrary));
    // The same asset is asked for twice, differing just in the look-ahead flag, so the flag alone
    // accounts for the missing option.
    EXPECT_TRUE(optionsOf(itemFor(cloud, true))[PFURLAssetEnableReadAheadKey].isNull());
    EXPECT_TRUE(optionsOf(itemFor(cloud, false))[PFURLAssetEnableReadAheadKey].boolValue());

    // TLS needs both the identity and the key, and then names one suite.
    struct TLSCase {
        bool identity, key, expected;
    };
    // One value without the other must leave the TLS properties out altogether instead of
    // producing a half-filled dictionary; each of the two is left out once.
    for (const TLSCase& c : {TLSCase{true, true, true}, TLSCase{true, false, false}, TLSCase{false, true, false}}) {
        auto secured = pf::make<ItemAsset>("http://127.0.0.1:9/s.m4v", GXMediaType::movie());
        if (c.identity) secured->metadata.setObjectForKey(pf::Value("box"), kGXMediaAssetMetadataTLSIdentity);
        if (c.key) secured->metadata.setObjectForKey(pf::Value(pf::Bytes{1, 2, 3}), kGXMediaAssetMetadataTLSPSK);
        pf::Value tls = optionsOf(itemFor(secured))[PFURLAssetTLSPropertiesKey];
        ASSERT_EQ(!tls.isNull(), c.expected) << c.identity << c.key;
        if (!c.expected) continue;
        uint16_t suite = 0;
        // The suites arrive as raw bytes holding 16-bit values in the machine's own byte order.
        // The size check proves that there is exactly one, and memcpy reads it without assuming
        // that the buffer is aligned for a uint16_t.
        const pf::Bytes& suites = tls["EnabledCipherSuites"].dataValue();
        ASSERT_EQ(suites.size(), sizeof(suite));
        std::memcpy(&suite, suites.data(), sizeof(suite));
        EXPECT_EQ(suite, 0x00AE);
    }
}

// The start date is set on the player and used up by the next item it makes, which is why the test
// reads it again after itemFor and expects it gone. The trigger cases run before the date is set,
// so they do not consume it.
TEST_F(HNAVPlayerItemPipelineTest, TheItemIsSetUpFromTheAssetAndTheStartDate) {
    struct TriggerCase {
        bool video;
        std::optional<bool> live;
        int expected;  // 0: the platform default
    };
    // The metadata decides when it is there: true gives 1 even for video, false gives 0 even
    // without video. When it is absent, the video flag decides: no video gives 1, video leaves the
    // platform default.
    for (const TriggerCase& c : {TriggerCase{false, std::nullopt, 1}, TriggerCase{true, true, 1},
                                 TriggerCase{true, std::nullopt, 0}, TriggerCase{false, false, 0}}) {
        auto asset = pf::make<ItemAsset>("http://127.0.0.1:9/a", GXMediaType::movie());
        asset->video = c.video;
        if (c.live) asset->metadata.setObjectForKey(pf::Value(*c.live), GXMediaAssetMetadataLikelyToKeepUpTriggerLive);
        EXPECT_EQ(itemFor(asset)->likelyToKeepUpTrigger(), c.expected) << c.video;
    }
    auto asset = pf::make<ItemAsset>("http://127.0.0.1:9/a", GXMediaType::song());
    asset->metadata = pf::Value::dictionary({{GXMediaAssetMetadataGaplessEncodingDelay, 2112}});
    asset->service = "svc";
    pf::Date start = pf::Date::dateWithTimeIntervalSince1970(1000);
    player->setStartDate(start, true);
    auto item = itemFor(asset);
    // The metadata names just the encoding delay, so the gapless info has one entry; values the
    // asset does not give are not filled in with defaults.
    EXPECT_EQ(item->gaplessInfo().count(), 1u);
    EXPECT_EQ(item->serviceIdentifier(), "svc");
    EXPECT_TRUE(item->allowsExtendedReadAhead());
    EXPECT_FALSE(player->startDate()) << "a start date is for one item";
    EXPECT_TRUE(itemFor(pf::make<ItemAsset>("", GXMediaType::song())) == nullptr);
}

// The override preference stays set for both rounds and the asset is the same, so internalBuild
// alone switches the URL. The asset carries a download key throughout, so the cookie check at the
// end covers both URLs.
TEST_F(HNAVPlayerItemPipelineTest, TheDebugMediaURLCountsOnlyInAnInternalBuildAndNeverGetsTheDownloadKey) {
    FakeSettingsFacade facade;
    sharedDorvanePreferences()->setObjectForKey(pf::Value("http://127.0.0.1:9/override.m4a"), "MediaURL");
    auto asset = pf::make<ItemAsset>("http://127.0.0.1:9/own.m4a", GXMediaType::song());
    asset->metadata = pf::Value::dictionary({{GXMediaAssetMetadataDownloadKey, "K1"}});
    struct Case {
        bool internal;
        std::string url;
    };
    for (const Case& c : {Case{false, "http://127.0.0.1:9/own.m4a"}, Case{true, "http://127.0.0.1:9/override.m4a"}}) {
        facade.internalBuild = c.internal;
        auto item = itemFor(asset);
        EXPECT_EQ(dynamic_cast<PFURLAsset*>(item->asset().get())->URL().absoluteString(), c.url);
    }
    // The preferences are shared by the whole process. Storing a null value takes the override
    // away again, so later tests load their own URLs.
    sharedDorvanePreferences()->setObjectForKey(pf::Value(), "MediaURL");
    // The store's bag names no loopback host: no cookie.
    EXPECT_TRUE(pf::HTTPCookieStorage::sharedHTTPCookieStorage()->cookies().empty());
}

TEST_F(HNAVPlayerItemPipelineTest, StylesThatCannotBeFetchedAreLoggedAndTheItemKeepsTheDefault) {
    // Serves one valid style list and answers 404 for any other path, so the two assets differ
    // just in whether their styles exist. The reply body is a property list whose top level is an
    // array, the form that textStyleRules() is compared with below.
    vtest::LoopbackHTTPServer server([](const vtest::HTTPRequestRecord& request) {
        vtest::HTTPReply reply;
        if (request.target == "/styles.plist") {
            reply.body = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><dict><key>font</key><string>Sans</string>"
                         "</dict></array></plist>";
        } else {
            reply.status = 404;
        }
        return reply;
    });
    // Installed before the items are made, since making an item starts its fetch and the failure
    // could be logged at any time from then on.
    LogCapture logs({kKRXSystemLog});
    auto found = pf::make<ItemAsset>("http://127.0.0.1:9/a.m4v", GXMediaType::movie());
    found->stylesURL = server.url("/styles.plist");
    auto missing = pf::make<ItemAsset>("http://127.0.0.1:9/b.m4v", GXMediaType::movie());
    missing->stylesURL = server.url("/missing.plist");
    auto styled = itemFor(found);
    auto plain = itemFor(missing);
    // The fetches finish in no fixed order, so the wait needs both outcomes. Without the log
    // condition, the check that the plain item has no rules could pass merely because its request
    // had not been answered yet.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] {
        return styled->textStyleRules().isArray() && logs.contains(3, kKRXSystemLog, "Unable to fetch styles");
    }, 20));
    EXPECT_EQ(styled->textStyleRules()[0]["font"].stringValue(), "Sans");
    EXPECT_TRUE(plain->textStyleRules().isNull());
}

// One item goes through all the steps, and each step overwrites what the last one left. The media
// kinds in the table all differ from their predecessor, so a call that wrote nothing would show up
// as a stale kind.
TEST_F(HNAVPlayerItemPipelineTest, LoudnessFollowsTheKindOfMedia) {
    auto show = pf::make<ItemAsset>("http://127.0.0.1:9/s.m4v", GXMediaType::TVShow());
    auto item = PFPlayerItem::playerItemWithAsset(pf::make<LoadedAsset>());
    // Nothing before the tracks have loaded.
    player->_applyLoudnessInfoForAssetPlayerItemPriorToEnqueueing(show, item.get(), true);
    EXPECT_EQ(item->loudnessInfoMediaKind(), "");
    bool loaded = false;
    // The loudness step reads the tracks, so this key has to be loaded before it does anything.
    // The completion arrives through the main loop, hence the wait, even though LoadedAsset
    // finishes loading inside the call.
    item->asset()->loadValuesAsynchronouslyForKeysCompletionHandler({"tracks"}, [&] { loaded = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return loaded; }, 20));
    struct Case {
        pf::Ref<GXMediaType> type;
        const char* kind;
    };
    for (const Case& c : {Case{GXMediaType::TVShow(), "tvShow"}, Case{GXMediaType::podcast(), "podcast"},
                          Case{GXMediaType::song(), "music"}, Case{GXMediaType::movie(), "movie"}}) {
        auto asset = pf::make<ItemAsset>("http://127.0.0.1:9/s.m4v", c.type);
        player->_applyLoudnessInfoForAssetPlayerItemPriorToEnqueueing(asset, item.get(), true);
        EXPECT_EQ(item->loudnessInfoMediaKind(), c.kind);
    }

    // A radio advertisement is levelled as one; its item measured nothing (0 dB), so it gets no
    // normalisation.
    auto adItem = itemOfLibrary(0x40);
    // Being an advertisement is a property of the library item, not of the asset's type. The same
    // item is also marked as a song, and the asset is a radio station, so the expected kind shows
    // that the advertisement flag wins over both.
    adItem->setValueWithoutTransactionForProperty(pf::Value(true), kKRXDataPropertyRadioAssetIsAd);
    adItem->setValueWithoutTransactionForProperty(pf::Value(pf::Ref<pf::Object>(kKRXDataTypeSong)), kKRXDataPropertyMediaType);
    auto ad = pf::make<ItemAsset>("http://127.0.0.1:9/ad.m4a", GXMediaType::radioStation(), adItem);
    // A marker that no step here would produce. Finding it unchanged proves that the normalisation
    // was left alone, which a starting value of 0 could not distinguish from a 0 written by the
    // player.
    item->setSoundCheckVolumeNormalization(-99);
    player->_applyLoudnessInfoForAssetPlayerItemPriorToEnqueueing(ad, item.get(), true);
    EXPECT_EQ(item->loudnessInfoMediaKind(), "audioAdvertisement");
    EXPECT_EQ(item->soundCheckVolumeNormalization(), -99);

    // A library song with sound-check data is normalised by it before it is queued.
    auto songItem = itemOfLibrary(0x01);
    songItem->setValueWithoutTransactionForProperty(pf::Value(int64_t(2000)), kKRXDataPropertySoundCheckData);
    songItem->setValueWithoutTransactionForProperty(pf::Value(pf::Ref<pf::Object>(kKRXDataTypeSong)), kKRXDataPropertyMediaType);
    auto librarySong = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(songItem);
    ASSERT_TRUE(librarySong);
    player->_applyLoudnessInfoForAssetPlayerItemPriorToEnqueueing(pf::IRef<GXMediaAsset>(librarySong), item.get(), true);
    // The expected number comes from the same helper that the tests treat as the rule, so the test
    // checks that the value reaches the item and not the formula. The next check makes sure that
    // the value is not 0, since two zeros would agree without proving anything.
    EXPECT_FLOAT_EQ(item->soundCheckVolumeNormalization(), GXMediaUtilities::soundCheckValueForMediaAsset(*librarySong));
    EXPECT_NE(item->soundCheckVolumeNormalization(), 0);
}

// The flag decides where the loudness goes. Before the item is queued it is set on the item in
// decibels: -6 stays -6. Afterwards it is set on the audio track as a linear factor: 10^(-6/20) =
// 0.501187, and the item's own value is left alone.
TEST_F(HNAVPlayerItemPipelineTest, ARadioAdvertisementIsLevelledByTheLoudnessItsAssetMeasured) {
    auto adItem = itemOfLibrary(0x40);
    adItem->setValueWithoutTransactionForProperty(pf::Value(true), kKRXDataPropertyRadioAssetIsAd);
    adItem->setValueWithoutTransactionForProperty(pf::Value(pf::Ref<pf::Object>(kKRXDataTypeSong)), kKRXDataPropertyMediaType);
    auto ad = pf::make<ItemAsset>("http://127.0.0.1:9/ad.m4a", GXMediaType::radioStation(), adItem);
    // Outside the values in the table, so an item that still has it was not written to.
    constexpr float kUnset = -99;
    struct Case {
        float decibels;
        bool priorToEnqueueing;
        float normalisation;      // the item's, afterwards
        double adjustment;        // on its audio track; NaN: none
    };
    // 0 dB means nothing was measured: neither a normalisation nor an adjustment.
    for (const Case& c : {Case{0, true, kUnset, NAN}, Case{0, false, kUnset, NAN}, Case{-6, true, -6, NAN},
                          Case{-6, false, kUnset, 0.501187}}) {
        SCOPED_TRACE(testing::Message() << c.decibels << " dB, prior " << c.priorToEnqueueing);
        // The asset has to be set up in full before its keys load: it needs a track and a measured
        // value, and both keys must have finished before the item is made. The drain delivers the
        // completion handler, and the assertion stops the case if it did not run.
        auto asset = pf::make<KeyLoadingAsset>();
        asset->addAudioTrack();
        asset->values.soundCheckNormalization = c.decibels;
        bool loaded = false;
        asset->loadValuesAsynchronouslyForKeysCompletionHandler({"tracks", "preferredSoundCheckVolumeNormalization"},
                                                                [&] { loaded = true; });
        asset->finishLoadingKeys();
        drain();
        ASSERT_TRUE(loaded);
        auto item = PFPlayerItem::playerItemWithAsset(asset);
        // Not used again by name, but it must stay in scope: it owns the queue whose pipeline
        // supplied the item's track.
        auto queue = PFQueuePlayer::queuePlayerWithItems({item});  // its pipeline finds the tracks
        fakes.made().back()->becomeReady(pf::MediaTime::makeWithSeconds(30), {{PFMediaTypeAudio, "mp4a", "en"}});
        ASSERT_EQ(item->tracks().size(), 1u);
        // Set after the pipeline has become ready, so the marker cannot be overwritten by the
        // set-up and a change can come just from the call below.
        item->setSoundCheckVolumeNormalization(kUnset);

        player->_applyLoudnessInfoForAssetPlayerItemPriorToEnqueueing(ad, item.get(), c.priorToEnqueueing);
        EXPECT_EQ(item->soundCheckVolumeNormalization(), c.normalisation);
        const pf::Value& info = item->tracks()[0]->loudnessInfo();
        if (c.priorToEnqueueing) {
            EXPECT_EQ(item->loudnessInfoMediaKind(), "audioAdvertisement");
            EXPECT_TRUE(info.isNull()) << "a track is levelled only once its item is queued";
            continue;
        }
        EXPECT_EQ(info["mediaKind"].stringValue(), "audioAdvertisement");
        // NaN in the table means that the track must have no adjustment at all. It needs isnan,
        // because NaN compares unequal to everything, itself included.
        if (std::isnan(c.adjustment))
            EXPECT_TRUE(info["precalculatedSoundCheckAdjustment"].isNull());
        else
            EXPECT_NEAR(info["precalculatedSoundCheckAdjustment"].doubleValue(), c.adjustment, 1e-6);
    }
}

// The aggregate is the span loaded so far for the current item. Each report is compared with it:
// growth allows 105 s until the next one, no growth allows 45 s, and an asset that was already
// whole needs no timer. When a timer runs out, the stall event reaches the state machine.
TEST_F(HNAVPlayerItemPipelineTest, LoadedRangesGrowTheAggregateAndDriveTheStallTimer) {
    LogCapture logs({kKRXSystemLog});
    // The stall timers belong to this workaround, so the test switches it on itself instead of
    // depending on how the player decides.
    player->_shouldUseWorkaroundForStalledDownload = true;
    std::vector<std::string> events;
    // The handler returns the current state, so the machine does not move and the same handler
    // catches the next stall as well. It is registered for InitializedNoMedia because nothing in
    // this test takes the machine out of that state.
    player->stateMachine()->registerHandlerForEventOnStateWithBlock(
        E::QUILSDownloadStalled, S::InitializedNoMedia,
        [&events](GXStateMachine& machine, const std::string& event, const pf::Value&, const pf::Value&) {
            events.push_back(event);
            return machine.currentState();
        });
    int progress = 0;
    pf::Ref<pf::Object> token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXMediaPlayerBufferingProgressChanged, player.get(), nullptr, [&](pf::Notification*) { ++progress; });
    readyItem(pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie()), 600);
    drain();
    // Making the item current may send progress notices of its own. Draining first and zeroing
    // afterwards leaves just those caused by the reports below.
    progress = 0;

    // Nothing usable: logged, nothing queued.
    player->_loadedTimeRangesDidChange(ranges({}));
    EXPECT_TRUE(logs.contains(5, kKRXSystemLog, "HNAVPlayer: Our loaded time ranges were empty"));
    drain();
    EXPECT_EQ(progress, 0);
    // The first span after a change of item starts the aggregate and no timer.
    player->_loadedTimeRangesDidChange(ranges({{0, 10}}));
    EXPECT_FALSE(player->_quilsDownloadStalledTimer());
    // Not grown: 45 s, not restarted by a second report that does not grow it.
    player->_loadedTimeRangesDidChange(ranges({{0, 10}}));
    // 30 s and then 15 s make 45 s from the first report that did not grow. Had the second one
    // restarted the timer, it would have fired at 75 s and no event would be there yet.
    clock.advance(30);
    player->_loadedTimeRangesDidChange(ranges({{0, 10}}));
    clock.advance(15);
    drain();
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(player->_quilsDownloadStalledTimer());
    // Grown: 105 s.
    player->_loadedTimeRangesDidChange(ranges({{5, 20}}));
    clock.advance(104);
    drain();
    EXPECT_EQ(events.size(), 1u);
    clock.advance(1);
    drain();
    EXPECT_EQ(events.size(), 2u);
    // Whole asset loaded before the report: the timer stops for good.
    player->_loadedTimeRangesDidChange(ranges({{0, 600}}));
    player->_loadedTimeRangesDidChange(ranges({{0, 600}}));
    EXPECT_FALSE(player->_quilsDownloadStalledTimer());
    clock.advance(200);
    drain();
    EXPECT_EQ(events.size(), 2u);
    EXPECT_GE(progress, 1);
    // The block holds a reference to the local counter, while the notification center outlives the
    // test. Leaving the observer in place would let a later notice write to a variable that no
    // longer exists.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

// Covers the two exceptions to the timer rules: a span that does not touch the aggregate leaves a
// running timer alone, and an item without a finite duration stops it.
TEST_F(HNAVPlayerItemPipelineTest, ASpanAfterASeekAheadLeavesTheStallTimerAndALiveItemStopsIt) {
    player->_shouldUseWorkaroundForStalledDownload = true;
    int stalls = 0;
    player->stateMachine()->registerHandlerForEventOnStateWithBlock(
        E::QUILSDownloadStalled, S::InitializedNoMedia,
        [&stalls](GXStateMachine& machine, const std::string&, const pf::Value&, const pf::Value&) {
            ++stalls;
            return machine.currentState();
        });
    readyItem(pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie()), 600);
    player->_loadedTimeRangesDidChange(ranges({{0, 10}}));
    player->_loadedTimeRangesDidChange(ranges({{0, 10}}));
    // Kept so that the checks below can compare the object itself. A timer replaced by a new one
    // would still make the getter non-null, but it would not be the same timer.
    pf::Ref<pf::Timer> armed = player->_quilsDownloadStalledTimer();
    ASSERT_TRUE(armed);
    clock.advance(20);
    drain();
    // Far ahead, touching nothing loaded: a new aggregate, and the running timer is not touched.
    player->_loadedTimeRangesDidChange(ranges({{300, 10}}));
    EXPECT_EQ(player->_quilsDownloadStalledTimer(), armed);
    EXPECT_TRUE(armed->isValid());
    // 20 s have already passed, so 25 s more reach the 45 s of the original timer. The stall
    // proves that the span at 300 s neither stopped nor restarted it.
    clock.advance(25);
    drain();
    EXPECT_EQ(stalls, 1) << "45 s after it was armed";

    // A live item has no end to load up to: a report that grows or not stops the timer.
    auto live = pf::make<ItemAsset>("http://127.0.0.1:9/live.m3u8", GXMediaType::liveVideo());
    // The steps of readyItem written out, because that helper takes a length in seconds and a live
    // item needs an indefinite one. The duration then reads as NaN, which the assertion confirms
    // before the reports rely on it.
    play(live);
    auto item = itemFor(live);
    player->_playerRef = PFQueuePlayer::queuePlayerWithItems({item});
    fakes.made().back()->becomeReady(pf::MediaTime::indefinite());
    player->_setPlayerItem(item);
    ASSERT_TRUE(std::isnan(player->duration()));
    player->_loadedTimeRangesDidChange(ranges({{0, 10}}));  // starts the aggregate
    for (double length : {10.0, 20.0}) {                    // not grown, grown
        // Put in by hand so that each round has a running timer to stop, whatever the previous
        // round left. Its block does nothing, and the test watches whether the timer is
        // invalidated and also cleared from the player.
        auto running = pf::Timer::scheduledTimerWithTimeIntervalRepeatsBlock(45, false, [](pf::Timer*) {});
        player->_setQuilsDownloadStalledTimer(running);
        player->_loadedTimeRangesDidChange(ranges({{0, length}}));
        EXPECT_FALSE(running->isValid()) << length;
        EXPECT_FALSE(player->_quilsDownloadStalledTimer()) << length;
    }
    clock.advance(200);
    drain();
    EXPECT_EQ(stalls, 1);
}

// What counts is whether the loaded span reaches the scene's end, equality included: with an end
// of 40, loading to 40 or 50 is enough and loading to 30 is not. An end of 0 means there is none,
// so loading to 50 posts nothing in that case.
TEST_F(HNAVPlayerItemPipelineTest, AScenesEndLoadedIsEnoughToPlayEachTimeItIsReported) {
    int sufficient = 0;
    player->stateMachine()->registerHandlerForEventOnStateWithBlock(
        E::SufficientBuffer, S::InitializedNoMedia,
        [&sufficient](GXStateMachine& machine, const std::string&, const pf::Value&, const pf::Value&) {
            ++sufficient;
            return machine.currentState();
        });
    struct Case {
        const char* name;
        double sceneStart, sceneEnd, loadedTo;
        int events;  // over two reports
    };
    for (const Case& c : {Case{"the whole movie", 0, 0, 50, 0}, Case{"a scene without an end", 10, 0, 50, 0},
                          Case{"past the scene's end", 10, 40, 50, 2}, Case{"up to the scene's end", 10, 40, 40, 2},
                          Case{"short of the scene's end", 10, 40, 30, 0}}) {
        SCOPED_TRACE(c.name);
        // A new item for each case, so the aggregate starts afresh and a span loaded for the
        // previous scene does not count for this one. The count is zeroed after the drain to leave
        // out events from the set-up.
        readyItem(pf::IRef<GXMediaAsset>(pf::make<SceneAsset>(c.sceneStart, c.sceneEnd)), 600);
        drain();
        sufficient = 0;
        // Reported twice with the same range. The event comes both from the report that starts the
        // aggregate and from the one that does not grow it, which is why the table expects 2 and
        // not 1.
        player->_loadedTimeRangesDidChange(ranges({{0, c.loadedTo}}));
        player->_loadedTimeRangesDidChange(ranges({{0, c.loadedTo}}));
        EXPECT_EQ(sufficient, c.events);
    }
}

// The report belongs to the item that leaves, so it is sent when another value, here null,
// replaces the current item. Setting the same item again is not a departure and must send nothing.
TEST_F(HNAVPlayerItemPipelineTest, ALeavingItemSendsItsQualityReport) {
    std::vector<pf::Value> reports;
    pf::Ref<pf::Object> token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXMediaPlayerQualityOfServiceReport, player.get(), nullptr,
        [&](pf::Notification* n) { reports.push_back(n->userInfo()); });
    EXPECT_FALSE(player->qualityOfServiceInfo());
    auto item = readyItem(pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie()), 60);
    // The info object exists as soon as there is a current item, even though its list of samples
    // is still empty.
    auto info = pf::dynamicCast<KRXQualityOfServiceInfo>(player->qualityOfServiceInfo());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->samples().empty()) << "nothing in the access log yet";
    player->_setPlayerItem(item);  // the same item again resets nothing
    drain();
    EXPECT_TRUE(reports.empty());
    player->_setPlayerItem(nullptr);
    drain();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0][GXMediaQualityOfServiceReportKey].isDictionary());
    // Clearing the current item also resets the remembered status and takes the item out of the
    // queue, while the queue player itself stays, since _playerRef is still used here.
    EXPECT_EQ(player->_playerItemStatus, 0);
    EXPECT_TRUE(player->_playerRef->items().empty());
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

// The restart works through a throwaway player on the same media: it is sought close to the end,
// and when that seek is done the real player is told to seek to where it already is. The test
// follows that path, then its two refusals' and two time limits' effects, by the events that reach
// the state machine.
TEST_F(HNAVPlayerItemPipelineTest, AStalledDownloadIsRestartedThroughASecondPlayerOnlyOnline) {
    LogCapture logs({kKRXSystemLog});
    std::vector<std::string> events;
    std::vector<double> seekTargets;
    // One handler serves both events, so events keeps their order relative to each other. For a
    // seek, the target is also taken from the event's dictionary, to check that it carries the
    // play head and not the dummy's position.
    for (const char* event : {E::QUILSDownloadStalled, E::SetElapsedTime})
        player->stateMachine()->registerHandlerForEventOnStateWithBlock(
            event, S::InitializedNoMedia,
            [&events, &seekTargets](GXStateMachine& machine, const std::string& name, const pf::Value&,
                                    const pf::Value& userInfo) {
                events.push_back(name);
                if (name == E::SetElapsedTime)
                    seekTargets.push_back(pf::MediaTime::makeFromDictionary(userInfo[HNElapsedTimeKey]).seconds());
                return machine.currentState();
            });
    // Nothing for an item that is not ready.
    play(pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie()));
    EXPECT_FALSE(player->_restartFirehoseByCreatingDummyPlayer());

    readyItem(pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie()), 7200);
    // Offline, the method returns false and makes no second player, but it does not give up: it
    // arranges for the stall event to be posted again after 60 s, which gives the state machine
    // another chance to restart the download.
    pf::NetworkUtilities::setAvailabilityForTesting(true, false);
    EXPECT_FALSE(player->_restartFirehoseByCreatingDummyPlayer());
    EXPECT_TRUE(logs.contains(3, kKRXSystemLog,
                              "HNAVPlayer: The internet is unavailable, will defer attempting to restart the firehose "
                              "for 60.000000 seconds..."));
    clock.advance(60);
    drain();
    EXPECT_EQ(events, std::vector<std::string>{E::QUILSDownloadStalled});

    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    // Counted just before the call, so that the one extra pipeline afterwards is known to be the
    // dummy's and made().back() can be used to drive it.
    size_t pipelines = fakes.made().size();
    // Sets the position the real player must return to. It is far from the dummy's target of 7195,
    // so the two cannot be confused in seekTargets.
    player->_updateCachedPlayerTime(pf::MediaTime::makeWithSeconds(1234));
    ASSERT_TRUE(player->_restartFirehoseByCreatingDummyPlayer());
    ASSERT_EQ(fakes.made().size(), pipelines + 1);
    auto dummy = fakes.made().back();
    // Readiness gives the dummy its duration, from which the seek target follows: 7200 - 5 = 7195
    // s. Nothing is posted until finishSeek reports that the seek is done.
    dummy->becomeReady(pf::MediaTime::makeWithSeconds(7200));
    EXPECT_TRUE(logs.contains(5, kKRXSystemLog, "HNAVPlayer: We will seek the dummy player item to 7195.000000"));
    dummy->finishSeek();
    drain();
    EXPECT_EQ(events, (std::vector<std::string>{E::QUILSDownloadStalled, E::SetElapsedTime}));
    EXPECT_EQ(seekTargets, std::vector<double>{1234}) << "the queue player is sought to where it is";
    EXPECT_TRUE(dummy->isDetached());

    // A dummy that never becomes ready goes after 30 s with the re-seek; none after a teardown.
    ASSERT_TRUE(player->_restartFirehoseByCreatingDummyPlayer());
    clock.advance(30);
    drain();
    EXPECT_EQ(events.back(), E::SetElapsedTime);
    EXPECT_EQ(events.size(), 3u);
    // A third dummy is left waiting when the teardown comes. Its 30 s limit then passes without an
    // event, so the count stays at three: the deferred stall, the seek after the finished dummy
    // and the seek after the timed-out one.
    ASSERT_TRUE(player->_restartFirehoseByCreatingDummyPlayer());
    player->_stopAndTearDownEverythingWithReasonNotifyListeners(7, false);
    clock.advance(30);
    drain();
    EXPECT_EQ(events.size(), 3u);
}

// The restart seeks its second player near the end, and an indefinite duration has no end to seek
// to. The call therefore returns false, and the unchanged number of pipelines shows that no player
// was made and then dropped.
TEST_F(HNAVPlayerItemPipelineTest, ALiveItemStartsNoSecondPlayer) {
    auto live = pf::make<ItemAsset>("http://127.0.0.1:9/live.m3u8", GXMediaType::liveVideo());
    play(live);
    auto item = itemFor(live);
    player->_playerRef = PFQueuePlayer::queuePlayerWithItems({item});
    fakes.made().back()->becomeReady(pf::MediaTime::indefinite());
    player->_setPlayerItem(item);
    size_t pipelines = fakes.made().size();
    EXPECT_FALSE(player->_restartFirehoseByCreatingDummyPlayer());
    EXPECT_EQ(fakes.made().size(), pipelines);
}

// This test goes through setMedia and cueMedia, the public way in, since the takeover is part of
// cueing. The cache recognises the media by its library item, so the asset has to wrap the very
// object that is set as loadingItem.
TEST_F(HNAVPlayerItemPipelineTest, TheVideoCachesPlayerIsTakenOver) {
    auto dataItem = itemOfLibrary(kStoreLibrary);
    auto video = pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie(), dataItem);
    cache.loadingItem = dataItem;
    cache.ready = true;
    cache.playerItem = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/v.m4v")));
    // Player, item and layer are built as one connected set, as a cache that had really been
    // buffering would hand them over; the player is then compared by identity to show that no new
    // one was made.
    cache.player = PFQueuePlayer::queuePlayerWithItems({cache.playerItem});
    cache.layer = PFPlayerLayer::playerLayerWithPlayer(cache.player);
    pf::Ref<pf::Error> error;
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {video}, &error));
    ASSERT_TRUE(player->cueMediaWithError(&error));
    EXPECT_EQ(player->_playerRef, cache.player);
    // The cache must stop once its player has a new owner, and it must stop once only. The state
    // checked next assumes a sufficient buffer, since the cache reported the item as ready to
    // play.
    EXPECT_EQ(cache.stops, 1);
    EXPECT_EQ(state(), S::WaitingForMediaResourceToLoadAssumeSufficientBuffer);
    EXPECT_DOUBLE_EQ(player->_cachedPlayerTime().seconds(), 12.5);
    // The cache's own layer goes on showing the frames it has.
    auto* shown = dynamic_cast<HNVideoVisualControl*>(player->visuals().get());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->playerLayer(), cache.layer.get());
}

// _updateVisuals compares what the current media needs with the control it already has. The first
// call for a video makes one and announces it; a second call keeps the same object and stays
// quiet; passing true announces it even though nothing changed.
TEST_F(HNAVPlayerItemPipelineTest, VideoGetsOneControlOverTheQueuePlayerAndAudioNone) {
    int changes = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kGXMediaPlayerVisualControlChanged, player.get(), nullptr, [&changes](pf::Notification*) { ++changes; });
    auto movie = pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie());
    // The type alone is not enough here: ItemAsset reports no video content until this is set.
    movie->video = true;
    readyItem(movie, 60);
    drain();
    // Readying the item may already have sent notices, so the count starts after they have been
    // delivered.
    changes = 0;
    player->_updateVisuals(false);
    drain();
    auto* video = dynamic_cast<HNVideoVisualControl*>(player->visuals().get());
    ASSERT_TRUE(video);
    EXPECT_EQ(video->playerLayer()->player(), player->_playerRef.get());
    EXPECT_EQ(changes, 1);
    // Unchanged: the same control, announced only when asked to.
    player->_updateVisuals(false);
    drain();
    EXPECT_EQ(player->visuals().get(), video);
    EXPECT_EQ(changes, 1);
    player->_updateVisuals(true);
    drain();
    EXPECT_EQ(changes, 2);
    // Removes the control before the song is set up, so the missing control below is due to the
    // song having no video and not to a leftover check.
    player->_stopAndTearDownEverythingWithReasonNotifyListeners(0, false);
    EXPECT_FALSE(player->visuals());

    auto song = pf::make<ItemAsset>("http://127.0.0.1:9/a.m4a", GXMediaType::song());
    readyItem(song, 60);
    drain();
    changes = 0;
    player->_updateVisuals(false);
    drain();
    EXPECT_FALSE(player->visuals());
    EXPECT_EQ(changes, 0);
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

// Two conditions must both hold, and each is broken once: type 2 with status 2 is tickled, status
// 1 or type 4 is not. The tickle is a query of type 7, sent 45 s after the item becomes current.
TEST_F(HNAVPlayerItemPipelineTest, ASharedLibraryIsTickledWhileItsMediaPlays) {
    struct Case {
        uint32_t type;
        int32_t status;
        bool tickled;
    };
    for (const Case& c : {Case{2, 2, true}, Case{2, 1, false}, Case{4, 2, false}}) {
        // This local reference keeps the library alive for the round; the data item alone would
        // not.
        auto library = pf::make<Library>(c.type);
        library->setStatus(c.status);
        auto dataItem = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(library));
        auto asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(dataItem);
        ASSERT_TRUE(asset);
        play(pf::IRef<GXMediaAsset>(asset));
        player->_setPlayerItem(PFPlayerItem::playerItemWithAsset(
            PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/a.m4a"))));
        // Stopping one second short shows that the query waits for the full interval, and the next
        // second completes the 45.
        clock.advance(44);
        drain();
        EXPECT_TRUE(library->queryTypes.empty());
        clock.advance(1);
        drain();
        EXPECT_EQ(library->queryTypes, c.tickled ? std::vector<int32_t>{7} : std::vector<int32_t>{}) << c.type << c.status;
        // Leaves no current item behind, so the next round's 45 s begin with its own item and this
        // library gets no further query.
        player->_setPlayerItem(nullptr);
    }
}

// The tickle is submitted last but must run between the other two, so its priority has to lie
// between 0 and 2. Holding one query open lets the other three queue up together, and then the
// order in which they run shows their priorities.
TEST_F(HNAVPlayerItemPipelineTest, ATickleWaitsBehindUrgentQueriesAndGoesBeforeOrdinaryOnes) {
    auto library = pf::make<QueuedLibrary>();
    auto asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(library)));
    ASSERT_TRUE(asset);
    play(pf::IRef<GXMediaAsset>(asset));
    player->_setPlayerItem(PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/a.m4a"))));
    // One query holds the library; an ordinary one (priority 0) and an urgent one (2) wait.
    library->submitDataQueryPriorityWithCompletionQueueCompletionHandler(pf::make<KRXDataQuery>(QueuedLibrary::kHeld), 0,
                                                                        nullptr, nullptr);
    // The held query must be running before the others are submitted. If it were still waiting,
    // the urgent query could overtake it and there would be nothing holding the library.
    ASSERT_EQ(library->ranOnceThereAre(1, [] {}), std::vector<int32_t>{QueuedLibrary::kHeld});
    library->submitDataQueryPriorityWithCompletionQueueCompletionHandler(pf::make<KRXDataQuery>(60), 0, nullptr, nullptr);
    library->submitDataQueryPriorityWithCompletionQueueCompletionHandler(pf::make<KRXDataQuery>(62), 2, nullptr, nullptr);
    // Lets the tickle fall due while the library is busy, so it joins the two waiting queries.
    // Letting go before this would run them without it.
    clock.advance(45);
    drain();
    library->letGo();
    // Expected: the held query, then 62 with priority 2, the tickle 7, and 60 with priority 0. The
    // wait drains the main loop between its checks, so work queued there cannot keep the count
    // below four.
    EXPECT_EQ(library->ranOnceThereAre(4, [&] { drain(); }), (std::vector<int32_t>{QueuedLibrary::kHeld, 62, 7, 60}));
    player->_setPlayerItem(nullptr);
}

namespace {

// A trick-play player that just stores its rate and position. Nothing moves by itself: a test sets
// the rate to say whether it is moving, and a seek takes effect at once, so the position can be
// read right after the call. The default rate of 8 means moving.
class SteppingTrickPlayer final : public HNTrickPlayPlayer {
public:
    SteppingTrickPlayer() : HNTrickPlayPlayer(nullptr) {}
    float rate() const override { return _rate; }
    void setRate(float rate) override { _rate = rate; }
    pf::MediaTime currentTime() const override { return position; }
    void seekToTime(const pf::MediaTime& time) override { position = time; }
    float _rate = 8;
    pf::MediaTime position = pf::MediaTime::zero();
};

}  // namespace

// The step from 4.0 s to 4.2 s is the same in each case, so the trick-play player alone makes the
// difference. Its presence is not enough to silence the notice; its rate must also be other than
// 0.
TEST_F(HNAVPlayerItemPipelineTest, TheFineProgressIsQuietWhileTheTrickPlayPlayerMoves) {
    struct Case {
        const char* name;
        std::optional<float> trickPlayRate;  // none: no trick-play player
        int notices;
    };
    for (const Case& c : {Case{"no trick play", std::nullopt, 1}, Case{"trick play standing", 0.f, 1},
                          Case{"trick play moving", 8.f, 0}}) {
        SCOPED_TRACE(c.name);
        readyItem(pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie()), 60);
        if (c.trickPlayRate) {
            auto trick = pf::make<SteppingTrickPlayer>();
            trick->_rate = *c.trickPlayRate;
            player->_trickPlayPlayerRef = pf::IRef<HNTrickPlayPlayer>(trick);
        }
        drain();
        int notices = 0;
        pf::Ref<pf::Object> token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXMediaPlayerHighFrequencyPlaybackProgressChanged, player.get(), nullptr,
            [&notices](pf::Notification*) { ++notices; });
        // Set after the drain, so that the fine progress is measured from a known time and not
        // from one left over by the set-up or by the previous case.
        player->_lastTimeUpdate = pf::MediaTime::makeWithSeconds(4.0);
        player->_updateCachedPlayerTime(pf::MediaTime::makeWithSeconds(4.2));
        drain();
        pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        EXPECT_EQ(notices, c.notices);
        // The player is shared by all the cases, and a trick-play player left here would still be
        // in place for whatever follows.
        player->_trickPlayPlayerRef = nullptr;
    }
}

// The time is written the first time the flag becomes true and kept from then on. Turning false
// and true again 30 s later must not move it, so the value still equals the date read before the
// first call.
TEST_F(HNAVPlayerItemPipelineTest, TheFirstTimeTheItemIsLikelyToKeepUpIsKept) {
    readyItem(pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie()), 60);
    EXPECT_TRUE(player->playbackInfo()["playbackLikelyToKeepUpTime"].isNull());
    clock.advance(100);  // the manual clock starts at the reference date itself, the field's "not yet"
    double first = pf::Clock::currentDate().timeIntervalSinceReferenceDate();
    player->_playbackLikelyToKeepUpDidChange(true);
    clock.advance(30);
    player->_playbackLikelyToKeepUpDidChange(false);
    player->_playbackLikelyToKeepUpDidChange(true);
    EXPECT_DOUBLE_EQ(player->playbackInfo()["playbackLikelyToKeepUpTime"].doubleValue(), first);
}

// The check looks at the step between two positions, not just at the new one. With a range
// starting at 30, the step from 20 to 25 stays short of it and passes, while 25 to 31 crosses its
// start: the trick play stops, goes back to 30 and normal play is requested.
TEST_F(HNAVPlayerItemPipelineTest, PictureBasedForwardPlayStopsAtAnUnskippableRange) {
    auto asset = pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie());
    asset->metadata = pf::Value::dictionary(
        {{"UnskippableRanges", pf::Value::array({pf::Value(pf::Ref<pf::Object>(pf::make<GXFPRange>(30.f, 30.f)))})}});
    play(asset);
    auto trick = pf::make<SteppingTrickPlayer>();
    player->_trickPlayPlayerRef = pf::IRef<HNTrickPlayPlayer>(trick);
    GXStateMachine& machine = *player->stateMachine();
    int plays = 0;
    // An event invented for this test takes the machine straight into a trick-play state, without
    // the media and pipeline that the usual way there would need.
    machine.registerHandlerForEventOnStateWithBlock(
        "Test trick play event", S::InitializedNoMedia,
        [](GXStateMachine&, const std::string&, const pf::Value&, const pf::Value&) { return S::FFW1TrickPlayPlayer; });
    machine.registerHandlerForEventOnStateWithBlock(
        E::Play, S::FFW1TrickPlayPlayer, [&plays](GXStateMachine& m, const std::string&, const pf::Value&, const pf::Value&) {
            ++plays;
            return m.currentState();
        });

    // Outside the trick-play states the step is not looked at.
    player->_trickPlayPlayerDidMoveFromTimeToTime(pf::MediaTime::makeWithSeconds(25), pf::MediaTime::makeWithSeconds(31));
    EXPECT_EQ(plays, 0);
    machine.postEvent("Test trick play event");
    ASSERT_EQ(machine.currentState().value_or(""), S::FFW1TrickPlayPlayer);
    player->_trickPlayPlayerDidMoveFromTimeToTime(pf::MediaTime::makeWithSeconds(20), pf::MediaTime::makeWithSeconds(25));
    EXPECT_EQ(plays, 0);
    player->_trickPlayPlayerDidMoveFromTimeToTime(pf::MediaTime::makeWithSeconds(25), pf::MediaTime::makeWithSeconds(31));
    EXPECT_EQ(plays, 1);
    // Both effects are needed: the rate of 0 stops the picture-based player, and the seek brings
    // it back from 31 to the start of the range, so that the range is played from its beginning.
    EXPECT_EQ(trick->rate(), 0);
    EXPECT_DOUBLE_EQ(trick->currentTime().seconds(), 30);
    player->_trickPlayPlayerRef = nullptr;
}

// Observes three notices but expects two: the stream-switched one is listed so that its absence is
// checked as well. Both a track array without entries and a null value are tried as the change of
// tracks.
TEST_F(HNAVPlayerItemPipelineTest, TheItemsStreamChangesAreAnnounced) {
    std::vector<std::string> names;
    std::vector<pf::Ref<pf::Object>> tokens;
    for (const char* name : {GXMediaPlayerStreamSwitched, GXMediaPlayerPeriodicMetadataChanged, HNTessivarAccessLogChanged})
        tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            name, player.get(), nullptr, [&names](pf::Notification* n) { names.push_back(n->name()); }));
    auto item = readyItem(pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie()), 60);
    drain();
    names.clear();
    // Without new access-log events a change of tracks is no switch.
    player->_playerItemTracksDidChange(pf::Value::array());
    player->_playerItemTracksDidChange(pf::Value());
    player->_timedMetadataDidChange();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(PFPlayerItemNewAccessLogEntryNotification, item.get());
    drain();
    // The order is that of arrival, not of cause. The metadata change was triggered first, yet its
    // notice comes second; a change in how either one is posted would show here.
    EXPECT_EQ(names, (std::vector<std::string>{HNTessivarAccessLogChanged, GXMediaPlayerPeriodicMetadataChanged}));
    // An item that stopped being current is heard no more.
    player->_setPlayerItem(nullptr);
    // Cleared after the item is taken away, since its departure may send notices of its own. What
    // remains to be checked is the access-log notification posted for the old item.
    names.clear();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(PFPlayerItemNewAccessLogEntryNotification, item.get());
    drain();
    EXPECT_TRUE(names.empty());
    for (const auto& token : tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

TEST_F(HNAVPlayerItemPipelineTest, ATimeWithinTwoSecondsOfWhatIsBufferedIsNearItsForwardEdge) {
    readyItem(pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie()), 60);
    player->_loadedTimeRangesDidChange(ranges({{10, 20}}));
    for (auto [seconds, near] : {std::pair{5.0, false}, {27.9, false}, {28.1, true}, {45.0, true}})
        EXPECT_EQ(player->_isTimeNearForwardEdgeOfBuffer(pf::MediaTime::makeWithSeconds(seconds, 1000)), near) << seconds;
}

TEST_F(HNAVPlayerItemPipelineTest, ANewItemStartsWithoutTheOldItemsOptionsAndSubtitleFilter) {
    auto item = readyItem(pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie()), 60);
    // Refills the options and the filter before each change of item. Without that, the second
    // round would find them empty from the first and pass without testing anything.
    auto give = [&] {
        player->_selectableAudioOptions = {pf::make<pf::Object>()};
        player->_selectableSubtitleOptions = {pf::make<pf::Object>()};
        player->setSubtitleOptionFilter([](const pf::Ref<pf::Object>&) { return false; });
    };
    give();
    player->_setPlayerItem(item);  // the same item: its options stay
    EXPECT_EQ(player->audioOptions().size(), 1u);
    EXPECT_EQ(player->_selectableSubtitleOptions.size(), 1u);
    EXPECT_TRUE(player->subtitleOptionFilter());

    auto other = itemFor(pf::make<ItemAsset>("http://127.0.0.1:9/w.m4v", GXMediaType::movie()));
    // Tries both ways for an item to leave: being replaced by another item and being cleared to
    // null.
    for (const auto& next : {other, pf::Ref<PFPlayerItem>()}) {
        give();
        player->_setPlayerItem(next);
        EXPECT_TRUE(player->audioOptions().empty());
        EXPECT_TRUE(player->_selectableSubtitleOptions.empty());
        EXPECT_FALSE(player->subtitleOptionFilter()) << "a filter applies to one item only";
    }
}

// The request needs all of this at once: a next entry, no video in either entry and exactly one
// queued item. Each remaining case breaks one condition. The second half covers the removal and
// the refresh, which is a removal followed by a new request.
TEST_F(HNAVPlayerItemPipelineTest, TheLookAheadItemIsAskedForOnlyForTwoAudioMediaWithOneItemQueued) {
    RegisteredPlayerScope registered(player);
    std::vector<std::string> asked;
    // Both events are caught in the look-ahead machine's idle state, and the handler returns the
    // current state. The machine thus stays idle and does no loading; the test sees just what it
    // was asked to do.
    for (const char* event : {"Add lookahead item event", "Cancel event"})
        player->lookaheadStateMachine()->registerHandlerForEventOnStateWithBlock(
            event, kHNAVPlayerLookaheadIdleState,
            [&asked](GXStateMachine& machine, const std::string& name, const pf::Value&, const pf::Value&) {
                asked.push_back(name);
                return machine.currentState();
            });
    auto media = [](const char* name, bool video) {
        auto asset = pf::make<ItemAsset>(std::string("http://127.0.0.1:9/") + name, video ? GXMediaType::movie()
                                                                                          : GXMediaType::song());
        asset->video = video;
        return asset;
    };
    struct Case {
        const char* name;
        bool currentVideo, nextVideo, hasNext;
        size_t queued;
        bool asks;
    };
    const Case cases[] = {
        {"two songs, one queued", false, false, true, 1, true},
        {"two songs, both queued", false, false, true, 2, false},
        {"two songs, none queued", false, false, true, 0, false},
        {"a video next", false, true, true, 1, false},
        {"a video now", true, false, true, 1, false},
        {"the last song", false, false, false, 1, false},
    };
    for (const Case& c : cases) {
        asked.clear();
        std::vector<pf::IRef<GXMediaAsset>> list{media("a", c.currentVideo)};
        if (c.hasNext) list.emplace_back(media("b", c.nextVideo));
        player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, list));
        std::vector<pf::Ref<PFPlayerItem>> items;
        // The index is clamped to the last entry, so a case may queue more items than the list has
        // media. With none queued, the queue player exists but is empty.
        for (size_t i = 0; i < c.queued; ++i) items.push_back(itemFor(list[std::min(i, list.size() - 1)]));
        player->_playerRef = PFQueuePlayer::queuePlayerWithItems(items);
        player->_addLookAheadPlayerItem();
        EXPECT_EQ(asked, c.asks ? std::vector<std::string>{"Add lookahead item event"} : std::vector<std::string>{})
            << c.name;
    }

    // Taking it off: the machine's work is cancelled and the queued next item goes.
    std::vector<pf::IRef<GXMediaAsset>> list{media("a", false), media("b", false)};
    player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, list));
    auto current = itemFor(list[0]);
    // Starts with both items queued, a state in which no look-ahead item would be requested. The
    // request that follows the cancel shows that the next item had already been removed by then.
    player->_playerRef = PFQueuePlayer::queuePlayerWithItems({current, itemFor(list[1])});
    asked.clear();
    player->refreshLookaheadItem();
    EXPECT_EQ(asked, (std::vector<std::string>{"Cancel event", "Add lookahead item event"}));
    ASSERT_EQ(player->_playerRef->items().size(), 1u);
    EXPECT_EQ(player->_playerRef->items()[0], current);

    // One song on repeat is its own next: its look-ahead work is left alone.
    auto only = media("a", false);
    // With repeat on and one entry, the entry after the song is the song itself. Removing the
    // look-ahead work must then post no cancel, which the empty list confirms.
    auto repeated = HNAVPlaylist::initWithIndexInMediaList(0, {only});
    repeated->setRepeatMode(HNAVPlaylist::kRepeatModeAll);
    player->_setPlaylist(repeated);
    asked.clear();
    player->_removeLookAheadPlayerItem();
    EXPECT_TRUE(asked.empty());
}

// The leftover item is placed by hand, then _primeQueue makes an item for the current asset. The
// log line names the states of both machines, so the expected text takes the player's own state
// from state() instead of fixing it.
TEST_F(HNAVPlayerItemPipelineTest, AnItemMadeWhileTheNextIsStillLoadingIsLogged) {
    LogCapture logs({kKRXSystemLog});
    auto asset = pf::make<ItemAsset>("http://127.0.0.1:9/a.m4a", GXMediaType::song());
    play(asset);
    player->_lookaheadPlayerItemBeingLoaded = itemFor(pf::make<ItemAsset>("http://127.0.0.1:9/b.m4a", GXMediaType::song()));
    player->_primeQueue();
    EXPECT_TRUE(logs.contains(3, kKRXSystemLog,
                              "Lookahead player item being loaded non nil.  State: " + state() + "  Lookahead: Idle state"));
    player->_lookaheadPlayerItemBeingLoaded = nullptr;
}

// The library item's flag is enough for a song, and the type is enough for a radio station without
// an item. A song that has an item saying false counts the same as a song without one.
TEST_F(HNAVPlayerItemPipelineTest, AnAssetStreamsWhenItsLibraryItemSaysSoOrItsTypeIsLive) {
    struct Case {
        const char* name;
        pf::Ref<GXMediaType> type;
        std::optional<bool> itemStreams;  // nullopt: no library item
        bool streams;
    };
    const Case cases[] = {
        {"a library song", GXMediaType::song(), false, false},
        {"a streamed library song", GXMediaType::song(), true, true},
        {"a plain song", GXMediaType::song(), std::nullopt, false},
        {"a radio station", GXMediaType::radioStation(), std::nullopt, true},
    };
    for (const Case& c : cases) {
        pf::Ref<KRXDataItem> item;
        if (c.itemStreams) {
            item = itemOfLibrary(kStoreLibrary);
            // Set for false as well as for true, so the first case tests an item that denies
            // streaming and not one that lacks the property.
            item->setValueWithoutTransactionForProperty(pf::Value(*c.itemStreams), kKRXDataPropertyIsStreaming);
        }
        EXPECT_EQ(player->_isStreamingAsset(pf::make<ItemAsset>("http://127.0.0.1:9/a.m4a", c.type, item)), c.streams)
            << c.name;
    }
}

// The store's download key, with the fake store's bag naming its hosts.

#include "tests/support/fakestore/FakeStoreTest.h"

namespace {

// Runs against the fake store, whose bag supplies the host names that the download key depends on.
// Unlike the fixture above it has no manual clock and no recording cache. The player is again the
// last member, so it goes before the doubles it uses.
class HNAVPlayerDownloadKeyTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        // The cookie storage is shared by the whole process. It is emptied first because the test
        // counts its cookies, and one left by an earlier test would change the result.
        pf::HTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookies();
    }
    void TearDown() override { pf::HTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookies(); }

    vtest::FakeMediaPipeline::Install fakes;
    RecordingSpeakers speakers;
    RecordingDeviceManager devices;
    pf::Ref<EnginePlayer> player = HNAVPlayer::make<EnginePlayer>();
};

}  // namespace

TEST_F(HNAVPlayerDownloadKeyTest, TheKeyGoesOnlyWithTheStoresOwnMediaURLAndLeavesWithTheTeardown) {
    // The decision about the key needs the bag's hosts, so the bag has to be loaded before the
    // first item is made. Otherwise the first check, that no cookie is set, would pass for the
    // wrong reason.
    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    auto storage = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    std::string port = store.url("").substr(std::string("https://127.0.0.1").size());
    auto keyed = [](const std::string& url) {
        auto asset = pf::make<ItemAsset>(url, GXMediaType::movie());
        asset->metadata = pf::Value::dictionary({{GXMediaAssetMetadataDownloadKey, "K1"}});
        return asset;
    };
    // A host the bag does not name gets no key.
    auto elsewhere = keyed("https://localhost" + port + "/media/a.m4v");
    player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, {elsewhere}));
    ASSERT_TRUE(player->_playerItemForAssetIsLookaheadItem(elsewhere, false));
    EXPECT_TRUE(storage->cookies().empty());

    // The item is only made, not loaded: nothing of it runs on past the test.
    auto own = keyed(store.url("/media/a.m4v?x=1"));
    player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, {own}));
    ASSERT_TRUE(player->_playerItemForAssetIsLookaheadItem(own, false));
    // The query in the URL does not stop it from counting as the store's. The cookie exists as
    // soon as the item is made, before any loading, and the teardown below has to take it out of
    // the shared storage again.
    ASSERT_EQ(storage->cookies().size(), 1u);
    EXPECT_EQ(storage->cookies()[0]->name(), "downloadKey");
    player->_stopAndTearDownEverythingWithReasonNotifyListeners(7, true);
    EXPECT_TRUE(storage->cookies().empty());
}

// The two outputs differ on purpose: the log line ends the URL before its query, while the event
// carries the original error object, checked by identity, so a handler still has all its details.
TEST_F(HNAVPlayerItemPipelineTest, AFailedItemIsLoggedWithoutItsQueryAndReportedWithItsError) {
    LogCapture logs({kKRXSystemLog});
    pf::Value reported;
    player->stateMachine()->registerHandlerForEventOnStateWithBlock(
        E::GenericFailure, S::InitializedNoMedia,
        [&reported](GXStateMachine& machine, const std::string&, const pf::Value&, const pf::Value& userInfo) {
            reported = userInfo;
            return machine.currentState();
        });
    auto asset = pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie());
    play(asset);
    auto item = itemFor(asset);
    player->_playerRef = PFQueuePlayer::queuePlayerWithItems({item});
    player->_setPlayerItem(item);
    auto error = pf::Error::errorWithDomainCodeUserInfo(
        "PFMediaErrorDomain", 6, pf::Value::dictionary({{pf::PFURLErrorKey, "http://127.0.0.1:9/v.m4v?token=secret"}}));
    // Failing the pipeline takes effect within this call: the log and the reported event are
    // checked right after it, without draining the main loop.
    fakes.made().back()->fail(error);
    EXPECT_TRUE(logs.contains(3, kKRXSystemLog,
                              "HNAVPlayer: Playback failure error: Error Domain=PFMediaErrorDomain Code=6 "
                              "URL=http://127.0.0.1:9/v.m4v"));
    EXPECT_EQ(reported[HNErrorKey].objectValue().get(), error.get());
}

// The error's code selects the event: a reset of the media services has one of its own, and a
// decoding error falls back to the generic failure. Both events are observed in both rounds, so a
// wrong or an additional one would appear in seen.
TEST_F(HNAVPlayerItemPipelineTest, AFailedItemsErrorNamesItsEvent) {
    struct Case {
        int64_t code;
        const char* event;
    };
    for (const Case& c : {Case{PFMediaErrorMediaServicesWereReset, E::MediaServicesReset},
                          Case{PFMediaErrorDecode, E::GenericFailure}}) {
        SCOPED_TRACE(c.code);
        // New for each round, so a line logged for the previous error cannot satisfy this round's
        // check.
        LogCapture logs({kKRXSystemLog});
        std::vector<std::string> seen;
        for (const char* event : {E::MediaServicesReset, E::GenericFailure})
            player->stateMachine()->registerHandlerForEventOnStateWithBlock(
                event, S::InitializedNoMedia,
                [&seen](GXStateMachine& machine, const std::string& name, const pf::Value&, const pf::Value&) {
                    seen.push_back(name);
                    return machine.currentState();
                });
        auto asset = pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie());
        play(asset);
        auto item = itemFor(asset);
        player->_playerRef = PFQueuePlayer::queuePlayerWithItems({item});
        player->_setPlayerItem(item);
        fakes.made().back()->fail(pf::Error::withDescription(PFMediaErrorDomain, c.code, "scripted"));
        EXPECT_EQ(seen, std::vector<std::string>{c.event});
        EXPECT_TRUE(logs.contains(3, kKRXSystemLog,
                                  "HNAVPlayer: Returning event for error: " + std::string(c.event) + " " + std::to_string(c.code)));
        player->_setPlayerItem(nullptr);
    }
}

namespace {

// Records the URLs it is asked about and declines them all by returning false. The request comes
// in on the loader's thread in this test, so the list is guarded, and readers must take the same
// mutex.
class RecordingFailedURLHandler final : public pf::Object, public GXFailedURLHandling {
public:
    bool handleFailedURLRequest(PFAssetResourceLoadingRequest* request) override {
        std::lock_guard lock(mutex);
        urls.push_back(request->request().url().absoluteString());
        return false;
    }
    std::mutex mutex;
    std::vector<std::string> urls;
};

}  // namespace

// The delegate is attached when an item's URL asset is made. The first item, made before the
// handler was set, has none; the next has one; and an item made after the teardown has none again,
// which shows that the player dropped its handler.
TEST_F(HNAVPlayerItemPipelineTest, RequestsThePlatformCannotLoadGoToTheFailedURLDelegate) {
    auto asset = pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie());
    auto plain = itemFor(asset);
    EXPECT_FALSE(dynamic_cast<PFURLAsset*>(plain->asset().get())->resourceLoader()->hasDelegate());
    auto handler = pf::make<RecordingFailedURLHandler>();
    player->setFailedURLDelegate(handler);
    auto handed = itemFor(pf::make<ItemAsset>("http://127.0.0.1:9/w.m4v", GXMediaType::movie()));
    auto* urlAsset = dynamic_cast<PFURLAsset*>(handed->asset().get());
    ASSERT_TRUE(urlAsset->resourceLoader()->hasDelegate());
    pf::Ref<PFAssetResourceLoadingRequest> answered;
    // The request is made on a thread of its own while the test waits in join. The main loop does
    // not run during that time, so the handler has to be reached without it.
    std::thread loader([&] {
        answered = urlAsset->resourceLoader()->loadResource(pf::URLRequest(pf::URL::URLWithString("zelto-fcup://a")), 5);
    });
    loader.join();
    EXPECT_FALSE(answered) << "the handler declined";
    std::lock_guard lock(handler->mutex);
    // An empty answer alone could also mean that nobody was asked. The recorded URL shows that the
    // handler did get the request and turned it down.
    EXPECT_EQ(handler->urls, std::vector<std::string>{"zelto-fcup://a"});
    // A teardown lets go of the delegate.
    player->_stopAndTearDownEverythingWithReasonNotifyListeners(7, false);
    auto after = itemFor(pf::make<ItemAsset>("http://127.0.0.1:9/x.m4v", GXMediaType::movie()));
    EXPECT_FALSE(dynamic_cast<PFURLAsset*>(after->asset().get())->resourceLoader()->hasDelegate());
}

// The two notices carry different things: the start of buffering names the play head and the
// media, the sufficient buffer names the media. With no media there is still a notice, but its
// user info is null.
TEST_F(HNAVPlayerItemPipelineTest, BufferingNoticesNameThePlayHeadAndTheMedia) {
    std::vector<pf::Value> started, sufficient;
    auto center = pf::NotificationCenter::defaultCenter();
    pf::Ref<pf::Object> a = center->addObserverForNameObjectQueueUsingBlock(
        GXMediaPlayerStartedBuffering, player.get(), nullptr, [&](pf::Notification* n) { started.push_back(n->userInfo()); });
    pf::Ref<pf::Object> b = center->addObserverForNameObjectQueueUsingBlock(
        GXMediaPlayerBufferSufficientToPlay, player.get(), nullptr,
        [&](pf::Notification* n) { sufficient.push_back(n->userInfo()); });
    // Without media the sufficient notice carries nothing.
    player->_sendBufferSufficientToPlayNotification();
    drain();
    ASSERT_EQ(sufficient.size(), 1u);
    EXPECT_TRUE(sufficient[0].isNull());

    auto asset = pf::make<ItemAsset>("http://127.0.0.1:9/v.m4v", GXMediaType::movie());
    readyItem(asset, 600);
    drain();
    // Only the started notices are cleared. The sufficient one from before stays in its list,
    // which is why two are expected below and the second is examined.
    started.clear();
    player->_setElapsedTime(pf::MediaTime::makeWithSeconds(42, 1000));
    player->_sendBufferSufficientToPlayNotification();
    drain();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_DOUBLE_EQ(started[0][GXMediaPlayerBufferingPlayheadLocationKey].doubleValue(), 42);
    EXPECT_EQ(started[0][GXMediaAssetKey].objectValue().get(), asset.get());
    ASSERT_EQ(sufficient.size(), 2u);
    EXPECT_EQ(sufficient[1][GXMediaAssetKey].objectValue().get(), asset.get());
    center->removeObserver(a.get());
    center->removeObserver(b.get());
}

#include "media/player/KRXMelviraNotifications.h"

// The speaker notification concerns the player and not an item, so passing through several items
// must not add up to several reactions. A stall notification, by contrast, is posted for the
// current item and announced only while the player plays or is loading in order to play.
TEST_F(HNAVPlayerItemPipelineTest, ASpeakerChoiceIsHeardOnceWhateverTheItemsAndAStallOnlyWhilePlaying) {
    auto asset = pf::make<ItemAsset>("http://127.0.0.1:9/a.m4a", GXMediaType::song());
    auto item = readyItem(asset, 60);
    // Three changes of item in all, ending with the first one again. If each change added another
    // observer, the single notification below would be counted more than once.
    for (const char* other : {"http://127.0.0.1:9/b.m4a", "http://127.0.0.1:9/c.m4a"})
        player->_setPlayerItem(itemFor(pf::make<ItemAsset>(other, GXMediaType::song())));
    player->_setPlayerItem(item);
    int routeChanges = 0;
    // Registered for whatever state the player is in at this point, since the handler is looked up
    // by the current state. The count is checked without a drain, so the event is posted within
    // the notification call.
    player->stateMachine()->registerHandlerForEventOnStateWithBlock(
        E::ActiveAudioRouteChanged, state(),
        [&routeChanges](GXStateMachine& machine, const std::string&, const pf::Value&, const pf::Value&) {
            ++routeChanges;
            return machine.currentState();
        });
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXMelviraSpeakerWasSelectedNotification, nullptr);
    EXPECT_EQ(routeChanges, 1);

    int stalls = 0;
    // Observes without naming a sender, so the count does not depend on which object the player
    // posts the notice for.
    pf::Ref<pf::Object> token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXMediaAssetStalledDuringPlaybackNotification, nullptr, nullptr, [&stalls](pf::Notification*) { ++stalls; });
    struct Case {
        int32_t state, resume;
        int announced;
    };
    // The current state is looked at first: paused announces nothing and playing announces,
    // whatever the resume state says. While loading, the resume state decides, so a stall counts
    // if playback was to follow and not if the player was to stay paused.
    for (const Case& c : {Case{kGXMediaPlayerStatePaused, kGXMediaPlayerStatePlaying, 0},
                          Case{kGXMediaPlayerStatePlaying, kGXMediaPlayerStatePaused, 1},
                          Case{kGXMediaPlayerStateLoading, kGXMediaPlayerStatePlaying, 1},
                          Case{kGXMediaPlayerStateLoading, kGXMediaPlayerStatePaused, 0}}) {
        stalls = 0;
        player->_externalPlayerState = c.state;
        player->_setResumeState(c.resume);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(PFPlayerItemPlaybackStalledNotification, item.get());
        drain();
        EXPECT_EQ(stalls, c.announced) << c.state << " resuming " << c.resume;
    }
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}
