#include "media/player/GXPeriodicMetadataRetrieval.h"
#include "platform/foundation/RunLoop.h"
#include "platform/radio/RadioRecords.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/store/QVLookupItem.h"
#include "radio/service/KRXRadioClipItem.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioItem.h"
#include "radio/service/KRXRadioStreamingItem.h"
#include "tests/radio/RadioTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using V = pf::Value;

// A player whose stream carries the given timed metadata; answers at once.
class StreamDouble final : public GXPeriodicMetadataRetrieval {
public:
    void loadPeriodicMetadataOfTypeWithCompletionHandler(GXPeriodicMetadataType type, Completion completion) override {
        auto found = values.find(type);
        completion(found == values.end() ? GXPeriodicMetadataValue() : found->second);
    }
    std::map<GXPeriodicMetadataType, GXPeriodicMetadataValue> values;
};

class KRXRadioStreamItems : public testing::Test {
protected:
    ~KRXRadioStreamItems() override { radiotest::expectClientFreed(client); }
    pf::Ref<KRXRadioStreamingItem> streamItem(V trackFields = V::dictionary()) {
        trackFields.setObjectForKey("stream", "kind");
        trackFields.setObjectForKey("https://a.test/live", "contentURL");
        auto track = pf::dynamicCast<RadioStreamTrack>(RadioTrack::trackWithDictionary(trackFields));
        return pf::make<KRXRadioStreamingItem>(client, station, track);
    }
    void refresh(const pf::Ref<KRXRadioStreamingItem>& item) {
        item->updateValuesWithPeriodicMetadataSource(stream);
        // A new store identifier is looked up; the refresh is over once that has answered.
        bool lookingUp = stream.values.count(GXPeriodicMetadataTypeStoreItemID) != 0;
        vtest::runMainLoopUntil([&] { return !lookingUp || item->platformLookupItem(); });
        for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
    }

    vtest::TestRoot root;
    radiotest::RadioServiceScope service;
    pf::Ref<KRXRadioDataClient> client = pf::make<KRXRadioDataClient>();
    pf::Ref<RadioStation> station = pf::make<RadioStation>(V::dictionary({{"stationID", 30}, {"name", "Live Station"}}));
    StreamDouble stream;
};

TEST_F(KRXRadioStreamItems, TheNameComesFromTheStreamThenTheStoreThenTheTrackThenTheStation) {
    auto bare = streamItem();
    EXPECT_EQ(bare->valueForProperty(kKRXDataPropertyName), V("Live Station"));
    EXPECT_EQ(bare->valueForProperty(kKRXDataPropertyArtistName), V("RadioLumoraRadioTitle"));
    EXPECT_EQ(streamItem(V::dictionary({{"title", "Track"}}))->valueForProperty(kKRXDataPropertyName), V("Track"));

    // The fixture's timed lookup answers "Stream song".
    auto item = streamItem(V::dictionary({{"title", "Track"}}));
    stream.values[GXPeriodicMetadataTypeStoreItemID] = pf::Bytes{'2', '0', '0', '1'};
    refresh(item);
    ASSERT_TRUE(item->platformLookupItem());
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyName), V("Stream song"));
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyID), V(2001));
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyRadioAssetSupportsStationCreation), V(true));

    stream.values[GXPeriodicMetadataTypeTitle] = std::string("Timed title");
    refresh(item);
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyName), V("Timed title"));
    EXPECT_EQ(item->valueForProperty(KRXDataPropertyRadioPurchaseName), V("Stream song"));
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyIsStreaming), V(true));
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL), V("https://a.test/live"));
}

TEST_F(KRXRadioStreamItems, ExplicitComesFromTheStreamWhenItShowsAnything) {
    struct {
        const char* name;
        std::optional<int> flag;
        bool title;
        V rating;
    } cases[] = {
        {"flag 1", 1, false, V(1)},
        {"flag 2", 2, false, V()},
        {"no flag beside a title", std::nullopt, true, V()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stream.values.clear();
        if (c.flag) stream.values[GXPeriodicMetadataTypeExplicit] = V(*c.flag);
        if (c.title) stream.values[GXPeriodicMetadataTypeTitle] = std::string("T");
        auto item = streamItem();
        refresh(item);
        EXPECT_EQ(item->valueForProperty(kKRXDataPropertyContentRating), c.rating);
    }
}

TEST_F(KRXRadioStreamItems, TheStoreRatingIsExplicitFromFiveHundred) {
    // The lookups answer these in turn.
    auto rated = [](int value) {
        return V::dictionary({{"id", 2001}, {"displayName", "S"}, {"contentRating", V::dictionary({{"system", "RIAA"}, {"value", value}})}});
    };
    pf::RadioServiceStandIn::shared().editFixture([&](V& fixture) {
        V metadata = fixture["metadata"];
        metadata.setObjectForKey(V::array({rated(500), rated(499)}), "timed");
        fixture.setObjectForKey(metadata, "metadata");
    });
    for (auto [value, expected] : {std::pair{500, V(1)}, std::pair{499, V()}}) {
        SCOPED_TRACE(value);
        stream.values[GXPeriodicMetadataTypeStoreItemID] = pf::Bytes{'2', '0', '0', '1'};
        auto item = streamItem();
        refresh(item);
        ASSERT_TRUE(item->platformLookupItem());
        EXPECT_EQ(item->valueForProperty(kKRXDataPropertyContentRating), expected);
        EXPECT_EQ(item->valueForProperty(KRXDataPropertyRadioPurchaseContentRating), expected);
    }
}

TEST_F(KRXRadioStreamItems, ANewStoreIdentifierDropsTheOldRecordAtOnce) {
    auto item = streamItem();
    stream.values[GXPeriodicMetadataTypeStoreItemID] = pf::Bytes{'a'};
    refresh(item);
    ASSERT_TRUE(item->platformLookupItem());
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioFetchMetadataRequest", V::dictionary({{"delay", 0.5}}));
    stream.values[GXPeriodicMetadataTypeStoreItemID] = pf::Bytes{'b'};
    item->updateValuesWithPeriodicMetadataSource(stream);
    for (int i = 0; i < 3; ++i) pf::RunLoop::main()->runOnce(0);
    EXPECT_FALSE(item->platformLookupItem());
    EXPECT_TRUE(item->valueForProperty(kKRXDataPropertyOfferType).isNull());
    EXPECT_TRUE(item->metadataRequest());
}

TEST(KRXRadioClipItems, AClipPlaysItselfAndBorrowsOnlyHowTheTrackLooks) {
    vtest::TestRoot root;
    auto client = pf::make<KRXRadioDataClient>();
    auto clip = pf::dynamicCast<RadioAudioClip>(RadioTrack::trackWithDictionary(
        V::dictionary({{"kind", "clip"}, {"assetURL", "https://a.test/intro.m4a"}, {"isSkipable", false}})));
    auto track = RadioTrack::trackWithDictionary(V::dictionary({{"title", "Song"}, {"startTime", 12}, {"storeID", 5}}));
    ASSERT_TRUE(clip);
    auto item = pf::make<KRXRadioClipItem>(client, clip, track);
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyName), V("Song"));
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL), V("https://a.test/intro.m4a"));
    EXPECT_TRUE(item->valueForProperty(kKRXDataPropertyStartTime).isNull());
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertySkipEnabled), V(false));
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyRadioAssetSupportsStationCreation), V(false));
    EXPECT_NE(item->description().find("Type [Audio Clip]"), std::string::npos);
    item->setObjectForKey(true, kKRXDataPropertyRadioAssetIsIntro);
    EXPECT_NE(item->description().find("Name [Song] Type [Intro]"), std::string::npos);
}

}  // namespace
