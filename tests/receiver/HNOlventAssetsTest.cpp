#include "media/images/GXImageManager.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/model/GXXMLMediaAsset.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/HNLumoraMetadataRetrieval.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/graphics/Image.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXAcquisitionProperties.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "receiver/HNOlventAsset.h"
#include "receiver/KRXOlventDataClient.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/receiver/OlventAgentFixture.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <filesystem>
#include <fstream>

using namespace olventagenttest;

namespace {

const pf::Bytes kToken = {'c', 'o', 'o', 'k', 'i', 'e'};

pf::Value storeParameters(const char* kind, const char* itemType) {
    return pf::Value::dictionary({{"uuid", "item-1"},
                                  {"buyParams", "a=1"},
                                  {"storeSessionToken", pf::Value(kToken)},
                                  {"itemID", 4242},
                                  {"itemType", itemType},
                                  {"purchasedMediaKind", kind}});
}

pf::Bytes pngBytes() {
    const uint32_t pixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    return *pf::Image::imageWithPixels(2, 2, pixels)->pngData();
}


// A player of songs that reads what its item carries.
class EmbeddedMetadataPlayer final : public RecordingPlayer, public HNLumoraMetadataRetrieval {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::song()}; }
    std::optional<std::string> lumoraMetadataTitle() const override { return embeddedTitle; }
    std::optional<std::string> lumoraMetadataArtist() const override { return embeddedArtist; }
    pf::IRef<GXImageProxy> lumoraMetadataCoverArtImageProxy() const override { return nullptr; }
    std::optional<std::string> embeddedTitle, embeddedArtist;
};

}  // namespace

using HNOlventAssets = OlventAgentTest;

TEST_F(HNOlventAssets, URLItemsNeedAWebLocation) {
    for (const pf::Value& location : {pf::Value(), pf::Value(7), pf::Value("file:///x"), pf::Value("clip.mp4")}) {
        pf::Ref<pf::Error> error;
        auto asset = agent->_assetForParametersError(pf::Value::dictionary({{"Content-Location", location}}), &error);
        EXPECT_FALSE(asset) << location.description();
        ASSERT_TRUE(error) << location.description();
        EXPECT_EQ(error->code(), -6705);
    }

    pf::Ref<pf::Error> error;
    auto video = agent->_assetForParametersError(
        pf::Value::dictionary({{"uuid", "v1"}, {"Content-Location", "http://127.0.0.1/clip.mp4"}, {"allowP2P", 1}}),
        &error);
    ASSERT_TRUE(video) << (error ? error->description() : "");
    EXPECT_TRUE(pf::dynamicCast<HNOlventAsset>(video.object()));
    EXPECT_EQ(video->mediaType(), GXMediaType::movie());
    EXPECT_TRUE(video->hasVideoContent());
    EXPECT_EQ(video->assetID().value_or(""), "v1");
    EXPECT_TRUE(video->playbackMetadata()[GXMediaAssetMetadataIsOlvent].boolValue());
    EXPECT_EQ(video->playbackMetadata()[GXMediaAssetMetadataAllowP2P].intValue(), 1);

    auto audio = agent->_assetForParametersError(
        pf::Value::dictionary({{"Content-Location", "HTTPS://127.0.0.1/a.m4a"}, {"audioOnly", true}}), &error);
    ASSERT_TRUE(audio);
    EXPECT_FALSE(pf::dynamicCast<HNOlventAsset>(audio.object()));
    EXPECT_EQ(audio->mediaType(), GXMediaType::song());
    EXPECT_FALSE(audio->hasVideoContent());
    EXPECT_FALSE(audio->assetID().value_or("").empty()) << "an item without an ID gets one";

    error = nullptr;
    auto badKind = agent->_assetForParametersError(
        pf::Value::dictionary({{"Content-Location", "http://h/x"}, {"purchasedMediaKind", 3}}), &error);
    EXPECT_FALSE(badKind);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), -6756);
}

TEST_F(HNOlventAssets, AVideoPlayingShowsTheTitleItCarries) {
    auto manager = GXMediaPlayerManager::sharedInstance();
    auto player = pf::make<EmbeddedMetadataPlayer>();
    manager->registerPlayerClass<EmbeddedMetadataPlayer>([player] { return pf::Ref<GXMediaPlayer>(player); });
    auto video = pf::make<HNOlventAsset>();
    video->setObjectForKey("v1", "id");
    video->setObjectForKey("Sender's title", "title");
    video->setObjectForKey("Sender's artist", "artist");
    auto other = pf::make<HNOlventAsset>();
    other->setObjectForKey("v2", "id");
    other->setObjectForKey("Other", "title");

    player->embeddedTitle = "Embedded";
    EXPECT_EQ(video->title().value_or(""), "Sender's title") << "no player plays it yet";
    ASSERT_EQ(manager->audioPlayer().get(), player.get());
    player->current = video;
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    ASSERT_EQ(manager->activePlayer().get(), player.get());
    EXPECT_EQ(video->title().value_or(""), "Embedded");
    EXPECT_EQ(video->artist().value_or(""), "Sender's artist") << "what the media lacks comes from the sender";
    EXPECT_EQ(other->title().value_or(""), "Other") << "another asset keeps its own";
    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    manager->_resetForTesting();
}

TEST_F(HNOlventAssets, StoreItemsBecomeDataItemsOfTheirKind) {
    struct Case {
        const char* kind;
        const char* itemType;
        bool audioOnly;
        pf::Ref<KRXDataType> type;
        int64_t fennickID;  // -1: none
    };
    const Case cases[] = {
        {"music", "purchased", false, kKRXDataTypeSong, 0},
        {"music", "match", false, kKRXDataTypeSong, 4242},
        {"musicvideo", "purchased", true, kKRXDataTypeSong, 0},
        {"musicvideo", "match", false, kKRXDataTypeMusicVideo, 4242},
        {"tvshow", "purchased", false, kKRXDataTypeTVShow, -1},
        {"movie", "purchased", false, kKRXDataTypeMovie, -1},
    };
    for (const auto& c : cases) {
        pf::Value parameters = storeParameters(c.kind, c.itemType);
        parameters.setObjectForKey(c.audioOnly, "audioOnly");
        pf::Ref<pf::Error> error;
        auto item = HNOlventAgent::_dataItemForParametersError(parameters, false, &error);
        EXPECT_FALSE(error) << c.kind;
        EXPECT_EQ(item->valueForProperty(kKRXDataPropertyMediaType).objectValue(), c.type) << c.kind;
        EXPECT_EQ(item->valueForProperty(kKRXDataPropertyOlventID).stringValue(), "item-1");
        EXPECT_EQ(item->valueForProperty(kKRXDataPropertyFennickID).intValue(-1), c.fennickID)
            << c.kind << " " << c.itemType;
        EXPECT_TRUE(item->valueForProperty(kKRXDataPropertyGlenvar2Media).boolValue());
        EXPECT_EQ(item->dataClient().get(), KRXOlventDataClient::olventDataClient().get());
    }

    pf::Ref<pf::Error> error;
    auto asset = agent->_assetForParametersError(storeParameters("musicvideo", "purchased"), &error);
    EXPECT_FALSE(error);
    EXPECT_TRUE(pf::dynamicCast<GXStreamingMediaAsset>(asset.object()));
    agent->_assetForParametersError(storeParameters("movie", "purchased"), &error);
    ASSERT_TRUE(error) << "purchased video is fetched from the cloud, not made here";
    EXPECT_EQ(error->code(), -6700);

    pf::Value wrong = storeParameters("music", "purchased");
    wrong.setObjectForKey("4242", "itemID");
    error = nullptr;
    HNOlventAgent::_dataItemForParametersError(wrong, false, &error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), -6756);
}

TEST_F(HNOlventAssets, OffersAskForStandardDefinitionUnlessHDIsPreferred) {
    pf::Value parameters = pf::Value::dictionary({{"buyParams", "a=1&pricingParameters=HD&b=2"},
                                                  {"storeSessionToken", pf::Value(kToken)},
                                                  {"dsid", 99},
                                                  {"userAgent", "Phone/1"}});
    auto settings = KRXSettingsFacade::sharedInstance();
    settings->setPlaybackResolution(1);
    ASSERT_FALSE(settings->preferHDVideo());
    pf::Ref<pf::Error> error;
    auto offer = HNOlventAgent::_offerForParametersError(parameters, &error);
    EXPECT_FALSE(error);
    EXPECT_EQ(offer->buyParams(), "a=1&pricingParameters=STDRDL&b=2");
    EXPECT_EQ(offer->urlbagKey(), kAcquireURLBagKey);
    EXPECT_EQ(offer->strongToken(), "Y29va2ll");
    EXPECT_EQ(offer->dsid(), "99");

    settings->setPlaybackResolution(2);
    ASSERT_TRUE(settings->preferHDVideo());
    EXPECT_EQ(HNOlventAgent::_offerForParametersError(parameters, &error)->buyParams(), "a=1&pricingParameters=HD&b=2");

    EXPECT_FALSE(HNOlventAgent::_offerForParametersError({}, &error));
    parameters.removeObjectForKey("dsid");
    HNOlventAgent::_offerForParametersError(parameters, &error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), -6705);
}

TEST_F(HNOlventAssets, TheDataClientIsConnectedAndAnswersAlmostEveryProperty) {
    auto client = KRXOlventDataClient::olventDataClient();
    EXPECT_EQ(client->name(), "Olvent");
    EXPECT_EQ(client->clientType(), 128u);
    EXPECT_TRUE(olventtest::runUntil([&] { return client->status() == 2; }));
    EXPECT_TRUE(client->supportsProperty(kKRXDataPropertyName));
    EXPECT_TRUE(client->supportsProperty("anything"));
    EXPECT_FALSE(client->supportsProperty(kKRXDataPropertyIsMediaAvailable));
    EXPECT_EQ(KRXOlventDataClient::olventDataClient().get(), client.get());
}

class HNOlventMetadata : public OlventAgentTest {
protected:
    void SetUp() override {
        OlventAgentTest::SetUp();
        std::string bundle = root.path() + "/Vimmera.app";
        std::filesystem::create_directories(bundle + "/en.lproj");
        std::ofstream(bundle + "/en.lproj/Localizable.strings") << "\"MusicTrackIndexOfCount\" = \"%d of %d\";\n";
        pf::Bundle::setMainBundlePath(bundle);
        ASSERT_TRUE(pf::setSystemLanguage("en"));
        GXLocalizedStringManager::sharedInstance()->setStringFileCache(pf::Value());
    }
    void TearDown() override {
        agent->setSessionPlaybackMetaData({});
        agent->setSessionXmlPlaybackMetaData({});
        pf::Bundle::setMainBundlePath("");
        OlventAgentTest::TearDown();
    }
    // What a URL session starts with.
    pf::Ref<GXXMLMediaAsset> startSession() {
        agent->setSessionPlaybackMetaData(pf::Value::dictionary());
        agent->setSessionXmlPlaybackMetaData(pf::Value::dictionary());
        auto player = usePlayer();
        auto asset = pf::make<GXXMLMediaAsset>();
        player->current = asset;
        return asset;
    }
};

TEST_F(HNOlventMetadata, BeforeAURLSessionNothingIsKept) {
    EXPECT_EQ(set("metaData", pf::Value::dictionary({{"title", "Song"}})), 0);
    EXPECT_TRUE(agent->sessionPlaybackMetaData().isNull());
    EXPECT_EQ(set("metaData", "Song"), -6756);
}

TEST_F(HNOlventMetadata, TrackNumbersMakeTheDescription) {
    auto asset = startSession();
    EXPECT_EQ(set("metaData", pf::Value::dictionary({{"title", "Song"}, {"trackNumber", 3}, {"totalTracks", 12}})), 0);
    EXPECT_EQ(agent->sessionPlaybackMetaData()[kKRXDataPropertyDescription].stringValue(), "3 of 12");
    EXPECT_EQ(asset->mediaSummary().value_or(""), "3 of 12");
    EXPECT_EQ(asset->title().value_or(""), "Song");

    startSession();
    EXPECT_EQ(set("metaData", pf::Value::dictionary({{"trackNumber", 3}, {"totalTracks", 0}})), 0);
    EXPECT_TRUE(agent->sessionPlaybackMetaData()[kKRXDataPropertyDescription].isNull());
}

TEST_F(HNOlventMetadata, ArtworkIsCachedUnderItsNumberAndCanBeCleared) {
    auto asset = startSession();
    std::vector<bool> trackChanges;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXMediaPlayerPeriodicMetadataChanged, nullptr, nullptr, [&](pf::Notification* n) {
            trackChanges.push_back(n->userInfo()[GXMediaPlayerShouldTriggerTrackChangeKey].boolValue());
        });

    EXPECT_EQ(agent->olventUISetPropertyQualifierValue(
                  "metaData", {}, pf::Value::dictionary({{"uniqueID", 77}, {"artworkData", pf::Value(pngBytes())}})),
              0);
    EXPECT_EQ(asset->coverArtID().value_or(""), "77-olvent");
    EXPECT_TRUE(olventtest::runUntil([] { return GXImageManager::generalPurposeManager()->isImageAvailable("77-olvent"); }));

    EXPECT_EQ(set("metaData", pf::Value::dictionary({{"uniqueID", 77}})), 0);
    EXPECT_EQ(agent->sessionPlaybackMetaData()[kKRXDataPropertyArtworkIdentifier].stringValue(), "77-olvent")
        << "a second announcement without data keeps the name";

    EXPECT_EQ(set("metaData", pf::Value::dictionary({{"uniqueID", "77"}})), -6756);
    EXPECT_EQ(agent->olventUISetPropertyQualifierValue(
                  "metaData", {}, pf::Value::dictionary({{"artworkData", pf::Value(pf::Bytes{1, 2, 3})}})),
              -6732);

    EXPECT_EQ(set("metaData", pf::Value::dictionary({{"artworkMIMEType", "image/none"}})), 0);
    EXPECT_FALSE(asset->coverArtID().has_value() && *asset->coverArtID() == "77-olvent");
    EXPECT_FALSE(agent->sessionPlaybackMetaData().dictionaryValue().count(kKRXDataPropertyArtworkIdentifier))
        << "a removal is applied once";
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    ASSERT_EQ(trackChanges.size(), 3u);
    EXPECT_TRUE(trackChanges[0]);
    EXPECT_TRUE(trackChanges[1]);
    EXPECT_FALSE(trackChanges[2]);
}

TEST_F(HNOlventMetadata, PendingMetadataReachesTheNextItem) {
    startSession();
    EXPECT_EQ(set("metaData", pf::Value::dictionary({{"artist", "Band"}, {"album", "Record"}})), 0);
    auto player = pf::dynamicCast<RecordingPlayer>(pf::Ref<pf::Object>(agent->videoPlayer()));
    auto next = pf::make<GXXMLMediaAsset>();
    player->current = next;
    agent->_updateVideoPlayerMetadata();
    EXPECT_EQ(next->artist().value_or(""), "Band");
    EXPECT_EQ(next->primaryCollectionTitle().value_or(""), "Record");
}
