/*
 * Tests the GXMediaUtilities rules that need no data item, along with the dictionary and text
 * forms of roll and skip records. The rules cover played thresholds, watched state, loudness
 * kinds, playback permission and metadata marks. Most tests walk a table of inputs and expected
 * answers. The permission test instead changes one asset, a fake player and fake parental controls
 * step by step, so each expectation there depends on the state left by the lines above it.
 */
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaAssetRollInfo.h"
#include "media/model/GXMediaAssetSkipInfo.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXParentalControlManagerInterface.h"

#include "tests/media/doubles/TestMediaObjects.h"

#include <gtest/gtest.h>

namespace {

// Stands in as the shared parental control manager for as long as it lives. Non-explicit assets
// get access mode 0; explicit ones get whatever mode the test has set.
class FakeParentalControls final : public GXParentalControlManagerInterface {
public:
    FakeParentalControls() { setShared(this); }
    // Clears the shared pointer, because the object is local to a test and later tests would
    // otherwise reach it after its end.
    ~FakeParentalControls() override { setShared(nullptr); }
    bool accessControlEnabled() override { return enabled; }
    int32_t computeAccessModeForAsset(const GXMediaAsset& asset) override {
        return asset.isExplicit() ? explicitMode : 0;
    }
    bool enabled = true;
    int32_t explicitMode = 0;
};

// An asset whose only content is the playback metadata handed to it, which may also be a null
// value.
class MetadataAsset final : public GXBaseMediaAsset {
public:
    explicit MetadataAsset(pf::Value metadata) : GXBaseMediaAsset(nullptr), metadata(std::move(metadata)) {}
    pf::Value playbackMetadata() const override { return metadata; }
    pf::Value metadata;

private:
    ~MetadataAsset() override = default;
};

}  // namespace

TEST(GXMediaUtilities, PlayedThresholdLeavesRoomForCredits) {
    struct Case {
        pf::Ref<GXMediaType> type;
        double duration, threshold;
    };
    // The room left at the end depends on type and length. At 7200 seconds a movie leaves 360 but
    // a song 120; a movie of 3900 leaves 120 and one of 1200 leaves 10. A clip of 5 seconds leaves
    // none, so its threshold stays at 5 and does not go negative. A null type is accepted and
    // leaves 10 of 11 seconds.
    const Case cases[] = {
        {GXMediaType::movie(), 7200, 6840},     {GXMediaType::TVShow(), 1800, 1680},
        {GXMediaType::song(), 240, 230},        {GXMediaType::videoClip(), 5, 5},
        {GXMediaType::song(), 7200, 7080},      {GXMediaType::storeRentalMovie(), 3900, 3780},
        {GXMediaType::movie(), 1200, 1190},     {nullptr, 11, 1},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(GXMediaUtilities::playedThresholdForMediaTypeDuration(c.type.get(), c.duration),
                         c.threshold)
            << c.duration;
    }
}

TEST(GXMediaUtilities, WatchedStateFromPlayCountFlagAndBookmark) {
    struct Case {
        pf::Ref<GXMediaType> type;
        double duration, bookmark;
        bool played;
        int32_t count;
        GXWatchedState state;
    };
    // The movie's threshold is 6840, so 6900 is watched and 6000 partial, while 12 seconds are too
    // few to count as started. Without the played flag even 6900 is unwatched, but a play count of
    // 1 is enough by itself. For podcasts the bookmark never completes an episode here: one second
    // before the end is still partial.
    const Case cases[] = {
        {GXMediaType::movie(), 7200, 6900, true, 0, GXWatchedStateWatched},
        {GXMediaType::movie(), 7200, 6000, true, 0, GXWatchedStatePartiallyWatched},
        {GXMediaType::movie(), 7200, 12, true, 0, GXWatchedStateUnwatched},
        {GXMediaType::movie(), 7200, 6900, false, 0, GXWatchedStateUnwatched},
        {GXMediaType::movie(), 7200, 0, false, 1, GXWatchedStateWatched},
        {GXMediaType::podcast(), 3060, 3000, true, 0, GXWatchedStatePartiallyWatched},
        {GXMediaType::streamingPodcast(), 3060, 3059, true, 0, GXWatchedStatePartiallyWatched},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GXMediaUtilities::watchedStateForMediaTypeDurationBookmarkInSecondsHasBeenPlayedPlayCount(
                      c.type.get(), c.duration, c.bookmark, c.played, c.count),
                  c.state)
            << c.type->typeString() << " " << c.bookmark;
    }
}

TEST(GXMediaUtilities, LoudnessKindsTestExactTypesBeforeKinds) {
    struct Case {
        pf::Ref<GXMediaType> type;
        MediaKindValue kind;
    };
    // podcastSubscription is not a kind of podcast in the type hierarchy, so it needs a match of
    // its own. Rentals reach their loudness kind through their parent types. Radio stations and
    // null end up as music.
    const Case cases[] = {
        {GXMediaType::podcastSubscription(), kMediaKind_PodcastValue},
        {GXMediaType::musicVideoPreview(), kMediaKind_MusicVideoValue},
        {GXMediaType::audioBook(), kMediaKind_AudiobookValue},
        {GXMediaType::lumoraU(), kMediaKind_LumoraUValue},
        {GXMediaType::storeRentalTVShow(), kMediaKind_TVShowValue},
        {GXMediaType::demoRentalMovie(), kMediaKind_MovieValue},
        {GXMediaType::radioStation(), kMediaKind_MusicValue},
        {nullptr, kMediaKind_MusicValue},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GXMediaUtilities::loudnessInfoMediaKindForMediaType(c.type.get()), c.kind);
    }
}

TEST(GXMediaUtilities, ValidForPlaybackNeedsThePlayersTypeAndParentalConsent) {
    // No parental controls are registered yet, so the explicit movie passes on the player's type
    // list alone.
    FakePlayerManager manager;
    manager.player->types = {GXMediaType::movie()};
    auto asset = pf::make<TestAsset>();
    asset->type = GXMediaType::movie();
    asset->explicitContent = true;
    EXPECT_TRUE(GXMediaUtilities::isAssetValidForPlayback(*asset));

    // Content types are matched by identity: a rental is not a movie to the player's class.
    asset->type = GXMediaType::storeRentalMovie();
    EXPECT_FALSE(GXMediaUtilities::isAssetValidForPlayback(*asset));
    asset->type = GXMediaType::movie();

    // Registers itself on construction, so the checks from here on consult it.
    FakeParentalControls parental;
    // Mode 2 leaves the decision to the player: the movie is refused only once skipsExplicit is
    // set.
    parental.explicitMode = 2;
    EXPECT_TRUE(GXMediaUtilities::isAssetValidForPlayback(*asset));
    manager.player->skipsExplicit = true;
    EXPECT_FALSE(GXMediaUtilities::isAssetValidForPlayback(*asset));
    // With access control off the mode is ignored, even though it is still 2 and the player still
    // skips explicit content.
    parental.enabled = false;
    EXPECT_TRUE(GXMediaUtilities::isAssetValidForPlayback(*asset));
    parental.enabled = true;
    // Mode 1 refuses the asset outright, with skipsExplicit turned off to show that the player has
    // no say.
    parental.explicitMode = 1;
    manager.player->skipsExplicit = false;
    EXPECT_FALSE(GXMediaUtilities::isAssetValidForPlayback(*asset));

    auto other = pf::make<FakePlayer>();
    other->types = {GXMediaType::movie()};
    // The controls are still on in mode 1, but the fake applies that mode to explicit assets only,
    // so this one gets mode 0 and passes with the player handed in.
    asset->explicitContent = false;
    EXPECT_TRUE(GXMediaUtilities::isAssetValidForPlaybackWithPlayer(*asset, other));
}

TEST(GXMediaUtilities, OlventAssetsAreMarkedInTheirMetadata) {
    EXPECT_FALSE(GXMediaUtilities::isOlventAsset(*pf::make<MetadataAsset>(pf::Value())));
    // The value of the mark is read, not merely its presence: the same key set to false below
    // gives false.
    EXPECT_TRUE(GXMediaUtilities::isOlventAsset(
        *pf::make<MetadataAsset>(pf::Value::dictionary({{GXMediaAssetMetadataIsOlvent, true}}))));
    EXPECT_FALSE(GXMediaUtilities::isOlventAsset(
        *pf::make<MetadataAsset>(pf::Value::dictionary({{GXMediaAssetMetadataIsOlvent, false}}))));
}

TEST(GXMediaAssetRollInfo, DictionaryLeavesOutUnnamedTypesAndMissingIDs) {
    auto roll = pf::make<GXMediaAssetRollInfo>(2, 30.0, 15.0);
    roll->setAdamID(12345);
    roll->setSkippable(true);
    // Type 2 is written as its name, "midroll", and the numbers stay numbers in the dictionary.
    // The text form below prints times with six decimals and the flag as YES.
    EXPECT_EQ(roll->dictionaryRepresentation(),
              pf::Value::dictionary({{"rollType", "midroll"}, {"startTime", 30.0}, {"duration", 15.0},
                                     {"adamID", 12345}, {"skippable", true}}));
    EXPECT_EQ(roll->description(),
              "type: midroll, start: 30.000000, duration: 15.000000, adamID: 12345, skippable: YES");

    // Type 4 has no name and no adamID is set, so both keys are left out entirely. The skippable
    // key is still written, with false as its default.
    auto odd = pf::make<GXMediaAssetRollInfo>(4, 0.0, 1.0);
    pf::Value dictionary = odd->dictionaryRepresentation();
    EXPECT_FALSE(dictionary.containsKey("rollType"));
    EXPECT_FALSE(dictionary.containsKey("adamID"));
    EXPECT_EQ(dictionary["skippable"], pf::Value(false));
}

TEST(GXMediaAssetSkipInfo, DescribesItselfAndItsDictionary) {
    // Skip types have their own numbering: 2 is "recap" here, whereas a roll of type 2 is
    // "midroll".
    auto recap = pf::make<GXMediaAssetSkipInfo>(2, 5.0, 10.0, 15.0);
    EXPECT_EQ(recap->description(), "type: recap, start: 5.000000, duration: 10.000000 target: 15.000000");
    EXPECT_EQ(recap->dictionaryRepresentation(),
              pf::Value::dictionary({{"skipType", "recap"}, {"startTime", 5.0}, {"duration", 10.0},
                                     {"targetTime", 15.0}}));
    // A type without a name leaves its key out, as in the roll dictionary.
    EXPECT_FALSE(pf::make<GXMediaAssetSkipInfo>(9, 0, 0, 0)->dictionaryRepresentation().containsKey("skipType"));
}
