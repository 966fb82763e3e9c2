/*
 * Tests the GXMediaUtilities functions that work on assets backed by data items. A Library makes a
 * client of a given kind, then items with a media type, then streaming assets around those items.
 * Tests set further properties on the item, and the utilities are expected to judge by the item,
 * its client's kind, or both. Assets with no data item behind them, null items and an item whose
 * client is gone serve as the contrasting cases.
 */
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"

#include "tests/media/doubles/TestMediaObjects.h"

#include <gtest/gtest.h>

namespace {

// A client whose only variable trait is whether it claims to report media availability. The
// destructor is private because instances are reference counted and end with their last reference,
// not by a direct delete.
class AvailabilityClient final : public KRXDataClient {
public:
    AvailabilityClient(uint32_t type, bool reportsAvailability)
        : KRXDataClient("Test library", type), reportsAvailability(reportsAvailability) {}
    // Playback checks depend on this answer: a missing availability value counts against an item
    // only when its client claims to supply one.
    bool supportsProperty(const std::string& property) const override {
        return reportsAvailability && property == kKRXDataPropertyIsMediaAvailable;
    }
    bool reportsAvailability;

private:
    ~AvailabilityClient() override = default;
};

// Holds the client that its items and assets refer to. Keep it alive while they are tested,
// because an item does not keep its client's kind available once the library is gone.
struct Library {
    explicit Library(uint32_t type, bool reportsAvailability = false)
        : client(pf::make<AvailabilityClient>(type, reportsAvailability)) {}
    // The item starts with nothing but its media type, so each property a test relies on has to be
    // set by that test.
    pf::Ref<KRXDataItem> item(const pf::Ref<KRXDataType>& type) {
        auto item = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(client));
        item->setValueWithoutTransactionForProperty(type, kKRXDataPropertyMediaType);
        return item;
    }
    pf::Ref<GXStreamingMediaAsset> asset(const pf::Ref<KRXDataType>& type) {
        return GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item(type));
    }
    pf::Ref<AvailabilityClient> client;
};

}  // namespace

TEST(GXMediaUtilities, DataTypesMapToMediaTypes) {
    struct Case {
        const pf::Ref<KRXDataType>* dataType;
        pf::Ref<GXMediaType> mediaType;
    };
    // Several data types fold into a broader media type, such as home video into movie. DVD and
    // the plain video type have no counterpart and give unknown, as does null.
    const Case cases[] = {
        {&kKRXDataTypeHomeVideo, GXMediaType::movie()},
        {&kKRXDataTypeVideoPodcast, GXMediaType::podcast()},
        {&kKRXDataTypeTVShowRental, GXMediaType::storeRentalTVShow()},
        {&kKRXDataTypeAlbumExtras, GXMediaType::lumoraLP()},
        {&kKRXDataTypeLumoraUVideo, GXMediaType::lumoraU()},
        {&kKRXDataTypeVideoClip, GXMediaType::videoClip()},
        {&kKRXDataTypeDVD, GXMediaType::unknown()},
        {&kKRXDataTypeVideo, GXMediaType::unknown()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GXMediaUtilities::mediaTypeForKRXDataType(c.dataType->get()), c.mediaType)
            << (*c.dataType)->name();
    }
    EXPECT_EQ(GXMediaUtilities::mediaTypeForKRXDataType(nullptr), GXMediaType::unknown());
    Library library(2);
    // An asset takes its media type from the item it wraps, so a movie rental item reads as
    // storeRentalMovie.
    EXPECT_EQ(library.asset(kKRXDataTypeMovieRental)->mediaType(), GXMediaType::storeRentalMovie());
}

TEST(GXMediaUtilities, SoundCheckGivesWholeDecibelsWithinTwelve) {
    Library library(2);
    struct Case {
        pf::Value data;
        float decibels;
    };
    // The ordinary rows fit 10 * log10(1000 / data), rounded and held within 12 either way: 250
    // gives 6.02, hence 6; 10 gives 20, hence 12; 100000 gives -20, hence -12. The others give 0
    // outside that formula: 0xFFFF, which would otherwise end at -12, then zero, 0.5, a string and
    // a null value.
    const Case cases[] = {{1000, 0}, {250, 6}, {4000, -6}, {10, 12}, {0xFFFF, 0}, {0, 0},
                          {100000, -12}, {0.5, 0}, {"250", 0}, {pf::Value(), 0}};
    for (const auto& c : cases) {
        auto asset = library.asset(kKRXDataTypeSong);
        asset->mediaItemRef()->setValueWithoutTransactionForProperty(c.data, kKRXDataPropertySoundCheckData);
        EXPECT_EQ(GXMediaUtilities::soundCheckValueForMediaAsset(*asset), c.decibels) << c.data.description();
    }
    EXPECT_EQ(GXMediaUtilities::soundCheckValueForMediaItem(nullptr), 0);
    // An asset with no data item behind it has no sound check data and gives 0.
    EXPECT_EQ(GXMediaUtilities::soundCheckValueForMediaAsset(*pf::make<TestAsset>()), 0);
}

TEST(GXMediaUtilities, WatchedStateOfADataItem) {
    Library library(2);
    auto item = library.item(kKRXDataTypeMovie);
    item->setValueWithoutTransactionForProperty(7200.0, kKRXDataPropertyDuration);
    // A movie of 7200 seconds counts as played from 6840, so 6900 with the played flag set is
    // watched, and 6000 below is only partially watched.
    item->setValueWithoutTransactionForProperty(6900.0, kKRXDataPropertyBookmarkTime);
    item->setValueWithoutTransactionForProperty(true, kKRXDataPropertyHasBeenPlayed);
    EXPECT_EQ(GXMediaUtilities::watchedStateForMediaItem(item.get()), GXWatchedStateWatched);
    item->setValueWithoutTransactionForProperty(6000.0, kKRXDataPropertyBookmarkTime);
    EXPECT_EQ(GXMediaUtilities::watchedStateForMediaItem(item.get()), GXWatchedStatePartiallyWatched);
    // A play count above zero settles the matter: the bookmark still stands at 6000, yet the state
    // is watched.
    item->setValueWithoutTransactionForProperty(2, kKRXDataPropertyUserPlayCount);
    EXPECT_EQ(GXMediaUtilities::watchedStateForMediaItem(item.get()), GXWatchedStateWatched);
}

TEST(GXMediaUtilities, ServicePredicatesReadTheClientKindAndTheItem) {
    // The number is the client kind. Identical items are given to different kinds below, so a
    // changed answer can come only from the client.
    Library lumora(0x02), cloudMusic(0x20), radio(0x40), photos(0x10);
    auto plain = pf::make<TestAsset>();
    // This asset has a rental type but no data item. It must fail both rental predicates, which
    // shows that the type alone is not enough.
    plain->type = GXMediaType::storeRentalMovie();

    EXPECT_TRUE(GXMediaUtilities::isLumoraAsset(*lumora.asset(kKRXDataTypeSong)));
    EXPECT_FALSE(GXMediaUtilities::isLumoraAsset(*cloudMusic.asset(kKRXDataTypeSong)));
    // Kind and type must both match: under the same client a music video passes and a movie does
    // not.
    EXPECT_TRUE(GXMediaUtilities::isFennickMediaAsset(*cloudMusic.asset(kKRXDataTypeMusicVideo)));
    EXPECT_FALSE(GXMediaUtilities::isFennickMediaAsset(*cloudMusic.asset(kKRXDataTypeMovie)));
    // The same rental type is a store rental under kind 0x20 but not under 0x02, where
    // isLanshareRental claims it further down.
    EXPECT_TRUE(GXMediaUtilities::isStoreRental(*cloudMusic.asset(kKRXDataTypeMovieRental)));
    EXPECT_FALSE(GXMediaUtilities::isStoreRental(*lumora.asset(kKRXDataTypeMovieRental)));
    EXPECT_TRUE(GXMediaUtilities::isQuenbyMediaAsset(*radio.asset(kKRXDataTypeRadioStation)));
    EXPECT_TRUE(GXMediaUtilities::isHalvernMediaAsset(*photos.asset(kKRXDataTypePhoto)));
    EXPECT_FALSE(GXMediaUtilities::isHalvernMediaAsset(*plain));
    EXPECT_FALSE(GXMediaUtilities::isStoreRental(*plain));
    EXPECT_FALSE(GXMediaUtilities::isLanshareRental(*plain));

    // An item whose client has gone has no client kind any more.
    pf::Ref<GXStreamingMediaAsset> orphan;
    {
        // The inner block ends the library while orphan keeps the asset. The same song under a
        // living client of kind 0x02 passed the first check, so the false result comes from the
        // client's absence.
        Library gone(0x02);
        orphan = gone.asset(kKRXDataTypeSong);
    }
    EXPECT_FALSE(GXMediaUtilities::isLumoraAsset(*orphan));

    auto shared = lumora.asset(kKRXDataTypeMovie);
    EXPECT_FALSE(GXMediaUtilities::isLanshareRental(*shared));
    // Having a rental start date is what counts, not its value: even Date(0) turns an ordinary
    // movie into a rental. An item of a rental type needs no date at all.
    shared->mediaItemRef()->setValueWithoutTransactionForProperty(pf::Date(0), kKRXDataPropertyRentalStartDate);
    EXPECT_TRUE(GXMediaUtilities::isLanshareRental(*shared));
    EXPECT_TRUE(GXMediaUtilities::isLanshareRental(*lumora.asset(kKRXDataTypeTVShowRental)));

    auto sent = lumora.asset(kKRXDataTypeSong);
    // Both marks sit on one item and both predicates hold, so neither excludes the other.
    sent->mediaItemRef()->setObjectForKey(true, kKRXDataPropertyGlenvar2Media);
    sent->mediaItemRef()->setObjectForKey(true, kKRXDataPropertyTovrinMedia);
    EXPECT_TRUE(GXMediaUtilities::isGlenvar2AudioAsset(*sent));
    EXPECT_TRUE(GXMediaUtilities::isTovrinMediaAsset(*sent));
    EXPECT_FALSE(GXMediaUtilities::isTovrinMediaItem(nullptr));
    // Without metadata an asset is never taken for a wirelessly sent one.
    EXPECT_FALSE(GXMediaUtilities::isOlventAsset(*sent));
}

TEST(GXMediaUtilities, DataItemsMustBeEnabledAndAvailableToPlay) {
    // isAssetValidForPlayback takes no player here and relies on the manager's, so the manager
    // must exist for the whole test. Its player accepts songs only.
    FakePlayerManager manager;
    manager.player->types = {GXMediaType::song()};
    Library reporting(0x02, true), silent(0x02, false);

    auto asset = reporting.asset(kKRXDataTypeSong);
    EXPECT_FALSE(GXMediaUtilities::isAssetValidForPlayback(*asset));  // availability unknown: NO
    asset->mediaItemRef()->setValueWithoutTransactionForProperty(true, kKRXDataPropertyIsMediaAvailable);
    EXPECT_TRUE(GXMediaUtilities::isAssetValidForPlayback(*asset));
    // Being disabled overrides availability, which is still true from the step before.
    asset->mediaItemRef()->setValueWithoutTransactionForProperty(1, kKRXDataPropertyIsItemDisabled);
    EXPECT_FALSE(GXMediaUtilities::isAssetValidForPlayback(*asset));

    // This client does not claim to report availability, so the missing value is not held against
    // the song. The movie on the next line fails for another reason: the player accepts only
    // songs.
    EXPECT_TRUE(GXMediaUtilities::isAssetValidForPlayback(*silent.asset(kKRXDataTypeSong)));
    EXPECT_FALSE(GXMediaUtilities::isAssetValidForPlayback(*silent.asset(kKRXDataTypeMovie)));
}

TEST(GXMediaUtilities, AssetsFromItemsAndPhotoCollections) {
    Library library(0x04);
    auto first = library.item(kKRXDataTypePhoto), second = library.item(kKRXDataTypePhoto);
    // The null entry is skipped without leaving a gap, so the second item ends up at index 1 with
    // the order kept.
    auto assets = GXMediaUtilities::mediaAssetsFromMediaItems({first, nullptr, second});
    ASSERT_EQ(assets.size(), 2u);
    // The vector holds general media assets; the cast reaches the interface that exposes the
    // wrapped item.
    EXPECT_EQ(dynamic_cast<GXKRXMediaItem*>(assets[1].get())->mediaItemRef(), second);

    auto album = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(library.client));
    // The items and the count are separate properties of the collection, so both are set here and
    // have to agree.
    album->setValueWithoutTransactionForProperty(pf::Value::array({first, second}),
                                                 kKRXDataPropertyCollectionMediaItems);
    album->setValueWithoutTransactionForProperty(2, kKRXDataPropertyCollectionCount);
    auto collection = pf::make<GXStreamingPhotoCollection>(album, library.client);
    EXPECT_EQ(collection->count(), 2);
    EXPECT_EQ(collection->krxCollection(), album);
    EXPECT_EQ(collection->dataClient(), pf::Ref<KRXDataClient>(library.client));
    EXPECT_EQ(collection->mediaTypes().front(), GXMediaType::photo());
}
