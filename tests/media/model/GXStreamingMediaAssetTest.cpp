#include "media/images/GXInternetRadioImageProxy.h"
#include "media/model/GXGenre.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXBumperConfig.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXNormalization.h"
#include "platform/foundation/FileSystem.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include "tests/media/doubles/OnePlayerManager.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/media/doubles/PostsOf.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The player manager as the media model sees it: one video player.
using VideoPlayerManager = OnePlayerManager<ScriptedPlayer>;

class GXStreamingMediaAssetTest : public testing::Test {
protected:
    pf::Ref<KRXDataItem> item(pf::Value properties) {
        auto made = pf::make<KRXDataItem>(client);
        for (const auto& [key, value] : properties.dictionaryValue()) made->setValueWithoutTransactionForProperty(value, key);
        return made;
    }
    pf::Ref<GXStreamingMediaAsset> asset(pf::Value properties) {
        return GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item(std::move(properties)));
    }
    void setDevice(pf::Value values) {
        const std::string path = pf::boxPath(KRXDevice::kKRXDevicePath);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(pf::writePropertyListToFile(values, path, pf::PropertyListFormat::XML));
    }

    vtest::TestRoot root;
    pf::Ref<KRXDataClient> client = pf::make<KRXDataClient>("library", 2);
};

pf::Value movie(pf::Value extra = pf::Value::dictionary()) {
    pf::Value properties = pf::Value::dictionary({{kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeMovie)}});
    for (const auto& [key, value] : extra.dictionaryValue()) properties.setObjectForKey(value, key);
    return properties;
}

}  // namespace

TEST_F(GXStreamingMediaAssetTest, BookmarksAreStoredInSecondsAndRestartAtTheEnd) {
    struct Case { int duration; uint32_t ms; double stored; } cases[] = {{4, 5000, 0.0}, {10, 5000, 5.0}, {0, 5000, 0.0}, {5, 5000, 0.0}};
    for (const auto& c : cases) {
        auto a = asset(movie(pf::Value::dictionary({{kKRXDataPropertyDuration, c.duration}})));
        a->setBookmarkTimeInMS(c.ms);
        EXPECT_EQ(a->mediaItemRef()->valueForProperty(kKRXDataPropertyBookmarkTime).doubleValue(-1), c.stored) << c.duration;
    }
    auto stored = asset(movie(pf::Value::dictionary({{kKRXDataPropertyBookmarkTime, 12.3456}})));
    EXPECT_EQ(stored->bookmarkTimeInMS(), 12346u);
    EXPECT_EQ(asset(movie())->bookmarkTimeInMS(), 0u);

    for (const auto& type : {kKRXDataTypeSong, kKRXDataTypeRadioStation}) {
        auto song = asset(pf::Value::dictionary({{kKRXDataPropertyMediaType, pf::Value(type)},
                                                 {kKRXDataPropertyBookmarkTime, 30.0},
                                                 {kKRXDataPropertyDuration, 200}}));
        EXPECT_EQ(song->bookmarkTimeInMS(), 0u);
        song->setBookmarkTimeInMS(5000);
        EXPECT_EQ(song->mediaItemRef()->valueForProperty(kKRXDataPropertyBookmarkTime).doubleValue(), 30.0);
        EXPECT_TRUE(song->mediaItemRef()->valueForProperty(kKRXDataPropertyHasBeenPlayed).boolValue());
    }
}

TEST_F(GXStreamingMediaAssetTest, OnlyTheFirstBookmarkOfAnUnplayedItemIsAnnounced) {
    auto a = asset(movie(pf::Value::dictionary({{kKRXDataPropertyDuration, 100}})));
    PostsOf announced(kKRXDataItemPropertySetNotification, a->mediaItemRef().get());
    a->setBookmarkTimeInMS(0);
    EXPECT_EQ(announced.count(), 0u);
    a->setBookmarkTimeInMS(10000);
    EXPECT_EQ(announced.count(), 1u);
    EXPECT_TRUE(a->mediaItemRef()->valueForProperty(kKRXDataPropertyHasBeenPlayed).boolValue());
    a->setBookmarkTimeInMS(20000);
    EXPECT_EQ(announced.count(), 1u);
    EXPECT_EQ(a->bookmarkTimeInMS(), 20000u);
}

TEST_F(GXStreamingMediaAssetTest, WatchedStateAndPlayCountsFollowTheThresholdAndDemonstrationMode) {
    auto a = asset(movie(pf::Value::dictionary({{kKRXDataPropertyDuration, 100}, {kKRXDataPropertyUserPlayCount, 2},
                                                {kKRXDataPropertyBookmarkTime, 40.0}})));
    KRXDataItem& data = *a->mediaItemRef();
    a->setWatched(true);
    EXPECT_EQ(data.valueForProperty(kKRXDataPropertyUserPlayCount).intValue(), 3);
    EXPECT_TRUE(data.valueForProperty(kKRXDataPropertyHasBeenPlayed).boolValue());
    EXPECT_EQ(data.valueForProperty(kKRXDataPropertyBookmarkTime).doubleValue(-1), 0.0);
    EXPECT_EQ(GXMediaUtilities::watchedStateForMediaItem(&data), GXWatchedStateWatched);
    a->setWatched(false);
    EXPECT_FALSE(data.valueForProperty(kKRXDataPropertyHasBeenPlayed).boolValue());
    EXPECT_EQ(data.valueForProperty(kKRXDataPropertyUserPlayCount).intValue(), 0);
    EXPECT_EQ(GXMediaUtilities::watchedStateForMediaItem(&data), GXWatchedStateUnwatched);
    data.setValueWithoutTransactionForProperty(int64_t(3), kKRXDataPropertyUserPlayCount);

    const double threshold = GXMediaUtilities::playedThresholdForMediaTypeDuration(a->mediaType().get(), 100);
    const auto atThreshold = uint32_t(threshold * 1000);
    EXPECT_FALSE(a->incrementPlayCount(atThreshold));
    EXPECT_EQ(data.valueForProperty(kKRXDataPropertyUserPlayCount).intValue(), 3);
    EXPECT_TRUE(a->incrementPlayCount(atThreshold + 1));
    EXPECT_EQ(data.valueForProperty(kKRXDataPropertyUserPlayCount).intValue(), 4);

    setDevice(pf::Value::dictionary({{KRXDevice::kKRXDeviceStoreDemoModeKey, true}}));
    data.setValueWithoutTransactionForProperty(true, kKRXDataPropertyHasBeenPlayed);
    a->setWatched(true);
    EXPECT_FALSE(data.valueForProperty(kKRXDataPropertyHasBeenPlayed).boolValue());
    EXPECT_EQ(data.valueForProperty(kKRXDataPropertyUserPlayCount).intValue(), 4);
    EXPECT_FALSE(a->incrementPlayCount(100000));
}

TEST_F(GXStreamingMediaAssetTest, PropertiesGiveTheTableDefaultsAndVideoTypes) {
    auto bare = asset(pf::Value::dictionary());
    EXPECT_TRUE(bare->isScrubbable());
    EXPECT_TRUE(bare->shouldShowChapters());
    EXPECT_EQ(bare->shouldShowTrackPopup(), true);
    EXPECT_FALSE(bare->isHD());
    EXPECT_EQ(bare->duration(), 0);
    EXPECT_TRUE(bare->primaryGenre().isNull());
    EXPECT_FALSE(bare->secureResourceAuthenticator());

    auto filled = asset(pf::Value::dictionary({{kKRXDataPropertyID, 77}, {kKRXDataPropertyGenre, "Jazz"},
                                               {kKRXDataPropertyIsScrubbable, false}, {kKRXDataPropertyName, "Up"},
                                               {kKRXDataPropertyMediaItemPlaybackURL, "http://127.0.0.1:9/a.m4v"}}));
    EXPECT_EQ(filled->assetID(), "77");
    EXPECT_EQ(filled->externalID(), "77");
    EXPECT_EQ(filled->title(), "Up");
    EXPECT_EQ(filled->mediaURL(), "http://127.0.0.1:9/a.m4v");
    EXPECT_FALSE(filled->isScrubbable());
    EXPECT_EQ(filled->primaryGenre().objectValueAs<GXGenre>()->typeString(), "Jazz");

    const pf::Ref<KRXDataType> videoTypes[] = {
        kKRXDataTypeDVD,        kKRXDataTypeLumoraUVideo,  kKRXDataTypeMovie,      kKRXDataTypeMoviePreview,
        kKRXDataTypeMovieRental, kKRXDataTypeMovieTrailer, kKRXDataTypeHomeVideo,  kKRXDataTypeMusicVideo,
        kKRXDataTypeMusicVideoPreview, kKRXDataTypeTVShow, kKRXDataTypeTVShowPreview, kKRXDataTypeVideo,
        kKRXDataTypeVideoClip,  kKRXDataTypeVideoPodcast,  kKRXDataTypeTVShowRental};
    for (const auto& type : videoTypes)
        EXPECT_TRUE(asset(pf::Value::dictionary({{kKRXDataPropertyMediaType, pf::Value(type)}}))->hasVideoContent());
    EXPECT_FALSE(asset(pf::Value::dictionary({{kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeSong)}}))->hasVideoContent());
    EXPECT_FALSE(bare->hasVideoContent());
}

TEST_F(GXStreamingMediaAssetTest, PlaybackMetadataAddsTheItemsHeadersToTheSetValues) {
    pf::Value headers = pf::Value::dictionary({{"X-Token", "t"}});
    auto a = asset(movie(pf::Value::dictionary({{kKRXDataPropertyHTTPHeaders, headers}})));
    a->setPlaybackMetadataValueForKey(5, "custom");
    a->setPlaybackMetadataValueForKey(6, "");
    pf::Value metadata = a->playbackMetadata();
    EXPECT_EQ(metadata[GXMediaAssetMetadataHTTPHeaders], headers);
    EXPECT_EQ(metadata["custom"], pf::Value(5));
    EXPECT_EQ(metadata.count(), 2u);
    a->setPlaybackMetadataValueForKey({}, "custom");
    EXPECT_FALSE(a->playbackMetadata().containsKey("custom"));
    EXPECT_FALSE(asset(movie())->playbackMetadata().containsKey(GXMediaAssetMetadataHTTPHeaders));
}

TEST_F(GXStreamingMediaAssetTest, RadioStationsTakeTheGenreProxyOthersTheDataServerOne) {
    auto station = asset(pf::Value::dictionary({{kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeRadioStation)}}));
    EXPECT_TRUE(dynamic_cast<GXInternetRadioImageProxy*>(station->imageProxy().get()));
    EXPECT_TRUE(dynamic_cast<GXKRXDataImageProxy*>(asset(movie())->imageProxy().get()));
}

TEST_F(GXStreamingMediaAssetTest, ResolvingSynchronisesBookmarksAndObservesThePlayerOnce) {
    VideoPlayerManager manager{pf::make<ScriptedPlayer>()};
    auto a = asset(movie());
    PostsOf syncs(KRXBookmarkServiceUpdatedNotification, KRXBookmarkService::sharedInstance().get());
    int completions = 0;
    bool onMain = false;
    for (int i = 0; i < 2; ++i) {
        a->resolveMediaURL([&](pf::Ref<pf::Error> error) {
            EXPECT_FALSE(error);
            onMain = pf::Thread::isMainThread();
            ++completions;
        });
    }
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return completions == 2; }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(syncs.count(), 2u);

    ASSERT_TRUE(manager.player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
    ASSERT_TRUE(manager.player->setStateWithError(kGXMediaPlayerStateStopped, nullptr));
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return syncs.count() >= 3; }));
    pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(syncs.count(), 3u);

    // A song keeps no bookmark: nothing to synchronise, the completion still comes.
    auto song = asset(pf::Value::dictionary({{kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeSong)}}));
    bool done = false;
    song->resolveMediaURL([&](pf::Ref<pf::Error>) { done = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return done; }));
    EXPECT_EQ(syncs.count(), 3u);
}

TEST_F(GXStreamingMediaAssetTest, AnItemWithAnIntroClipGetsItsConfigurationBeforePlaying) {
    auto cloud = KRXCloudDataClient::cloudDataClient();
    cloud->setStoreBumperConfig({});
    auto a = asset(movie(pf::Value::dictionary({{kKRXDataPropertyIsPR, true}, {kKRXDataPropertyName, "Up"}})));
    int completions = 0;
    a->resolveMediaURL([&](pf::Ref<pf::Error> error) {
        EXPECT_FALSE(error);
        ++completions;
    });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return completions == 1; }));
    auto config = a->mediaItemRef()->valueForProperty(kKRXDataPropertyBumperConfig).objectValueAs<KRXBumperConfig>();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->attributedWarningText()->string(), GXLocalizedString("BumperTextWithoutTitle"));
    EXPECT_EQ(config->textDwellTime(), 7.0);
    EXPECT_FLOAT_EQ(config->maxTextWidth(), float(KRXNormFromWidth(1075, 2)));
    EXPECT_FALSE(config->videoURL());

    pf::Value store = pf::Value::dictionary({{"videoURL", "http://127.0.0.1:9/clip.m4v"},
                                             {"warningTextFormatString", "Warning: %@"},
                                             {"zeltoIDFormatString", "Account: %@"},
                                             {"textDwellTime", 4.5}});
    pf::Ref<pf::Object> logo = item(pf::Value::dictionary());
    auto made = a->_bumperConfigFromStoreBumperConfigLogoImage(store, logo);
    EXPECT_EQ(made->attributedWarningText()->string(), "Warning: Up");
    EXPECT_FLOAT_EQ(made->maxTextWidth(), float(KRXNormFromWidth(1344, 2)));
    EXPECT_EQ(made->videoURL(), "http://127.0.0.1:9/clip.m4v");
    EXPECT_EQ(made->textDwellTime(), 4.5);
    EXPECT_EQ(made->logoImage().get(), logo.get());
    EXPECT_FALSE(made->attributedZeltoIDText());

    a->mediaItemRef()->setValueWithoutTransactionForProperty("ann@example.com", kKRXDataPropertyBumperZeltoID);
    a->mediaItemRef()->setValueWithoutTransactionForProperty({}, kKRXDataPropertyName);
    made = a->_bumperConfigFromStoreBumperConfigLogoImage(store, nullptr);
    EXPECT_EQ(made->attributedWarningText()->string(), GXLocalizedString("BumperTextWithoutTitle"));
    EXPECT_FLOAT_EQ(made->maxTextWidth(), float(KRXNormFromWidth(1075, 2)));
    ASSERT_TRUE(made->attributedZeltoIDText());
    EXPECT_EQ(made->attributedZeltoIDText()->string(), "Account: ann@example.com");
    // The account name stands out from the rest of its line.
    EXPECT_NE(made->attributedZeltoIDText()->attributesAtIndex(0), made->attributedZeltoIDText()->attributesAtIndex(10));
}

TEST_F(GXStreamingMediaAssetTest, TheRegisteredClassMakesEveryAsset) {
    struct Special final : GXStreamingMediaAsset {
        using GXStreamingMediaAsset::GXStreamingMediaAsset;
    };
    GXStreamingMediaAsset::setImplementationClass(GXStreamingMediaAsset::implementationClass<Special>());
    EXPECT_TRUE(dynamic_cast<Special*>(asset(movie()).get()));
    GXStreamingMediaAsset::setImplementationClass(nullptr);
    EXPECT_FALSE(dynamic_cast<Special*>(asset(movie()).get()));
    EXPECT_FALSE(GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(nullptr));
}
