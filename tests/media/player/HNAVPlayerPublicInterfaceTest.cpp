// The system player's play-list navigation with the delegate's veto, its modes and end actions,
// track and rendition switches, the title and artist embedded in the item, its logs and its
// now-playing extras.
#include "media/player/HNAVPlayer.h"

#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMerchantInterface.h"
#include "media/trickplay/HNVideoImageProxy.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXAudioOption.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXSubtitleOption.h"
#include "ui/core/foundation/GXStateMachine.h"

#include "tests/media/doubles/HNAVPlayerEngineSupport.h"
#include "tests/media/doubles/KeyLoadingAsset.h"
#include "tests/media/doubles/ScriptedHNAVPlayer.h"
#include "tests/media/doubles/SystemPlayerSupport.h"
#include "tests/media/doubles/TestMediaObjects.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace E = HNAVEvent;
using vtest::songAsset;

namespace {

// A scripted player over a list of two songs, with fake media pipelines. The log capture and the
// fakes are declared before the player, so they are in place when it is made and outlive it.
class HNAVPlayerPublicInterfaceTest : public testing::Test {
protected:
    void SetUp() override {
        // The log is cleared after the list is set, so events() starts with what the test itself
        // does.
        player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, {songAsset("a"), songAsset("b")}));
        log.clear();
    }
    void TearDown() override { player = nullptr; }
    std::vector<std::string> events() const { return vtest::postedEvents(log); }
    // The user info the machine handed to a handler of `event`, or "(not posted)".
    pf::Value userInfoOf(const char* event, const std::function<void()>& action) {
        pf::Value seen("(not posted)");
        // The handler is tied to the state the machine is in now, so the action has to post the
        // event while the machine is still in that state.
        player->stateMachine()->registerHandlerForEventOnStateWithBlock(
            event, player->stateMachine()->currentState().value_or(""),
            [&](GXStateMachine& machine, const std::string&, const pf::Value&, const pf::Value& userInfo) {
                seen = userInfo;
                // Handing back the current state keeps the machine where it is: the event is seen
                // without moving the player on.
                return machine.currentState();
            });
        action();
        return seen;
    }

    vtest::TestRoot root;
    LogCapture log{"GXStateMachine", kKRXSystemLog};
    vtest::FakeMediaPipeline::Install fakes;
    pf::Ref<ScriptedHNAVPlayer> player = HNAVPlayer::make<ScriptedHNAVPlayer>();
};

}  // namespace

TEST_F(HNAVPlayerPublicInterfaceTest, NavigationAsksTheDelegateAndModesGoThroughTheMachine) {
    auto delegate = pf::make<vtest::VetoingDelegate>();
    player->setPlayerDelegate(delegate);
    EXPECT_FALSE(player->previousMedia());
    player->nextMedia();
    // Both directions ask the delegate first, and its answer decides whether an event is posted at
    // all. previousMedia() also returns that answer.
    EXPECT_EQ(delegate->asked, (std::vector<std::string>{"SkipPrevious", "SkipNext"}));
    EXPECT_TRUE(events().empty()) << "a declined skip posts nothing";
    delegate->allow = true;
    EXPECT_TRUE(player->previousMedia());
    player->nextMedia();
    player->externalPlayerDidHitEnd();
    player->externalPlayerDidHitBeginning();
    // The events come in the order of the calls. Reaching the end and reaching the beginning post
    // the same event, so its name alone does not tell which it was.
    EXPECT_EQ(events(), (std::vector<std::string>{E::PreviousMedia, E::NextMedia, E::HitBeginningOrEnd,
                                                  E::HitBeginningOrEnd}));

    // The handler that userInfoOf() puts in catches the event, so these two lines check what the
    // setters hand to the machine, not a mode that has changed.
    EXPECT_TRUE(userInfoOf(E::SetShufflePlayback, [&] { player->setShufflePlayback(true); })[HNShuffleKey].boolValue());
    EXPECT_EQ(userInfoOf(E::SetRepeatMode, [&] { player->setRepeatMode(2); })[HNRepeatModeKey].intValue(), 2);
    EXPECT_TRUE(player->supportsRepeatModes());
    EXPECT_TRUE(player->supportsShufflePlayback());
    player->setSkipExplicit(true);
    player->setIsPlaylistDynamic(true);
    // Read from the playlist itself, which shows that the player passes this flag on.
    EXPECT_TRUE(player->_playlist()->skipExplicit());
    EXPECT_TRUE(player->isPlaylistDynamic());
    EXPECT_TRUE(player->isPresentable());
    player->setIsPresentable(false);
    EXPECT_FALSE(player->isPresentable());
}

TEST_F(HNAVPlayerPublicInterfaceTest, EndActionsAreStoredAndTracksSwitchedByTheirID) {
    // The two actions get different numbers, so a mix-up between them would show.
    player->setPlaylistEndAction(2);
    player->setMediaAssetEndAction(1);
    EXPECT_EQ(player->playlistEndAction(), 2);
    EXPECT_EQ(player->mediaAssetEndAction(), 1);

    auto item = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/media.m4a")));
    // The queue player comes before the call to made().back(), so that the newest pipeline is the
    // one of this item. The fake reports the item ready with one audio track, and nothing has to
    // be served at the address.
    auto queue = PFQueuePlayer::queuePlayerWithItems({item});
    fakes.made().back()->becomeReady(pf::MediaTime::makeWithSeconds(10),
                                     {pf::MediaTrackInfo{PFMediaTypeAudio, "mp4a", "en"}});
    player->handOver(queue, item);
    // Guards the index 0 on the next line.
    ASSERT_FALSE(item->tracks().empty());
    int32_t id = item->tracks()[0]->assetTrack()->trackID();
    EXPECT_TRUE(player->isTrackEnabled(id));
    player->setTrackEnabledForTrackID(false, id);
    EXPECT_FALSE(player->isTrackEnabled(id));
    // The item has a single track, so this ID matches none. The answer for an unknown ID is false,
    // as for a disabled track.
    EXPECT_FALSE(player->isTrackEnabled(id + 100)) << "no such track";
}

TEST_F(HNAVPlayerPublicInterfaceTest, AnEmbeddedTitleFoundByItsCodeComesOnceItHasLoaded) {
    // The loader blocks while the main thread goes on to ask for the title, so it has to run on
    // another thread; hence the atomic counter.
    std::atomic<int> loads{0};
    // The load holds until the test has asked twice, so the second ask finds it still running.
    std::promise<void> release;
    // A plain std::future can only be moved. The shared one can be copied into the loader's
    // capture.
    std::shared_future<void> released = release.get_future().share();
    auto asset = pf::make<enginetest::KeyLoadingAsset>();
    // This key is a number, while the cover's key below is text. Both are in the store key space,
    // and the player has to find each of them.
    asset->values.metadata.append(PFMetadataItem::metadataItemWithKeyKeySpaceValueLoader(
        pf::Value(int64_t(0x406E616D)), PFMetadataKeySpaceStore, [&loads, released] {
            ++loads;
            released.wait();
            return pf::Value("Embedded");
        }));
    asset->values.metadata.append(
        pf::make<PFMetadataItem>(pf::Value("covr"), PFMetadataKeySpaceStore, pf::Value("picture")));
    // The list of metadata items is loaded before the player gets the asset, so the title's own
    // value is all that is still to come.
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"metadata"}, [] {});
    asset->finishLoadingKeys();
    auto item = PFPlayerItem::playerItemWithAsset(asset);
    auto queue = PFQueuePlayer::queuePlayerWithItems({item});
    fakes.made().back()->becomeReady(pf::MediaTime::makeWithSeconds(10));
    player->handOver(queue, item);
    // The getters below answer only while this is 1; the end of the test sets it to 0 and they go
    // quiet.
    player->_playerItemStatus = 1;

    int notices = 0;
    // The player is given as the sender, so notices about other players are not counted.
    pf::Ref<pf::Object> token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        HNLumoraPlaybackMetadataChanged, player.get(), nullptr, [&](pf::Notification*) { ++notices; });
    // Neither of these asks waits for the loader, which is still held: both return nothing at
    // once. A caller learns from the notice that it is worth asking again.
    EXPECT_EQ(player->lumoraMetadataTitle(), std::nullopt) << "not loaded yet";
    EXPECT_EQ(player->lumoraMetadataTitle(), std::nullopt) << "still loading: no second load";
    release.set_value();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return notices > 0; }, 10));
    // A few more turns of the loop give a second notice the chance to arrive before the count is
    // checked.
    for (int i = 0; i < 3; ++i) pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(notices, 1);
    // One load served both early asks, and its value is kept for the asks that follow.
    EXPECT_EQ(loads.load(), 1);
    EXPECT_EQ(player->lumoraMetadataTitle(), "Embedded");
    EXPECT_EQ(player->lumoraMetadataArtist(), std::nullopt) << "no artist item";
    // The cover comes as a proxy around the metadata item itself, so its picture is not loaded
    // here.
    pf::IRef<GXImageProxy> coverArt = player->lumoraMetadataCoverArtImageProxy();
    auto* embedded = dynamic_cast<HNVideoImageProxy*>(coverArt.get());
    ASSERT_TRUE(embedded);
    // Joined so that one comparison covers both parts. An asset ID of 42 would give "42_cover_art
    // picture".
    EXPECT_EQ(embedded->identifier() + " " + embedded->metadataItem()->stringValue(),
              player->media()->assetID().value_or("") + "_cover_art picture");
    // The block writes to a local of this test, so the observer has to go before the test ends.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());

    // The stream's title is its timed metadata's, and nothing while the item is not ready.
    auto title = pf::make<PFMetadataItem>(pf::Value("TIT2"), PFMetadataKeySpaceID3, pf::Value("Now"));
    title->setCommonKey(PFMetadataCommonKeyTitle);
    player->timedMetadataOverride = pf::Value::array({pf::Value(title)});
    EXPECT_EQ(player->periodicMetadataTitle(), "Now");
    // The status alone silences both titles, although the override and the loaded value are still
    // there.
    player->_playerItemStatus = 0;
    EXPECT_EQ(player->periodicMetadataTitle(), std::nullopt);
    EXPECT_EQ(player->lumoraMetadataTitle(), std::nullopt);
}

namespace {

// Its name and feed flag are open to the test, so one class plays the store, a feed channel and a
// channel that is neither.
class ChannelMerchant final : public pf::Object, public GXMerchantInterface {
public:
    std::optional<std::string> identifier() const override { return name; }
    GXAccountType* accountType() const override { return nullptr; }
    bool isLumoraFeedMerchant() const override { return feed; }
    std::string name = "com.example.channel";
    bool feed = false;
};

// The getters read plain fields each time, so a case can fill them in after the asset is made.
// They are filled before the asset goes into a playlist.
class ChannelAsset final : public GXBaseMediaAsset {
public:
    ChannelAsset() : GXBaseMediaAsset(nullptr) {}
    std::optional<std::string> assetID() const override { return identifier; }
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::movie(); }
    pf::IRef<GXMerchantInterface> merchant() const override { return channel; }
    pf::Value playbackMetadata() const override { return metadata; }
    std::optional<std::string> identifier;
    pf::IRef<GXMerchantInterface> channel;
    pf::Value metadata;
};

}  // namespace

TEST_F(HNAVPlayerPublicInterfaceTest, NowPlayingExtrasComeFromTheStoreItemOrTheFeedChannelsMetadata) {
    auto store = pf::make<ChannelMerchant>();
    store->name = "lmrs";
    auto feed = pf::make<ChannelMerchant>();
    feed->feed = true;
    auto other = pf::make<ChannelMerchant>();
    // This setting is static and not the player's own, so it outlasts the fixture. The last line
    // of the test puts it back to null for the tests that follow.
    GXMerchantInterface::setLmrs(store.get());
    using D = pf::Value;
    // An expected value of {} is a default pf::Value: the player has no extras for that item.
    struct Case {
        const char* what;
        pf::Ref<ChannelMerchant> merchant;
        std::optional<std::string> assetID;
        pf::Value metadata, expected;
    };
    // The "Unrelated" entry appears in no expected result, which shows that the extras are picked
    // key by key and not copied whole.
    const pf::Value full = D::dictionary({{GXMediaAssetExternalAssetID, "ext-1"},
                                          {KRXAssetChannelID, "chan-1"},
                                          {KRXAssetIndefiniteDuration, true},
                                          {KRXAssetExternalServiceID, "svc"},
                                          {GXMediaAssetFeatureDuration, 5400.0},
                                          {GXMediaAssetFeatureStartTime, 30.0},
                                          {"Unrelated", "x"}});
    // A store item gives its own asset ID as the store identifier, unless that is "0" or missing.
    // A feed item's own ID, "9", is not used: "ext-1" from its metadata takes that place. The
    // report flag is not in the metadata but added by the player, and a channel ID alone is enough
    // for it. A channel ID of 7 or a duration of "long" is of the wrong kind and left out, while
    // the valid service ID beside them stays. Any other channel yields nothing, even with full
    // metadata.
    const Case cases[] = {
        {"a store item", store, "1234", {}, D::dictionary({{pf::kNowPlayingInfoStoreIdentifier, "1234"}})},
        {"a store item numbered 0", store, "0", {}, {}},
        {"a store item without a number", store, std::nullopt, {}, {}},
        {"a feed item with everything", feed, "9", full,
         D::dictionary({{pf::kNowPlayingInfoStoreIdentifier, "ext-1"},
                        {KRXAssetChannelID, "chan-1"},
                        {KRXAssetIndefiniteDuration, true},
                        {KRXAssetExternalServiceID, "svc"},
                        {GXMediaAssetFeatureDuration, 5400.0},
                        {GXMediaAssetFeatureStartTime, 30.0},
                        {kKRXShouldReportToQueuemarkKey, true}})},
        {"a feed item with only its channel", feed, "9", D::dictionary({{KRXAssetChannelID, "chan-1"}}),
         D::dictionary({{KRXAssetChannelID, "chan-1"}, {kKRXShouldReportToQueuemarkKey, true}})},
        {"a feed item with values of the wrong kind", feed, "9",
         D::dictionary({{GXMediaAssetExternalAssetID, ""}, {KRXAssetChannelID, 7}, {GXMediaAssetFeatureDuration, "long"},
                        {KRXAssetExternalServiceID, "svc"}}),
         D::dictionary({{KRXAssetExternalServiceID, "svc"}})},
        {"another channel's item", other, "9", full, {}},
    };
    for (const auto& c : cases) {
        auto asset = pf::make<ChannelAsset>();
        asset->identifier = c.assetID;
        asset->channel = pf::IRef<GXMerchantInterface>(c.merchant);
        asset->metadata = c.metadata;
        player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, {pf::IRef<GXMediaAsset>(asset)}));
        // Drops whatever setting the list logged, so that the single line looked for below can
        // come only from the call under test.
        log.clear();
        EXPECT_EQ(player->additionalNowPlayingMetadata(), c.expected) << c.what;
        // The size is compared first, so the index 0 is not read from an empty list.
        bool logged = log.linesOf(kKRXSystemLog).size() == 1 &&
                      log.linesOf(kKRXSystemLog)[0].starts_with("Failed to find external asset and channel ID for ");
        // Just one case logs a failure; a store item without a usable number and another channel's
        // item stay silent. Making a std::string compares the text and not the pointers.
        EXPECT_EQ(logged, std::string(c.what) == "a feed item with values of the wrong kind") << c.what;
    }
    GXMerchantInterface::setLmrs(nullptr);
}

namespace {

// The real engine over files and streams of the tests' server.
class HNAVPlayerPlayedItemTest : public testing::Test {
protected:
    // Stops the real engine of each player, then drains what is still queued while the speakers
    // and the device are there. A test that makes a player itself has to add it to `players` to be
    // covered, as the log test does with its idle one.
    void TearDown() override {
        for (auto& player : players) player->_stopAndTearDownEverythingWithReasonNotifyListeners(0, false);
        enginetest::drain();
    }
    pf::Ref<enginetest::EnginePlayer> cuedPlayer(const std::string& url, pf::Ref<GXMediaType> type) {
        auto player = HNAVPlayer::make<enginetest::EnginePlayer>();
        // Added before it is cued, so that the teardown reaches it even if the cue fails.
        players.push_back(player);
        pf::Ref<pf::Error> error;
        // These checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
        // returns a value. A failed cue is therefore recorded, and the player is handed back all
        // the same.
        EXPECT_TRUE(player->setMediaAtIndexInTrackList(0, {pf::make<enginetest::EngineAsset>(url, type)}, &error));
        EXPECT_TRUE(player->cueMediaWithError(&error));
        // The engine opens the media while the main loop turns, so the item is ready only after a
        // wait, not when the cue returns.
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return player->_playerItemStatus == 1; }, 60));
        enginetest::drain();
        return player;
    }

    vtest::TestRoot root;
    enginetest::RecordingSpeakers speakers;
    enginetest::RecordingDeviceManager device;
    // Declared last, so the players are destroyed before the speakers and the device above.
    std::vector<pf::Ref<enginetest::EnginePlayer>> players;
};

}  // namespace

TEST_F(HNAVPlayerPlayedItemTest, TheChosenRenditionsCarryOverToASecondPlayerOfTheSameFile) {
    ASSERT_NE(vtest::TestMedia::mkvWithChoices(root.path(), "choices.mkv"), "");
    vtest::MediaFileServer server(root.path());
    auto first = cuedPlayer(server.url("/choices.mkv"), GXMediaType::movie());
    // The two counts guard the indexes 1 and 2 used below.
    ASSERT_EQ(first->audioOptions().size(), 2u);
    ASSERT_EQ(first->subtitleOptions().size(), 3u);
    first->setSelectedAudioOption(first->audioOptions()[1]);
    first->setSelectedSubtitleOption(first->subtitleOptions()[2]);
    // Lets the choices settle before they are read back. The same is done after each
    // setSelectedMedia() below.
    enginetest::drain();

    // One list per kind with a choice, in the asset's order: the audio, then the subtitles.
    pf::Value chosen = first->selectedMedia();
    ASSERT_EQ(chosen.count(), 2u) << chosen.description();
    EXPECT_EQ(chosen[0]["mediaType"].stringValue(), PFMediaTypeAudio);
    // Only the language part counts: a tag such as "fr-FR" would be cut to "fr" and match too.
    EXPECT_EQ(chosen[0]["languageTag"].stringValue().substr(0, 2), "fr");
    EXPECT_EQ(chosen[1]["characteristics"], pf::Value::array({PFMediaCharacteristicLegible}));

    // The second player starts from the defaults, so the first one's choices are not shared until
    // they are handed over.
    auto second = cuedPlayer(server.url("/choices.mkv"), GXMediaType::movie());
    ASSERT_EQ(second->selectedMedia().count(), 1u) << "automatic subtitles show none; English audio plays";
    EXPECT_EQ(second->selectedMedia()[0]["languageTag"].stringValue().substr(0, 2), "en");
    second->setSelectedMedia(chosen);
    enginetest::drain();
    pf::Value mirrored = second->selectedMedia();
    ASSERT_EQ(mirrored.count(), 2u) << mirrored.description();
    // The audio entry has to match in full, the subtitle entry only in its track index.
    EXPECT_EQ(mirrored[0], chosen[0]);
    EXPECT_EQ(mirrored[1]["trackIndex"], chosen[1]["trackIndex"]) << "its language may be learnt in one reading only";
    // The options come from two different players, so they are compared with isEqual and not by
    // pointer.
    EXPECT_TRUE(second->selectedAudioOption()->isEqual(*first->selectedAudioOption()));
    EXPECT_FALSE(second->selectedSubtitleOption()->isEqual(*KRXSubtitleOption::offSubtitleOption()));

    // A kind found without its option chooses nothing there; a kind the file lacks changes nothing.
    pf::Value missing = chosen[1];
    // The entry still names the subtitle kind, but no subtitle has the index 7. The subtitles are
    // then turned off rather than left at the earlier choice.
    missing.setObjectForKey(7, "trackIndex");
    pf::Value video = pf::Value::dictionary({{"mediaType", "vide"}, {"trackIndex", 0}});
    second->setSelectedMedia(pf::Value::array({missing, video}));
    enginetest::drain();
    // The list had no entry for audio, and the French track is still chosen: leaving a kind out is
    // not the same as choosing nothing for it.
    EXPECT_EQ(second->selectedMedia(), pf::Value::array({chosen[0]}));
    EXPECT_TRUE(second->selectedSubtitleOption()->isEqual(*KRXSubtitleOption::offSubtitleOption()));
}

TEST_F(HNAVPlayerPlayedItemTest, TheLogsOfAPlayedStreamComeAsArraysOnlyWhileItsItemIsReady) {
    const std::string folder = root.path() + "/hls";
    ASSERT_TRUE(pf::createDirectory(folder, true));
    // This provides the media.m3u8 that the master playlist below lists first.
    ASSERT_FALSE(vtest::TestMedia::hls(folder, 4).empty());
    // The faster variant's playlist is missing: the switch up to it fails and the first plays on.
    ASSERT_TRUE(pf::writeFileAtomically(folder + "/master.m3u8",
                                        std::string("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nmedia.m3u8\n"
                                                    "#EXT-X-STREAM-INF:BANDWIDTH=5000000\nmissing.m3u8\n")));
    vtest::MediaFileServer server(folder);
    auto idle = HNAVPlayer::make<enginetest::EnginePlayer>();
    players.push_back(idle);
    // Without an item the logs are null, not empty arrays, so a caller can tell "no log" from
    // "nothing logged".
    EXPECT_TRUE(idle->accessLogArray().isNull());
    EXPECT_TRUE(idle->errorLogArray().isNull());

    // The query is there for the check below that the logged address ends at master.m3u8.
    const std::string master = server.url("/master.m3u8?token=s3cret");
    auto player = cuedPlayer(master, GXMediaType::movie());
    pf::Ref<pf::Error> error;
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, &error));
    // The entry fills in as the stream plays, so the test waits for a first count in it. The
    // array's size is compared first, so that the index 0 is valid.
    ASSERT_TRUE(vtest::runMainLoopUntil(
        [&] { return player->accessLogArray().count() == 1 && player->accessLogArray()[0]["sc-count"].intValue() >= 1; },
        60));
    pf::Value entry = player->accessLogArray()[0];
    EXPECT_EQ(entry["uri"].stringValue(), server.url("/master.m3u8")) << "the query stays out of the log";
    EXPECT_EQ(entry["s-ip"].stringValue(), "127.0.0.1");
    EXPECT_TRUE(entry["date"].isDate());
    // The value is not known beforehand, so the check is only that there is one.
    EXPECT_FALSE(entry["cs-guid"].stringValue().empty());
    // This is the BANDWIDTH of the master's first variant, the one that plays.
    EXPECT_DOUBLE_EQ(entry["sc-indicated-bitrate"].doubleValue(), 800000);
    EXPECT_GT(entry["s-bytes"].intValue(), 0);
    // The failed switch comes in its own time, apart from the access log, so it needs a second
    // wait.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return player->errorLogArray().count() > 0; }, 60));
    pf::Value failure = player->errorLogArray()[0];
    EXPECT_EQ(failure["uri"].stringValue(), server.url("/missing.m3u8"));
    EXPECT_EQ(failure["s-error-code"].intValue(), 404);
    EXPECT_TRUE(failure["date"].isDate());
    EXPECT_EQ(player->_playerItemStatus, 1) << "the first variant plays on";

    // Changing the status by hand is enough to hide both logs, although the item and its entries
    // are still there.
    player->_playerItemStatus = 0;
    EXPECT_TRUE(player->accessLogArray().isNull()) << "not while loading";
    EXPECT_TRUE(player->errorLogArray().isNull());
}
