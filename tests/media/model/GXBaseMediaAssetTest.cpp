/*
 * Pins down the behaviour that the base asset and collection classes give their subclasses:
 * defaults, time conversion, identity, the playing state and what a collection derives from its
 * contents. The test doubles expose plain fields that the base methods read through the
 * overridable accessors, so a test sets a field and asks the base method again. An asset's playing
 * state also depends on the current player, for which a fake manager stands in. Nothing is loaded
 * or played.
 */
#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXBaseMediaCollection.h"
#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMerchantInterface.h"
#include "ui/core/foundation/GXResolution.h"

#include "tests/media/doubles/TestMediaObjects.h"

#include <gtest/gtest.h>

namespace {

class TestMerchant final : public pf::Object, public GXMerchantInterface {
public:
    // A merchant with or without an identifier, to cover both branches of the service ID.
    explicit TestMerchant(std::optional<std::string> id) : id(std::move(id)) {}
    std::optional<std::string> identifier() const override { return id; }
    GXAccountType* accountType() const override { return nullptr; }
    std::optional<std::string> id;

private:
    ~TestMerchant() override = default;
};

}  // namespace

TEST(GXBaseMediaAsset, ABareAssetAnswersTheDefaults) {
    // No string table is installed, so the localized title is its key.
    auto asset = pf::make<TestAsset>();
    EXPECT_EQ(asset->title(), "MediaTitleDefault");
    EXPECT_EQ(asset->titleForSorting(), "MediaTitleDefault");
    EXPECT_TRUE(asset->cast().isArray());
    EXPECT_EQ(asset->cast().count(), 0u);
    // Ratings use -1 for "not rated", which keeps 0 free as a real value.
    EXPECT_FLOAT_EQ(asset->starRating(), -1.0f);
    EXPECT_FLOAT_EQ(asset->userStarRating(), -1.0f);
    EXPECT_TRUE(asset->hasBeenPlayed());
    EXPECT_TRUE(asset->playable());
    EXPECT_FALSE(asset->isLocal());
    EXPECT_EQ(asset->resolution(), GXResolution::unknown());
    EXPECT_EQ(asset->primaryCollectionOrder(), -1);
    EXPECT_EQ(asset->externalID(), std::nullopt);
    EXPECT_EQ(asset->dateCreatedString(), std::nullopt);
    EXPECT_FALSE(asset->alwaysRequiresAuthorization());
    EXPECT_EQ(asset->shouldShowTrackPopup(), std::nullopt);

    // The scheme is matched without regard to case and at the start of the address alone; the
    // second address contains the same text further on and isn't local.
    asset->url = "FILE:///x";
    EXPECT_TRUE(asset->isLocal());
    asset->url = "http://127.0.0.1/file://x";
    EXPECT_FALSE(asset->isLocal());
}

TEST(GXBaseMediaAsset, SecondsFromMillisecondsIgnoreTheFirstSecondExceptForTheStop) {
    struct Case {
        uint32_t ms, bookmark, start, stop;
    };
    // Milliseconds are cut down to whole seconds, so 65999 gives 65. Bookmark and start need more
    // than 1000 ms: at exactly 1000 they give 0 while the stop gives 1, and at 1001 all three give
    // 1. For the largest 32-bit value, start and stop give 4294967 but the bookmark gives 0.
    const Case cases[] = {
        {0, 0, 0, 0}, {999, 0, 0, 0}, {1000, 0, 0, 1}, {1001, 1, 1, 1}, {65999, 65, 65, 65},
        {0xFFFFFFFFu, 0, 4294967, 4294967},
    };
    auto asset = pf::make<TestAsset>();
    for (const auto& c : cases) {
        asset->bookmarkMS = asset->startMS = asset->stopMS = c.ms;
        EXPECT_EQ(asset->bookmarkTimeInSeconds(), c.bookmark) << c.ms;
        EXPECT_EQ(asset->startTimeInSeconds(), c.start) << c.ms;
        EXPECT_EQ(asset->stopTimeInSeconds(), c.stop) << c.ms;
    }
    asset->setBookmarkTimeInSeconds(12);
    // Setting goes the other way and multiplies: 12 seconds are kept as 12000 ms.
    EXPECT_EQ(asset->bookmarkMS, 12000u);
}

TEST(GXBaseMediaAsset, ServiceIDNamesTheMerchant) {
    auto asset = pf::make<TestAsset>();
    EXPECT_EQ(asset->serviceID(), std::nullopt);
    asset->channel = pf::make<TestMerchant>("x");
    EXPECT_EQ(asset->serviceID(), "com.zelto.vimmera.provider.x");
    // A merchant without an identifier counts like no merchant at all; no ID ending in an empty
    // name is built.
    asset->channel = pf::make<TestMerchant>(std::nullopt);
    EXPECT_EQ(asset->serviceID(), std::nullopt);
}

TEST(GXBaseMediaAsset, EqualityFollowsTheAssetID) {
    auto a = pf::make<TestAsset>(), b = pf::make<TestAsset>(), other = pf::make<TestAsset>();
    a->identifier = b->identifier = "42";
    other->identifier = "43";
    // Checked both ways because equality must be symmetric, and with equal hashes because equal
    // objects must share one.
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_TRUE(b->isEqual(*a));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*other));
    EXPECT_EQ(a->mediaObjectID(), pf::Value("42"));

    auto collection = pf::make<TestCollection>();
    collection->identifier = "42";
    // An equal id isn't enough: a collection is never equal to this asset.
    EXPECT_FALSE(a->isEqual(*collection));

    // Without an id an asset is only itself, and never equal to another id-less asset.
    auto bare = pf::make<TestAsset>(), otherBare = pf::make<TestAsset>();
    EXPECT_TRUE(bare->isEqual(*bare));
    EXPECT_FALSE(bare->isEqual(*otherBare));
    EXPECT_FALSE(bare->isEqual(*a));
    EXPECT_FALSE(a->isEqual(*bare));
}

TEST(GXBaseMediaAsset, PlayingAsksTheActivePlayer) {
    auto asset = pf::make<TestAsset>();
    EXPECT_FALSE(asset->isPlaying());  // no player manager

    // Nothing else has to be registered: once the fake manager exists, the asset finds its player.
    FakePlayerManager manager;
    manager.player->item = asset;
    struct Case {
        int32_t state;
        bool playing, playingOrPaused;
    };
    // State 3 is playing and 1 is paused. The remaining states count as neither, even though the
    // asset is the player's current item.
    for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{2, false, false},
                          Case{3, true, true}, Case{4, false, false}}) {
        manager.player->state = c.state;
        EXPECT_EQ(asset->isPlaying(), c.playing) << c.state;
        EXPECT_EQ(asset->isPlayingOrPaused(), c.playingOrPaused) << c.state;
    }

    // Another object: only a radio station with the same title counts.
    auto other = pf::make<TestAsset>();
    other->name = "Jazz FM";
    other->type = GXMediaType::internetRadioStation();
    // The player is running, but its current item is still the first asset, which shares neither
    // title nor type with the station.
    manager.player->state = 3;
    EXPECT_FALSE(other->isPlaying());

    auto playing = pf::make<TestAsset>();
    playing->name = "Jazz FM";
    playing->type = GXMediaType::radioStation();
    playing->url = "http://127.0.0.1/jazz";
    manager.player->item = playing;
    // Two different kinds of radio type match here, since the titles agree and both are stations.
    EXPECT_TRUE(other->isPlaying());
    EXPECT_TRUE(playing->isPlaying());
    // Paused counts only for the same stream.
    EXPECT_FALSE(other->isPlayingOrPaused());
    // With the same address both stand for one stream, and the looser question is now answered
    // with yes as well.
    other->url = "http://127.0.0.1/jazz";
    EXPECT_TRUE(other->isPlayingOrPaused());

    // Title and address still match, so the type alone turns the answer to no.
    other->type = GXMediaType::song();
    EXPECT_FALSE(other->isPlaying());
    other->type = GXMediaType::radioStation();
    // The reverse case: a station type again, but another title.
    other->name = "Rock FM";
    EXPECT_FALSE(other->isPlaying());
}

TEST(GXBaseMediaCollection, AnEmptyCollectionHasNothingAvailable) {
    auto collection = pf::make<TestCollection>();
    EXPECT_FALSE(collection->isAvailable());
    EXPECT_EQ(collection->count(), 0);
    EXPECT_TRUE(collection->mediaTypes().empty());
    EXPECT_TRUE(collection->isCompilation());
    EXPECT_EQ(collection->title(), std::nullopt);
    EXPECT_EQ(collection->collectionType(), GXMediaCollectionType::unknown());
    EXPECT_EQ(collection->mediaType(), GXMediaType::unknown());
    // Without an id the hash is 0, so such collections all share one hash value.
    EXPECT_EQ(collection->hash(), 0u);
}

TEST(GXBaseMediaCollection, AvailabilityAndTypesComeFromTheContents) {
    auto song = pf::make<TestAsset>(), video = pf::make<TestAsset>(), again = pf::make<TestAsset>();
    auto untyped = pf::make<TestAsset>();  // adds no type
    song->type = again->type = GXMediaType::song();
    video->type = GXMediaType::musicVideo();
    // All of the collection's own assets are made unavailable, so a later yes has to come from
    // somewhere else.
    song->available = video->available = again->available = untyped->available = false;
    auto collection = pf::make<TestCollection>();
    collection->assets = {song, video, again, untyped};

    EXPECT_EQ(collection->count(), 4);
    auto types = collection->mediaTypes();
    // Four assets give two types: the second song is a duplicate, the untyped asset adds nothing,
    // and the order is that of first appearance.
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0], GXMediaType::song());
    EXPECT_EQ(types[1], GXMediaType::musicVideo());
    EXPECT_FALSE(collection->isAvailable());

    auto child = pf::make<TestCollection>();
    auto reachable = pf::make<TestAsset>();
    child->assets = {reachable};
    // The empty child comes first, so the search must go on past a child with nothing available
    // and look into the second.
    collection->children = {pf::make<TestCollection>(), child};
    EXPECT_TRUE(collection->isAvailable());
    reachable->available = false;
    EXPECT_FALSE(collection->isAvailable());
    // Now the children have nothing to offer and one asset of the collection itself is enough.
    video->available = true;
    EXPECT_TRUE(collection->isAvailable());

    // Equality of collections stays identity even with equal ids.
    auto twin = pf::make<TestCollection>();
    twin->identifier = child->identifier = "album";
    // The hash does follow the id, so equal hashes here don't imply equal collections.
    EXPECT_EQ(twin->hash(), child->hash());
    EXPECT_FALSE(twin->isEqual(*child));
}

TEST(GXMediaObject, PerformSelectorRunsTheBoundCall) {
    auto asset = pf::make<TestAsset>();
    int calls = 0;
    pf::Value seen;
    // The callable runs before the call returns, so a local counter can be captured by reference.
    asset->performSelectorTarget([&] { ++calls; });
    // The second argument is handed on to the callable as its parameter.
    asset->performSelectorTargetWithObject([&](const pf::Value& v) { seen = v; }, pf::Value(7));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, pf::Value(7));
}
