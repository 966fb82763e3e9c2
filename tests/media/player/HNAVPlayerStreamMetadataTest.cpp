// The stream metadata of an item: the summary and detail entries of the asset's metadata become
// rolls, unskippable ranges, skip ranges, advisories and single values on the media asset; and
// the bookmark timer's interval and lifetime.
#include "media/player/HNAVPlayer.h"

#include "media/engine/GXFPRange.h"
#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaAssetRollInfo.h"
#include "media/model/GXMediaAssetSkipInfo.h"
#include "media/model/GXMediaType.h"
#include "media/playback-ui/GXMediaAssetAdvisoryInfo.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Timer.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "platform/store/QVURLBag.h"

#include "tests/media/doubles/HNAVPlayerEngineSupport.h"
#include "tests/media/doubles/KeyLoadingAsset.h"
#include "tests/support/TestRoot.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace enginetest;

namespace {

// A song that keeps, in order, the playback metadata the player writes on it.
class MetadataSong final : public GXBaseMediaAsset {
public:
    // The base gets a null argument, so what these tests rely on comes from the overrides below.
    MetadataSong() : GXBaseMediaAsset(nullptr) {}
    std::optional<std::string> assetID() const override { return std::string("m"); }
    std::optional<std::string> mediaURL() const override { return std::string("http://127.0.0.1:9/m.m4a"); }
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::song(); }
    // Hands back what the setter below has stored, so a later read of the playback metadata sees
    // the earlier writes.
    pf::Value playbackMetadata() const override { return metadata; }
    // Notes the key before storing the value, so a null value counts as a write too. The tests
    // depend on that: keys without a value still appear in `written`, and a non-empty `written` is
    // their sign that the stream metadata has been read.
    void setPlaybackMetadataValueForKey(const pf::Value& value, const std::string& key) override {
        written.push_back(key);
        metadata.setObjectForKey(value, key);
    }
    pf::Value metadata = pf::Value::dictionary();
    // Keys in the order of writing, with repeats kept, so that a comparison with the full list
    // also catches a key written twice.
    std::vector<std::string> written;
};

using Entries = std::vector<std::pair<std::string, pf::Value>>;

// An asset whose metadata holds `entries` as a playlist's data tags, each value read only when
// asked for, as the platform does.
pf::Ref<KeyLoadingAsset> assetWith(const Entries& entries) {
    // Builds the asset in the order the loading needs: the items go in first, then the "metadata"
    // key is requested, then the request is finished. The caller gets an asset whose metadata list
    // is loaded, while the value of each item is still to be fetched through its loader.
    auto asset = pf::make<KeyLoadingAsset>();
    pf::Value::Array items;
    // The init capture copies the value into the loader. The loader can run long after this
    // function has returned, when `entries`, often a temporary of the caller, is gone.
    for (const auto& [key, value] : entries)
        items.push_back(pf::Value(PFMetadataItem::metadataItemWithKeyKeySpaceValueLoader(
            pf::Value(key), PFMetadataKeySpaceSessionData, [value = value] { return value; })));
    asset->values.metadata = pf::Value(std::move(items));
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"metadata"}, [] {});
    asset->finishLoadingKeys();
    return asset;
}

// Completes a short name to the full identifier of a data tag: "skip.count" becomes
// "com.zelto.hls.skip.count".
std::string hls(const std::string& rest) { return "com.zelto.hls." + rest; }

// Runs the reading on a player over the fake pipeline, with `media` as the asset that receives the
// results. The root, the clock and the fakes are declared before the player, so they exist when it
// is made and are destroyed after it.
class HNAVPlayerStreamMetadataTest : public testing::Test {
protected:
    // Sets `song` as the media and reads `asset`'s stream metadata for it, waiting for the result.
    void read(const pf::Ref<KeyLoadingAsset>& asset) {
        // The results go to the player's current media, so `media` has to be in the track list
        // before the reading starts. It must also be fresh: the completion below expects nothing
        // written on it yet.
        pf::Ref<pf::Error> error;
        ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {media}, &error));
        bool completed = false;
        // Two passes are told apart here. The completion marks the end of the blocking one, and at
        // that moment nothing may be written; the stream metadata follows in a later turn of the
        // main loop.
        player->_loadBlockingMetadataKeysForAssetWithCompletion(asset, [&] {
            completed = true;
            EXPECT_TRUE(media->written.empty()) << "playback does not wait for the stream metadata";
        });
        // Checked without turning the main loop in between, so the completion has to run within
        // the call itself. This holds for these assets because their metadata key is already
        // loaded.
        EXPECT_TRUE(completed);
        // The wait ends as soon as something is written. The tests then compare the complete list
        // of keys, so they also expect all the writes to come together and not spread over several
        // turns.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !media->written.empty(); }, 10));
    }
    // Unwraps the roll objects from the metadata array in their stored order, which the cases
    // compare as well.
    std::vector<pf::Ref<GXMediaAssetRollInfo>> rolls() const {
        std::vector<pf::Ref<GXMediaAssetRollInfo>> out;
        for (const auto& v : media->metadata[GXMediaAssetPreMidPostRollInfo].arrayValue())
            out.push_back(v.objectValueAs<GXMediaAssetRollInfo>());
        return out;
    }
    // Gives each unskippable range as location and length, not as start and end: {10, 5} covers 10
    // to 15.
    std::vector<std::pair<float, float>> ranges() const {
        std::vector<std::pair<float, float>> out;
        for (const auto& v : media->metadata[UnskippableRanges].arrayValue()) {
            auto range = v.objectValueAs<GXFPRange>();
            out.emplace_back(range->location(), range->length());
        }
        return out;
    }

    vtest::TestRoot root;
    ManualClockScope clock;
    vtest::FakeMediaPipeline::Install fakes;
    pf::Ref<EnginePlayer> player = HNAVPlayer::make<EnginePlayer>();
    pf::Ref<MetadataSong> media = pf::make<MetadataSong>();
};

}  // namespace

// What decides is that a roll count is there, not its value: a pre-roll count of "0" still asks
// for the reading, while a skip count or a watched time alone does not.
TEST_F(HNAVPlayerStreamMetadataTest, OnlyAnAssetWithARollCountNeedsTheReading) {
    struct Case {
        Entries entries;
        bool needed;
    };
    for (const Case& c : {Case{{}, false}, Case{{{hls("skip.count"), "1"}, {hls("watched.time"), "3"}}, false},
                          Case{{{hls("pre-roll.count"), "0"}}, true}, Case{{{hls("mid-roll.count"), "1"}}, true},
                          Case{{{hls("post-roll.count"), "2"}}, true}}) {
        EXPECT_EQ(HNAVPlayer::_needToLoadBlockingMetadataKeysForAsset(assetWith(c.entries).get()), c.needed)
            << c.entries.size();
    }
    // No asset is a valid question with the answer no, so callers need no null check of their own.
    EXPECT_FALSE(HNAVPlayer::_needToLoadBlockingMetadataKeysForAsset(nullptr));
}

// Runs each set of entries through the whole reading and compares the rolls, the ranges derived
// from them, the skip list, the advisories and the order of the writes.
TEST_F(HNAVPlayerStreamMetadataTest, EntriesBecomeTheAssetsPlaybackMetadata) {
    struct Case {
        const char* name;
        Entries entries;
        // (kind, start, duration, skippable, adam id or 0), in the roll list's order.
        std::vector<std::tuple<uint32_t, double, double, bool, int64_t>> rolls;
        // Derived from the rolls: one range for each roll that is not skippable, as start and
        // duration. Neighbouring ranges are not merged, so rolls at 0 for 10 and at 10 for 5 stay
        // two ranges.
        std::vector<std::pair<float, float>> ranges;
        size_t skips;  // 0: no skip list
        // Zero means that no advisory list is stored, not that an empty one is.
        size_t advisories;
    };
    // Kinds are 1 for pre-roll, 2 for mid-roll and 3 for post-roll, and the list keeps that order.
    // In the second case number 0 is missing, number 1 is kept, and number 2 is dropped because
    // "soon" is no number; a gap therefore does not end the reading. In the skip case the second
    // entry has no target and is dropped, leaving one skip from 5 for 60 to target 65. In the last
    // case the count of 4000000000 exceeds a signed 32-bit integer, and walking up to it would
    // take far too long, so the entries present set the limit.
    const Case cases[] = {
        {"two pre-rolls, a skippable mid-roll, no skips",
         {{hls("pre-roll.count"), "2"}, {hls("mid-roll.count"), "1"}, {hls("skip.count"), "0"},
          {hls("pre-roll.0.start"), "0"}, {hls("pre-roll.0.duration"), "10"}, {hls("pre-roll.0.adam-id"), "42"},
          {hls("pre-roll.1.start"), "10"}, {hls("pre-roll.1.duration"), "5"},
          {hls("mid-roll.0.start"), "300"}, {hls("mid-roll.0.duration"), "30"}, {hls("mid-roll.0.skippable"), ""}},
         {{1, 0, 10, false, 42}, {1, 10, 5, false, 0}, {2, 300, 30, true, 0}},
         {{0, 10}, {10, 5}}, 0, 0},
        {"a gap in the numbering, a roll read as true and a malformed one",
         {{hls("pre-roll.count"), "3"}, {hls("post-roll.count"), "1"},
          {hls("pre-roll.1.start"), "4"}, {hls("pre-roll.1.duration"), "6"}, {hls("pre-roll.1.skippable"), " +0012"},
          {hls("pre-roll.2.start"), "soon"}, {hls("pre-roll.2.duration"), "6"},
          {hls("post-roll.0.start"), "900"}, {hls("post-roll.0.duration"), "20"}, {hls("post-roll.0.skippable"), "0"}},
         {{1, 4, 6, true, 0}, {3, 900, 20, false, 0}},
         {{900, 20}}, 0, 0},
        {"counts of zero",
         {{hls("pre-roll.count"), "0"}, {hls("mid-roll.count"), "0"}, {hls("post-roll.count"), "0"}},
         {}, {}, 0, 0},
        {"skip ranges and advisories",
         {{hls("pre-roll.count"), "0"}, {hls("skip.count"), "2"}, {hls("advisory-info.count"), "2"},
          {hls("skip.0.start"), "5"}, {hls("skip.0.duration"), "60"}, {hls("skip.0.target"), "65"},
          {hls("skip.1.start"), "5"}, {hls("skip.1.duration"), "60"},
          {hls("advisory-info.0.key"), "TV-14"}, {hls("advisory-info.0.value"), "Violence"},
          {hls("advisory-info.1.key"), "TV-14"}, {hls("advisory-info.1.value"), ""}},
         {}, {}, 1, 1},
        {"a huge count reads only the entries there are",
         {{hls("mid-roll.count"), "4000000000"}, {hls("mid-roll.0.start"), "1"}, {hls("mid-roll.0.duration"), "2"}},
         {{2, 1, 2, false, 0}}, {{1, 2}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new song for each case, because read() takes an empty `written` as its starting point.
        media = pf::make<MetadataSong>();
        read(assetWith(c.entries));
        // The rolls are flattened to tuples so that one comparison covers their number, their
        // order and all five fields. A roll without an adam id shows as 0.
        std::vector<std::tuple<uint32_t, double, double, bool, int64_t>> got;
        for (const auto& roll : rolls())
            got.emplace_back(roll->type(), roll->start(), roll->duration(), roll->isSkippable(), roll->adamID().intValue());
        EXPECT_EQ(got, c.rolls);
        EXPECT_EQ(ranges(), c.ranges);
        // A missing skip list is still written, as null. The null check here and the fixed list of
        // keys at the end of the loop together pin that down.
        pf::Value skips = media->metadata[GXMediaAssetSkipInfoKey];
        if (c.skips == 0) {
            EXPECT_TRUE(skips.isNull());
        } else {
            // Stops the test on a wrong size, since the next line takes the first element.
            ASSERT_EQ(skips.arrayValue().size(), c.skips);
            auto skip = skips.arrayValue()[0].objectValueAs<GXMediaAssetSkipInfo>();
            EXPECT_EQ(skip->type(), 1u);
            EXPECT_EQ(skip->target(), 65);
        }
        pf::Value advisories = media->metadata[GXMediaAssetAdvisoryInfo];
        if (c.advisories == 0) {
            EXPECT_TRUE(advisories.isNull());
        } else {
            ASSERT_EQ(advisories.arrayValue().size(), c.advisories);
            // The word `class` is needed: GXMediaAssetAdvisoryInfo is also the name of the
            // metadata key used a few lines above, and that name hides the type.
            auto advisory = advisories.arrayValue()[0].objectValueAs<class GXMediaAssetAdvisoryInfo>();
            EXPECT_EQ(advisory->ratingName().value_or(""), "TV-14");
            EXPECT_EQ(advisory->ratingDescription().value_or(""), "Violence");
        }
        // The same eleven keys are written once each and in this order for every case, whatever
        // the entries hold. A key without a usable entry gets null, so nothing from an earlier
        // reading of the same asset can linger.
        EXPECT_EQ(media->written,
                  (std::vector<std::string>{GXMediaAssetPreMidPostRollInfo, UnskippableRanges, GXMediaAssetSkipInfoKey,
                                            GXMediaAssetAdvisoryInfo, GXMediaAssetUpNextStartTime, GXMediaAssetWatchedTime,
                                            GXMediaAssetFeatureStartTime, GXMediaAssetFeatureDuration,
                                            GXMediaAssetRatingImageURL, GXMediaAssetRatingTag,
                                            GXMediaAssetShowRatingsOverlay}));
    }
}

// Reads the entries that stand alone, outside any numbered list: times as numbers, the image and
// the tag as text, and the overlay switch as a boolean.
TEST_F(HNAVPlayerStreamMetadataTest, SingleValuesAreReadByTheirKind) {
    struct Case {
        const char* overlay;
        pf::Value expectedOverlay;
    };
    // The overlay text is read leniently: leading spaces, a sign and leading zeros are passed
    // over, and a digit other than zero then means true. So "  -007" gives true by its 7, and "0"
    // gives false. Words count as well, as "yes" and "no" show.
    for (const Case& c : {Case{"+0012", true}, Case{"0", false}, Case{"yes", true}, Case{"  -007", true},
                          Case{"no", false}, Case{"", false}}) {
        SCOPED_TRACE(c.overlay);
        media = pf::make<MetadataSong>();
        read(assetWith({{hls("pre-roll.count"), "0"}, {hls("up-next.start"), "1200.5"}, {hls("watched.time"), "12x"},
                        {hls("pre-roll.duration"), "30"}, {hls("feature.duration"), "5400"},
                        {hls("rating-image"), "https://127.0.0.1/r.png"}, {hls("rating-tag"), "PG"},
                        {hls("display-ratings-overlay"), c.overlay}}));
        pf::Value m = media->metadata;
        EXPECT_DOUBLE_EQ(m[GXMediaAssetUpNextStartTime].doubleValue(), 1200.5);
        // The whole text has to be a number: "12x" is not cut down to 12, it yields null.
        EXPECT_TRUE(m[GXMediaAssetWatchedTime].isNull()) << "not a number";
        // The feature begins where the pre-rolls end, so its start time comes from the total
        // "pre-roll.duration", here 30, and not from an entry of its own.
        EXPECT_EQ(m[GXMediaAssetFeatureStartTime].doubleValue(), 30);
        EXPECT_EQ(m[GXMediaAssetFeatureDuration].doubleValue(), 5400);
        EXPECT_EQ(m[GXMediaAssetRatingImageURL].stringValue(), "https://127.0.0.1/r.png");
        EXPECT_EQ(m[GXMediaAssetRatingTag].stringValue(), "PG");
        // Compared as a value against a boolean, so a stored string or number would not pass for
        // the switch.
        EXPECT_EQ(m[GXMediaAssetShowRatingsOverlay], c.expectedOverlay);
    }
}

// Replaces the current media between the start of the reading and its last pass. The results
// belong to the earlier item and must not land on the new one.
TEST_F(HNAVPlayerStreamMetadataTest, AChangeOfItemBeforeTheLastPassLeavesTheNewAssetUntouched) {
    pf::Ref<pf::Error> error;
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {media}, &error));
    auto read = assetWith({{hls("pre-roll.count"), "1"}, {hls("pre-roll.0.start"), "0"}, {hls("pre-roll.0.duration"), "9"}});
    // An empty completion is allowed. The call returns with the detail values still outstanding,
    // which leaves room for the change of media below.
    player->_loadBlockingMetadataKeysForAssetWithCompletion(read, {});
    auto next = pf::make<MetadataSong>();
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {next}, &error));
    // Every value, the details' too, has loaded once the last pass could have run.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] {
        // Polls the status of each item rather than `written`, because here success means that
        // nothing is ever written and there would be nothing to wait for.
        for (const auto& item : PFMetadataItem::itemsOfValue(read->metadata()))
            if (item->statusOfValueForKeyError("value") != PFKeyValueStatusLoaded) return false;
        return true;
    }, 10));
    // Gives a pass already queued on the main loop its turn. Without it the empty lists below
    // could merely mean that the pass had not run yet.
    drain();
    EXPECT_TRUE(next->written.empty());
    EXPECT_TRUE(media->written.empty()) << "the asset read is no longer the current one";
}

// Covers the asset with an empty metadata list: the completion still has to run, or whoever waits
// for it to start playback would be stuck.
TEST_F(HNAVPlayerStreamMetadataTest, AnAssetWithoutMetadataGetsNothingAndTheCompletionStillRuns) {
    pf::Ref<pf::Error> error;
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {media}, &error));
    bool completed = false;
    player->_loadBlockingMetadataKeysForAssetWithCompletion(assetWith({}), [&] { completed = true; });
    // No write will ever signal the end, so the loop is turned a fixed number of times before the
    // checks.
    for (int i = 0; i < 5; ++i) drain();
    EXPECT_TRUE(completed);
    EXPECT_TRUE(media->written.empty());
}

TEST_F(HNAVPlayerStreamMetadataTest, ThePlaylistsDataTagsReachTheAssetThroughTheKeyLoading) {
    // A real stream behind a master playlist with data tags: the player reads them once the
    // item's keys have loaded.
    std::string folder = root.path() + "/hls";
    ASSERT_TRUE(pf::createDirectory(folder, true));
    // This local string, the path of the generated stream's playlist, hides the fixture's `media`;
    // that is why the song is reached through `this->media` below.
    std::string media = vtest::TestMedia::hls(folder, 2);
    ASSERT_FALSE(media.empty());
    {
        // The inner scope closes the file, so the playlist is completely on disk before the server
        // hands it out. The variant is named by its last path component alone, which resolves
        // against the address of the master playlist in the same folder.
        std::ofstream master(folder + "/master.m3u8");
        master << "#EXTM3U\n"
                  "#EXT-X-SESSION-DATA:DATA-ID=\"com.zelto.hls.pre-roll.count\",VALUE=\"2\"\n"
                  "#EXT-X-SESSION-DATA:DATA-ID=\"com.zelto.hls.pre-roll.0.start\",VALUE=\"0\"\n"
                  "#EXT-X-SESSION-DATA:DATA-ID=\"com.zelto.hls.pre-roll.0.duration\",VALUE=\"10\"\n"
                  "#EXT-X-SESSION-DATA:DATA-ID=\"com.zelto.hls.pre-roll.1.start\",VALUE=\"10\"\n"
                  "#EXT-X-SESSION-DATA:DATA-ID=\"com.zelto.hls.pre-roll.1.duration\",VALUE=\"5\"\n"
                  "#EXT-X-STREAM-INF:BANDWIDTH=800000\n"
               << media.substr(media.find_last_of('/') + 1) << "\n";
    }
    vtest::MediaFileServer server(folder);
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(server.url("/master.m3u8")));
    bool loaded = false;
    // The key loading has to finish first: the check for a roll count looks at the loaded
    // metadata, and the reading starts from it too.
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"metadata"}, [&] { loaded = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return loaded; }, 20));
    ASSERT_TRUE(HNAVPlayer::_needToLoadBlockingMetadataKeysForAsset(asset.get()));
    pf::Ref<pf::Error> error;
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {this->media}, &error));
    player->_loadBlockingMetadataKeysForAssetWithCompletion(asset, {});
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !this->media->written.empty(); }, 20));
    // Neither pre-roll has a skippable tag, so both become ranges: 0 to 10 and 10 to 15.
    EXPECT_EQ(ranges(), (std::vector<std::pair<float, float>>{{0, 10}, {10, 5}}));
}

namespace {

// Supplies the bookmark timer's interval through the URL bag, served by the fake store, and holds
// the player whose timer is examined.
class HNAVPlayerBookmarkTimerTest : public FakeStoreTest {
protected:
    // Makes a bag with the given interval the current one. A null interval leaves the key out
    // altogether, which is how the cases describe a bag that says nothing about it.
    void bagWith(const pf::Value& interval) {
        pf::Value bag = pf::Value::dictionary();
        if (!interval.isNull()) bag.setObjectForKey(interval, "krx-playhead-send-interval-secs");
        store.setScript(pf::Value::dictionary({{"bag", bag}}));
        // Drops the bags loaded before, so that the synchronous load below fetches the new script
        // instead of answering with the previous case's bag.
        QVURLBag::resetAllForTesting();
        pf::Ref<pf::Error> error;
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously(&error)) << (error ? error->description() : "");
    }
    pf::Ref<EnginePlayer> player = HNAVPlayer::make<EnginePlayer>();
};

}  // namespace

TEST_F(HNAVPlayerBookmarkTimerTest, TheTimerRepeatsMonotonicallyAtTheBagsIntervalOrEveryFiveMinutes) {
    struct Case {
        pf::Value bag;
        double interval;
    };
    // A positive number is taken as it stands. Zero, a negative number, a missing key and a number
    // sent as text all fall back to 300 seconds; "60" is not converted.
    for (const Case& c : {Case{60, 60}, Case{0, 300}, Case{-5, 300}, Case{pf::Value(), 300}, Case{"60", 300}}) {
        SCOPED_TRACE(c.bag.description());
        bagWith(c.bag);
        EXPECT_EQ(player->_bookmarkSaveInterval(), c.interval);
    }
    // The loop ended with a bag that gives the fallback, so the interval is set to 60 again before
    // the timer is started.
    bagWith(60);
    player->_startBookmarkTimerIfNeeded();
    // A reference of the test's own, so the timer can still be examined after the player has let
    // go of it.
    pf::Ref<pf::Timer> timer = player->_bookmarkSaverTimer;
    ASSERT_TRUE(timer);
    // A second start must keep the running timer: a new one would begin its interval afresh and
    // leave two timers saving.
    player->_startBookmarkTimerIfNeeded();
    EXPECT_EQ(player->_bookmarkSaverTimer, timer) << "one timer";
    EXPECT_EQ(timer->timeInterval(), 60);
    EXPECT_TRUE(timer->isValid());
    player->_stopBookmarkTimer();
    // Stopping does two things: the player forgets the timer, so that a later start makes a new
    // one, and the timer itself is invalidated, so that it no longer fires.
    EXPECT_FALSE(player->_bookmarkSaverTimer);
    EXPECT_FALSE(timer->isValid());

    // A player released while its item's timer runs stops it as it goes.
    player->_setPlayerItem(PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/a.m4a"))));
    player->_startBookmarkTimerIfNeeded();
    timer = player->_bookmarkSaverTimer;
    ASSERT_TRUE(timer && timer->isValid());
    // This reaches the player's teardown only if the running timer does not keep the player alive.
    // The check that follows therefore covers both the ownership and the stop.
    player = nullptr;
    EXPECT_FALSE(timer->isValid());
}
