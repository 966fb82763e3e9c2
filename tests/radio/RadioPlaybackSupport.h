/*
 * Drives the radio client's playback against a player whose position the test moves by hand. The
 * client fills the player's list and settings through the usual player interface; the test then
 * moves on, plays to the end or stops, which makes the delegate calls and posts the notifications.
 * The fixture registers one such player with the manager, so client and test work on the same
 * object. A test usually loads a bag, builds a station and tracks, calls playStation and then
 * compares the player's list, the station's queue and the engine's journal. Work queued on the
 * main queue needs run loop turns, which drain gives.
 */
#pragma once

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXPeriodicMetadataRetrieval.h"
#include "media/player/HNAVPlayerDelegate.h"
#include "platform/advertising/AdmoraStandIn.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/PFAsset.h"
#include "platform/radio/RadioModel.h"
#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXDataProperties.h"
#include "radio/service/KRXRadioAdItem.h"
#include "radio/service/KRXRadioAdSlot.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioItem.h"
#include "radio/service/KRXRadioPlayEvent.h"
#include "radio/service/KRXRadioStation.h"
#include "radio/service/KRXRadioUtilites.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/radio/RadioTestSupport.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "ui/controllers/GXDialog.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace radiotest {

// The shared audio player as far as the radio drives it: a list with a current index that the
// test moves on, the configuration it was given, and the delegate calls a real player makes at
// a change of item and at a stop.
class RecordingRadioPlayer final : public ScriptedPlayer, public GXPeriodicMetadataRetrieval {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::song()}; }
    static bool allowMultiplePlayers() { return false; }

    // Accepts whatever list it gets: a negative index counts as 0, the result is true and the
    // error argument is left untouched.
    bool setMediaAtIndexInTrackList(int64_t index, const AssetList& assets, pf::Ref<pf::Error>*) override {
        list = assets;
        current = index < 0 ? 0 : index;
        ++listsSet;
        if (autoPlay && !assets.empty()) {
            // A loaded player plays at once and tells its observers on a later turn, as the
            // presented shared player does.
            state = kGXMediaPlayerStatePlaying;
            // The queued block holds a reference, so the player lives until the notice is posted.
            // The state is already playing when this method returns; only the notice is late.
            pf::Ref<RecordingRadioPlayer> self(this);
            pf::DispatchQueue::main()->async(
                [self] { pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPStateChanged, self.get()); });
        }
        return true;
    }
    // Keeps the current item alone and puts the new ones behind it: with a, b, c in the list, b
    // current and d given, the list becomes b, d with index 0. With no current item, the first new
    // one becomes current.
    void setMediaAsCurrentlyPlayingAppendingTrackList(const AssetList& assets) override {
        AssetList kept;
        if (media()) kept.push_back(media());
        kept.insert(kept.end(), assets.begin(), assets.end());
        list = kept;
        current = 0;
    }
    void appendMediaList(const AssetList& assets) override { list.insert(list.end(), assets.begin(), assets.end()); }
    // The index must lie between 0 and the list's size. The current index keeps its number, so
    // only an insertion behind it leaves the playing item in place.
    void insertMediaAtIndex(const pf::IRef<GXMediaAsset>& asset, int64_t index) override {
        list.insert(list.begin() + index, asset);
    }
    void removeMedia(const pf::IRef<GXMediaAsset>& asset) override {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == asset) {
                list.erase(list.begin() + ptrdiff_t(i));
                // Keeps the same item current when an earlier one goes: with index 2, removing
                // item 0 gives index 1. Removing the current item itself leaves the index, so the
                // following item becomes current.
                if (int64_t(i) < current) --current;
                return;
            }
    }
    // Drops what lies before the current item: at index 2 of five items, three stay and the index
    // becomes 0. At index 0, or before a list was set, nothing happens.
    void purgeTrackList() override {
        if (current <= 0) return;
        list.erase(list.begin(), list.begin() + current);
        current = 0;
    }
    pf::IRef<GXMediaAsset> media() const override {
        // Null before the first list is set and also once moveOn has gone past the last item.
        return current >= 0 && current < int64_t(list.size()) ? list[size_t(current)] : nullptr;
    }
    AssetList trackList() const override { return list; }
    int64_t mediaIndex() const override { return list.empty() ? -1 : current; }
    void setPlaylistEndAction(int32_t action) override { endAction = action; }
    void setErrorBehavior(uint32_t behaviour) override { errorBehaviour = behaviour; }
    void setShufflePlayback(bool shuffle) override { shuffled = shuffle; }
    void setRepeatMode(int32_t mode) override { repeat = mode; }

    // The values a stream's metadata loads give, by type; `deferred` holds the loads until
    // deliver() runs them.
    void loadPeriodicMetadataOfTypeWithCompletionHandler(GXPeriodicMetadataType type, Completion completion) override {
        // The value is looked up when the load is asked for, so a later change to the metadata map
        // does not reach a load already held back. A type without an entry gives a default value.
        GXPeriodicMetadataValue value;
        if (auto found = metadata.find(type); found != metadata.end()) value = found->second;
        auto run = [completion, value] { completion(value); };
        if (deferLoads)
            deferred.push_back(run);
        else
            run();
    }
    void deliver() {
        // Takes the held loads out first: a completion that asks for another load then adds to the
        // emptied member, not to the list being walked, and that load waits for the next
        // deliver().
        auto loads = std::move(deferred);
        for (auto& load : loads) load();
    }

    HNAVPlayerDelegate* avDelegate() const {
        return playerDelegate() ? dynamic_cast<HNAVPlayerDelegate*>(playerDelegate().get()) : nullptr;
    }
    pf::Ref<KRXDataItem> itemAt(size_t index) const {
        // Only assets wrapped as GXKRXMediaItem carry a data item; another kind of asset, or an
        // index past the end, gives null.
        auto* wrapper = index < list.size() ? dynamic_cast<GXKRXMediaItem*>(list[index].get()) : nullptr;
        return wrapper ? wrapper->mediaItemRef() : nullptr;
    }
    pf::Ref<KRXDataItem> currentItem() const { return current >= 0 ? itemAt(size_t(current)) : nullptr; }
    // The change to the next item, as a real player makes it.
    void moveOn(uint32_t reason, const pf::Ref<PFAsset>& leaving = nullptr) {
        // The delegate is told while the leaving item is still current. The notification goes out
        // after the index has moved and the elapsed time is zero, so its observers see the new
        // item.
        if (auto* delegate = avDelegate()) delegate->playerCurrentAssetWillChangeWithAVAssetReason(pf::Ref<pf::Object>(this), leaving, reason);
        ++current;
        elapsed = 0;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, this);
    }
    void playToEnd() {
        // The end notice finds the finished item still current and its elapsed time equal to its
        // length; moveOn then resets the time, so this order matters.
        elapsed = length;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerPlaylistAssetPlayedToEndTime, this);
        moveOn(2);
    }
    // The notice and the delegate call both come before the state changes, so whoever handles them
    // still sees the state from before the stop. The list and index stay as they were.
    void stop(uint32_t reason) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPWillStop, this);
        if (auto* delegate = avDelegate()) delegate->playerWillStopWithAVAssetReason(pf::Ref<pf::Object>(this), nullptr, reason);
        setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    }

    int64_t current = -1;
    int listsSet = 0;
    // Until the setters are called, repeat is -1 and shuffled is true, so finding shuffled false
    // shows that setShufflePlayback was called.
    int32_t endAction = 0, repeat = -1;
    uint32_t errorBehaviour = 0;
    bool shuffled = true;
    std::map<GXPeriodicMetadataType, GXPeriodicMetadataValue> metadata;
    bool deferLoads = false;
    // When false, setting a list changes neither the state nor posts the state notice.
    bool autoPlay = true;
    std::vector<std::function<void()>> deferred;
};

// A radio client with the service's stand-in, the fake store's bag and the recording player
// registered as the shell's audio player.
class PlaybackTest : public FakeStoreTest {
protected:
    PlaybackTest() {
        manager->_resetForTesting();
        pf::Ref<RecordingRadioPlayer> shared = player;
        // The maker returns the same object at each call, so the manager's audio player and the
        // fixture's player are one; a test can read there what the client set.
        manager->registerPlayerClass<RecordingRadioPlayer>([shared] { return pf::Ref<GXMediaPlayer>(shared); });
        pf::AdmoraStandIn::shared().reset();
    }
    // Playback is shut down first, while the player and manager still exist. The drain runs blocks
    // still queued, which may hold references, and the check that the client is freed comes after
    // all of this.
    ~PlaybackTest() override {
        client->_shutDownPlayback();
        dismissFailureDialogs();
        pf::AdmoraStandIn::shared().reset();
        takePlayerScreensDown(*manager);
        manager->_resetForTesting();
        drain();
        expectClientFreed(client);
    }

    // Replaces any base-url the caller passed. The old bag is invalidated so that the load takes
    // the new script. A failed assertion leaves only this method, not the calling test.
    void useBag(pf::Value radio) {
        radio.setObjectForKey("https://radio.test/", "base-url");
        store.setScript(pf::Value::dictionary({{"bag", pf::Value::dictionary({{"radio", radio}})}}));
        QVURLBag::URLBagForContext()->invalidate();
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    }
    pf::Ref<KRXRadioStation> station(uint64_t id = 17, pf::Value extra = pf::Value::dictionary()) {
        pf::Value fields = pf::Value::dictionary({{"stationID", int64_t(id)}, {"stationHash", "h" + std::to_string(id)},
                                                  {"name", "Station " + std::to_string(id)}, {"skipFrequency", 6}});
        // Written after the defaults, so the caller's fields win: station 5 with a skipFrequency
        // of 1 keeps the hash "h5" and the name "Station 5" but not the 6.
        for (const auto& [key, value] : extra.dictionaryValue()) fields.setObjectForKey(value, key);
        return pf::make<KRXRadioStation>(client, pf::make<RadioStation>(fields));
    }
    pf::Ref<KRXRadioItem> track(uint64_t storeID, pf::Value extra = pf::Value::dictionary()) {
        pf::Value fields = pf::Value::dictionary({{"storeID", int64_t(storeID)}, {"title", "t" + std::to_string(storeID)},
                                                  {"expirationDate", pf::Date(900000000)},
                                                  {"trackInfo", pf::Value::dictionary({{"t", int64_t(storeID)}})},
                                                  {"duration", 200}});
        for (const auto& [key, value] : extra.dictionaryValue()) fields.setObjectForKey(value, key);
        return pf::make<KRXRadioItem>(client, RadioTrack::trackWithDictionary(fields));
    }
    // The type goes into both the dictionary and the constructor, which keeps the two in step;
    // identifier "a" gets the unique identifier "u-a".
    pf::Ref<KRXRadioAdItem> ad(const std::string& identifier, int type = KRXRadioAdItem::kAudioAd) {
        return pf::make<KRXRadioAdItem>(
            client, pf::Value::dictionary({{"PXAdIdentifier", identifier}, {"PXCreativeType", type}, {"uniqueIdentifier", "u-" + identifier}}),
            type);
    }
    static KRXRadioDataClient::Items items(std::initializer_list<pf::Ref<KRXDataItem>> list) { return list; }

    struct Completion {
        std::vector<std::pair<int64_t, pf::Ref<pf::Error>>> calls;
        KRXRadioDataClient::PlaybackCompletion handler() {
            // The handler points back at this object, which must therefore stay in place and
            // outlive the last call. Each call is kept, so a test can see a completion that ran
            // twice.
            return [this](int64_t status, const pf::Ref<pf::Error>& error) { calls.emplace_back(status, error); };
        }
    };
    void start(const pf::Ref<KRXDataCollection>& s, std::optional<KRXRadioDataClient::Items> tracks, Completion& completion) {
        client->startPlaybackWithStationStartupTracksCompletionHandler(s, std::move(tracks), completion.handler());
    }
    // Plays `s` from `tracks` until the player holds them all and plays, the way the screen
    // starts a presented player.
    void playStation(const pf::Ref<KRXRadioStation>& s, KRXRadioDataClient::Items tracks) {
        Completion completion;
        // Taken before the list is moved from, since its size cannot be relied on afterwards.
        size_t expected = tracks.size();
        start(s, std::move(tracks), completion);
        // The completion alone is not enough: a query for further items may still be open and
        // change the list later. For the same reason the list may end up longer than the startup
        // tracks.
        ASSERT_TRUE(spinMainUntil([&] { return !completion.calls.empty() && !client->playbackItemsQuery(); }));
        ASSERT_EQ(completion.calls[0].first, 1);
        ASSERT_GE(player->list.size(), expected);
        ASSERT_EQ(player->state, kGXMediaPlayerStatePlaying);
        drain();
    }
    std::vector<uint64_t> queueIDs(const pf::Ref<KRXRadioStation>& s) const {
        std::vector<uint64_t> ids;
        for (const auto& descriptor : s->radioStation()->trackPlaybackDescriptorQueue()) ids.push_back(descriptor->storeID());
        return ids;
    }
    // Ads appear as the text "ad" whatever their identifier, tracks by their ID, so one comparison
    // checks both order and kind. The list must hold wrapped data items only.
    std::vector<pf::Value> listIDs() const {
        std::vector<pf::Value> ids;
        for (size_t i = 0; i < player->list.size(); ++i) {
            auto item = player->itemAt(i);
            ids.push_back(pf::dynamicCast<KRXRadioAdItem>(item) ? pf::Value("ad") : item->valueForProperty(kKRXDataPropertyID));
        }
        return ids;
    }
    std::vector<std::string> engineCalls(const std::string& prefix) const {
        std::vector<std::string> calls;
        for (const auto& line : pf::AdmoraStandIn::shared().journal())
            if (line.rfind(prefix, 0) == 0) calls.push_back(line);
        return calls;
    }
    static void drain() {
        // Several turns let a block that queues another see that one run too. The turns do not
        // wait, so work due after a delay needs spinMainUntil or the like.
        for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
    }

    // Members are made in this order before the constructor's body runs and destroyed in reverse,
    // so the service scope is there before the client is made and goes after the fixture lets go
    // of it.
    radiotest::RadioServiceScope service;
    pf::Ref<GXMediaPlayerManager> manager = GXMediaPlayerManager::sharedInstance();
    pf::Ref<RecordingRadioPlayer> player = pf::make<RecordingRadioPlayer>();
    pf::Ref<KRXRadioDataClient> client = pf::make<KRXRadioDataClient>();
    // The radio's failure dialog is up (it goes up 0.9 s after the failure).
    static bool failureDialogUp() {
        // A failure may show under either identifier, so both are asked; dismissFailureDialogs
        // likewise takes down both.
        return GXDialog::isDialogPostedWithIdentifier(KRXRadioUtilites::kGenericDialogIdentifier) ||
               GXDialog::isDialogPostedWithIdentifier(KRXRadioUtilites::kServiceUnavailableDialogIdentifier);
    }
    static void dismissFailureDialogs() {
        GXDialog::dismissDialogWithIdentifier(KRXRadioUtilites::kGenericDialogIdentifier);
        GXDialog::dismissDialogWithIdentifier(KRXRadioUtilites::kServiceUnavailableDialogIdentifier);
    }
};

}  // namespace radiotest
