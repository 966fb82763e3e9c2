/*
 * Checks how GXMediaAccessUtilities picks assets out of arrays and collections: the next episode
 * to watch, the distinct albums of a track list, the sharpest video and the types admitted as
 * music. Assets and collections are in-memory test doubles whose fields are set directly, so no
 * library or player is involved. Most results pass through idOf, which turns an asset into its
 * optional identifier, so a missing asset and an expected nullopt compare like any other answer.
 */
#include "media/model/GXMediaAccessUtilities.h"
#include "media/model/GXMediaType.h"
#include "ui/core/foundation/GXResolution.h"

#include "tests/media/doubles/TestMediaObjects.h"

#include <gtest/gtest.h>

namespace {

// Creation time is given in days and stored in seconds, so day 2 becomes 172800. The play count
// alone marks an episode as played here; zero means not yet played.
pf::Ref<TestAsset> episode(const char* id, double createdDay, int32_t plays) {
    auto asset = pf::make<TestAsset>();
    asset->identifier = id;
    asset->created = pf::Date(createdDay * 86400);
    asset->playCount = plays;
    return asset;
}

// Maps a null asset to nullopt, so that a case expecting no result needs no separate null check.
std::optional<std::string> idOf(const pf::IRef<GXMediaAsset>& asset) {
    return asset ? asset->assetID() : std::nullopt;
}

}  // namespace

TEST(GXMediaAccessUtilities, OldestUnwatchedIsTheOldestUnplayedElseTheNewest) {
    // No count is zero, so the fallback applies and the latest creation day, 3, wins. The winner
    // stands in the middle of the array, so picking by position would not pass.
    std::vector<pf::IRef<GXMediaAsset>> allPlayed = {episode("mid", 2, 1), episode("new", 3, 2),
                                                     episode("old", 1, 5)};
    EXPECT_EQ(idOf(GXMediaAccessUtilities::oldestUnwatchedAssetInArray(allPlayed)), "new");

    std::vector<pf::IRef<GXMediaAsset>> oneNew = {episode("mid", 2, 1), episode("new", 3, 0),
                                                  episode("old", 1, 5)};
    EXPECT_EQ(idOf(GXMediaAccessUtilities::oldestUnwatchedAssetInArray(oneNew)), "new");

    // This is the case that tells the rule from the fallback: day 2 beats day 3 among the
    // unplayed, while "old" from day 1 is out because it was played five times.
    std::vector<pf::IRef<GXMediaAsset>> twoNew = {episode("mid", 2, 0), episode("new", 3, 0),
                                                  episode("old", 1, 5)};
    EXPECT_EQ(idOf(GXMediaAccessUtilities::oldestUnwatchedAssetInArray(twoNew)), "mid");

    // The publication date breaks a tie of creation dates; unplayable items never count.
    auto earlier = episode("earlier", 2, 0), later = episode("later", 2, 0);
    earlier->published = pf::Date(10);
    later->published = pf::Date(20);
    // Day 0 and no plays would make this the winner if playability were ignored.
    auto unplayable = episode("unplayable", 0, 0);
    unplayable->isPlayable = false;
    std::vector<pf::IRef<GXMediaAsset>> tie = {later, unplayable, earlier};
    EXPECT_EQ(idOf(GXMediaAccessUtilities::oldestUnwatchedAssetInArray(tie)), "earlier");

    auto collection = pf::make<TestCollection>();
    // With nothing playable the newest-item fallback has no candidate either, so the result is
    // null and not the unplayable asset.
    collection->assets = {unplayable};
    EXPECT_FALSE(GXMediaAccessUtilities::oldestUnwatchedAssetInCollection(*collection));
    EXPECT_FALSE(GXMediaAccessUtilities::oldestUnwatchedAssetInArray({}));
}

TEST(GXMediaAccessUtilities, UniqueAlbumsOfTracks) {
    auto first = pf::make<TestCollection>(), second = pf::make<TestCollection>();
    std::vector<pf::IRef<GXMediaAsset>> tracks;
    for (int i = 0; i < 10; ++i) {
        auto track = pf::make<TestAsset>();
        // Odd tracks get first and even ones second, so neighbours always differ. Dropping only
        // adjacent repeats would leave ten albums, not two.
        track->album = i % 2 ? pf::IRef<GXMediaCollection>(first) : pf::IRef<GXMediaCollection>(second);
        tracks.push_back(track);
    }
    // A track without an album must add no null entry, so the count below stays at two.
    tracks.push_back(pf::make<TestAsset>());  // no album
    auto albums = GXMediaAccessUtilities::uniqueAlbumsForTracks(tracks);
    ASSERT_EQ(albums.size(), 2u);
    EXPECT_NE(albums[0], albums[1]);
    EXPECT_TRUE(GXMediaAccessUtilities::uniqueAlbumsForTracks({}).empty());
}

TEST(GXMediaAccessUtilities, HighestResolutionRanksUnknownLowestAndKeepsTheEarlierOfTies) {
    // Returns the interface reference, since the case table stores its assets as GXMediaAsset
    // references.
    auto make = [](const char* id, pf::Ref<GXResolution> resolution) {
        auto asset = pf::make<TestAsset>();
        asset->identifier = id;
        asset->videoResolution = std::move(resolution);
        return pf::IRef<GXMediaAsset>(asset);
    };
    struct Case {
        std::vector<pf::IRef<GXMediaAsset>> assets;
        std::optional<std::string> best;
    };
    const Case cases[] = {
        {{make("u", GXResolution::unknown()), make("720", GXResolution::HD720p()),
          make("1080", GXResolution::HD1080i())},
         "1080"},
        {{make("720", GXResolution::HD720p()), make("u", GXResolution::unknown())}, "720"},
        {{make("a", GXResolution::HD720p()), make("b", GXResolution::HD720p())}, "a"},
        {{make("1080", GXResolution::HD1080i()), make("480", GXResolution::SD480i())}, "1080"},
        // Progressive 480 lines are sharper than interlaced 576, whatever the numbers say.
        {{make("576i", GXResolution::SD576i()), make("480p", GXResolution::ED480p()),
          make("480i", GXResolution::SD480i())},
         "480p"},
        {{make("u1", GXResolution::unknown()), make("u2", GXResolution::unknown())}, "u1"},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto collection = pf::make<TestCollection>();
        collection->assets = c.assets;
        EXPECT_EQ(idOf(GXMediaAccessUtilities::highestResolutionAssetInCollection(*collection)), c.best);
    }
}

TEST(GXMediaAccessUtilities, MusicPredicateAdmitsSongsVideosAndBooksOnly) {
    auto predicate = GXMediaAccessUtilities::allowedMusicMediaTypesPredicate();
    // The format string pins only the operator; which types are in the list is checked by
    // evaluating the predicate on an asset below.
    EXPECT_EQ(predicate->predicateFormat(), "mediaType IN %@");
    auto asset = pf::make<TestAsset>();
    for (const auto& [type, allowed] :
         std::vector<std::pair<pf::Ref<GXMediaType>, bool>>{{GXMediaType::song(), true},
                                                            {GXMediaType::musicVideo(), true},
                                                            {GXMediaType::audioBook(), true},
                                                            {GXMediaType::songPreview(), false},
                                                            {GXMediaType::movie(), false},
                                                            {nullptr, false}}) {
        // One asset serves all rows and only its type changes. The last row clears it, so an asset
        // without a type must be refused too.
        asset->type = type;
        EXPECT_EQ(predicate->evaluateWithObject(*asset), allowed);
    }
}
