#include "platform/advertising/AdmoraStandIn.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "radio/service/KRXRadioAdItem.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioHistoryItem.h"
#include "radio/service/KRXRadioItem.h"
#include "radio/service/KRXRadioStation.h"
#include "radio/service/KRXStoreGenreRadioStation.h"
#include "radio/service/KRXStoreRadioStation.h"
#include "tests/radio/RadioTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/TestRoot.h"
#include "ui/core/window/GXScreen.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

using V = pf::Value;

// Hashes the object and not its pointer, so that two records of one station can meet in a set. It
// has to agree with ObjectEqual: equal objects with different hashes would both be kept.
struct ObjectHash {
    size_t operator()(const pf::Ref<pf::Object>& object) const { return object->hash(); }
};
// Compares by isEqual instead of by address. Both references are dereferenced without a check, so
// a null must not be put in the set.
struct ObjectEqual {
    bool operator()(const pf::Ref<pf::Object>& a, const pf::Ref<pf::Object>& b) const { return a->isEqual(*b); }
};
using ObjectSet = std::unordered_set<pf::Ref<pf::Object>, ObjectHash, ObjectEqual>;

class KRXRadioRecords : public testing::Test {
protected:
    // The test body's locals are gone by now, while the members are still alive until this body
    // ends. The client is therefore still there to be checked, and a record that outlived its test
    // would show up as still holding it.
    ~KRXRadioRecords() override { radiotest::expectClientFreed(client); }
    pf::Ref<KRXRadioItem> item(V fields, bool preview = false) {
        return pf::make<KRXRadioItem>(client, RadioTrack::trackWithDictionary(fields), preview);
    }

    // Declared before the client, so it is built first and destroyed last, and the client lives
    // entirely within the test root.
    vtest::TestRoot root;
    pf::Ref<KRXRadioDataClient> client = pf::make<KRXRadioDataClient>();
};

TEST_F(KRXRadioRecords, ATrackPlaysItsBestAssetOrItsStream) {
    // The first case lists the LWHQ asset second, so taking the first asset would fail it, and its
    // download key has to come from the same asset as the URL. In the third case the first asset
    // is chosen but has no URL, which gives null and not an error. V() stands for no answer.
    struct {
        const char* name;
        V fields;
        V playbackURL;
        V downloadKey;
    } cases[] = {
        {"high quality first",
         V::dictionary({{"assets", V::array({V::dictionary({{"flavor", "LQ"}, {"URL", "https://a.test/u1"}}),
                                             V::dictionary({{"flavor", "LWHQ"}, {"URL", "https://a.test/u2"},
                                                            {"downloadKey", "k"}})})}}),
         "https://a.test/u2", "k"},
        {"else the first",
         V::dictionary({{"assets", V::array({V::dictionary({{"flavor", "LQ"}, {"URL", "https://a.test/u1"}})})}}),
         "https://a.test/u1", V()},
        {"first without URL", V::dictionary({{"assets", V::array({V::dictionary({{"flavor", "LQ"}})})}}), V(), V()},
        {"stream", V::dictionary({{"kind", "stream"}, {"contentURL", "https://a.test/live"}}), "https://a.test/live", V()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto track = item(c.fields);
        EXPECT_EQ(track->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL), c.playbackURL);
        EXPECT_EQ(track->valueForProperty(kKRXDataPropertyDownloadKey), c.downloadKey);
        // The expectation hangs on the case's name: renaming "stream" would turn it to false for
        // that case too.
        EXPECT_EQ(track->valueForProperty(kKRXDataPropertyIsStreaming).boolValue(), std::string(c.name) == "stream");
    }
}

TEST_F(KRXRadioRecords, APreviewPlaysItsClipAndShowsNoPopup) {
    V fields = V::dictionary({{"storeID", 7}, {"title", "T"}, {"previewURL", "https://a.test/p"}, {"startTime", 1.5}});
    // Both items get the same fields, so the preview flag alone accounts for the differences. The
    // plain track has a previewURL as well, yet it answers no playback URL.
    auto preview = item(fields, true);
    auto plain = item(fields);
    EXPECT_EQ(preview->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL), V("https://a.test/p"));
    EXPECT_EQ(preview->valueForProperty(kKRXDataPropertyShouldShowTrackPopup), V(false));
    EXPECT_TRUE(plain->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL).isNull());
    EXPECT_TRUE(plain->valueForProperty(kKRXDataPropertyShouldShowTrackPopup).isNull());
    // The start time is answered multiplied by a thousand: 1.5 in the track becomes 1500 here.
    EXPECT_EQ(plain->valueForProperty(kKRXDataPropertyStartTime).doubleValue(), 1500);
    EXPECT_EQ(plain->valueForProperty(kKRXDataPropertyID).intValue(), 7);
    EXPECT_EQ(plain->description().find("Name [T] ID [7]") != std::string::npos, true);
}

TEST_F(KRXRadioRecords, ARedownloadOfferWinsOverABuyOffer) {
    V buy = V::dictionary({{"offerType", "buy"}, {"buyParameters", "b=1"}, {"formattedPrice", "$1"}, {"price", 1}});
    V redownload = V::dictionary({{"offerType", "redownload"}, {"buyParameters", "r=1"}, {"formattedPrice", "Free"}, {"price", 0}});
    // The buy offer stands first in the array, so the redownload offer can't have won by its
    // position. The parameters and the price below must come from that same offer, or the item
    // would ask for one deal and show the price of another.
    auto both = item(V::dictionary({{"storeID", 3}, {"offers", V::array({buy, redownload})}}));
    EXPECT_EQ(both->valueForProperty(kKRXDataPropertyOfferType), V(kKRXDataPropertyOfferTypeRedownload));
    EXPECT_EQ(both->valueForProperty(kKRXDataPropertyBuyParameters), V("r=1"));
    EXPECT_EQ(both->valueForProperty(kKRXDataPropertyFormattedPrice), V("Free"));
    // An item that can be downloaded again gets no acquisition monitor; the item below, with a buy
    // offer alone, does get one.
    EXPECT_FALSE(both->acquisitionMonitor());

    auto buyable = item(V::dictionary({{"storeID", 3}, {"offers", V::array({buy})}}));
    EXPECT_EQ(buyable->valueForProperty(kKRXDataPropertyOfferType), V(kKRXDataPropertyOfferTypeBuy));
    ASSERT_TRUE(buyable->acquisitionMonitor());
    // Offers looked up after the purchase replace the track's own.
    buyable->setLookupOffers(V::array({redownload}));
    EXPECT_EQ(buyable->valueForProperty(kKRXDataPropertyOfferType), V(kKRXDataPropertyOfferTypeRedownload));
}

TEST_F(KRXRadioRecords, StationsAnswerNothingForAZeroID) {
    auto station = pf::make<KRXRadioStation>(
        client, pf::make<RadioStation>(V::dictionary({{"stationID", 0}, {"stationHash", "h"}, {"name", "N"},
                                                      {"songMixType", 3}, {"editableFields", V::array({"name"})}})));
    // Zero counts as having no ID, so the answer is null and not the number 0. The other fields of
    // the same station still answer.
    EXPECT_TRUE(station->valueForProperty(kKRXDataPropertyID).isNull());
    EXPECT_EQ(station->valueForProperty(KRXDataPropertyRadioSeedName), V("N"));
    EXPECT_EQ(station->valueForProperty(kKRXDataPropertyStationMixType), V(kKRXDataPropertyStationMixTypeDeepCuts));
    EXPECT_EQ(station->valueForProperty(kKRXDataPropertyNameEditable), V(true));
    // The list of editable fields is there but names only "name", so this is a definite false.
    // Streaming, just below, is null instead.
    EXPECT_EQ(station->valueForProperty(kKRXDataPropertyMixTypeEditEnabled), V(false));
    EXPECT_TRUE(station->valueForProperty(kKRXDataPropertyIsStreaming).isNull());

    // The history item's own dictionary has no station in it, so the station's ID and hash are
    // answered from this category. A zero ID turns to null here as well.
    auto category = pf::make<RadioHistoryCategory>(V::dictionary({{"stationID", 0}, {"stationHash", "h"}}));
    auto entry = pf::make<KRXRadioHistoryItem>(
        client, pf::make<RadioHistoryItem>(V::dictionary({{"type", 1}, {"track", V::dictionary({{"title", "a"}})}})),
        category);
    EXPECT_TRUE(entry->valueForProperty(kKRXDataPropertyStationID).isNull());
    EXPECT_EQ(entry->valueForProperty(kKRXDataPropertyStationHash), V("h"));
    // A track entry answers its track's properties once loaded, at once.
    EXPECT_TRUE(entry->valueForProperty(kKRXDataPropertyName).isNull());
    bool loaded = false;
    entry->loadWithCompletionHandler([&](bool ok) { loaded = ok; });
    // Checked straight after the call with no main loop in between, so a track entry has to call
    // its handler before loadWithCompletionHandler returns.
    EXPECT_TRUE(loaded);
    EXPECT_EQ(entry->valueForProperty(kKRXDataPropertyName), V("a"));
}

TEST_F(KRXRadioRecords, AStoreStationReadsItsDictionary) {
    auto station = pf::make<KRXStoreRadioStation>(
        client, V::dictionary({{"name", "N"}, {"station-hash", "s"}, {"ad-data", V::dictionary({{"k", "v"}})},
                               {"artwork", V::array({V::dictionary({{"width", 600}, {"height", 600}, {"URL", "https://a.test/a"}})})}}),
        V::dictionary({{"name", V::array({V::dictionary({{"location", 1}, {"length", 2}})})}, {"other", V::array()}}));
    V adData = station->valueForProperty(kKRXDataPropertyRadioAdData);
    ASSERT_TRUE(adData.isData());
    // The ad data is answered as the bytes of a binary property list, not as a dictionary. Such a
    // list begins with these eight characters; the next check parses the bytes back to compare the
    // content.
    EXPECT_EQ(std::string(adData.dataValue().begin(), adData.dataValue().begin() + 8), "bplist00");
    EXPECT_EQ(pf::propertyListWithData(adData.dataValue()), V::dictionary({{"k", "v"}}));
    EXPECT_EQ(station->valueForProperty(kKRXDataPropertyArtworkURL), V("https://a.test/a"));
    // Without rules, likes and skips are unknown rather than off.
    EXPECT_TRUE(station->valueForProperty(kKRXDataPropertyLikesEnabled).isNull());
    EXPECT_TRUE(station->valueForProperty(kKRXDataPropertySkipEnabled).isNull());
    EXPECT_TRUE(station->valueForProperty(kKRXDataPropertySkipFrequency).isNull());
    V map = station->valueForProperty(kKRXDataPropertyItemPropertiesHighlightRanges);
    // The ranges were given for "name" and "other". The first comes back under the property key
    // for the name with its range unchanged; "other", whose array is empty, isn't in the result.
    EXPECT_EQ(map.allKeys(), std::vector<std::string>{kKRXDataPropertyName});
    EXPECT_EQ(map[kKRXDataPropertyName][size_t(0)], V::dictionary({{"location", 1}, {"length", 2}}));

    auto ruled = pf::make<KRXStoreRadioStation>(
        client, V::dictionary({{"rules", V::dictionary({{"like-enabled", false}, {"skip-rules", V::dictionary({{"frequency", 6}})}})}}));
    // With rules present, a like-enabled of false is answered as false and not as null. The
    // frequency is read from the nested skip-rules, and the interval stays null because those
    // rules don't have it.
    EXPECT_EQ(ruled->valueForProperty(kKRXDataPropertyLikesEnabled), V(false));
    EXPECT_EQ(ruled->valueForProperty(kKRXDataPropertySkipFrequency), V(6));
    EXPECT_TRUE(ruled->valueForProperty(kKRXDataPropertySkipInterval).isNull());
}

TEST_F(KRXRadioRecords, StationSetsHoldOneMemberPerStation) {
    auto genre = [&](V node) { return pf::Ref<pf::Object>(pf::make<KRXStoreGenreRadioStation>(client, node)); };
    auto hashOnly = V::dictionary({{"station-dict", V::dictionary({{"station-hash", "g"}})}});
    // Five nodes go in and three stay: the two with id 5 are one station although only one has a
    // name, the two without an id match by their hash "g", and id 6 stands alone.
    ObjectSet genres{genre(V::dictionary({{"id", 5}})), genre(V::dictionary({{"id", 5}, {"name", "B"}})), genre(hashOnly),
                     genre(hashOnly), genre(V::dictionary({{"id", 6}}))};
    EXPECT_EQ(genres.size(), 3u);
    // Nodes with neither are never equal.
    EXPECT_FALSE(genre(V::dictionary())->isEqual(*genre(V::dictionary())));

    // Store stations have no numeric ID here, so the hash has to tell them apart: a, a and b leave
    // two.
    auto store = [&](V hash) { return pf::Ref<pf::Object>(pf::make<KRXStoreRadioStation>(client, V::dictionary({{"station-hash", hash}}))); };
    ObjectSet stores{store("a"), store("a"), store("b")};
    EXPECT_EQ(stores.size(), 2u);

    // These stations carry no hash, so the ID has to decide: 17, 17 and 18 leave two.
    auto mine = [&](int id) {
        return pf::Ref<pf::Object>(pf::make<KRXRadioStation>(client, pf::make<RadioStation>(V::dictionary({{"stationID", id}}))));
    };
    ObjectSet stations{mine(17), mine(17), mine(18)};
    EXPECT_EQ(stations.size(), 2u);
}

TEST_F(KRXRadioRecords, AdsAnswerByTheirType) {
    V videoAssets = V::array({V::dictionary({{"videoFormat", "720p"}, {"videoFileURL", "https://a.test/720"}}),
                              V::dictionary({{"videoFormat", "1080p"}, {"videoFileURL", "https://a.test/1080"}}),
                              V::dictionary({{"videoFormat", "480p"}, {"videoFileURL", "https://a.test/480"}})});
    auto video = pf::make<KRXRadioAdItem>(client, V::dictionary({{"videoAsset", videoAssets}, {"descriptionForLCD", "D"}}),
                                          KRXRadioAdItem::kVideoAd);
    // The 720p asset is listed first and the 1080p one is the largest, so neither taking the first
    // nor taking the largest would pass both heights.
    for (auto [height, expected] : {std::pair{1080, "https://a.test/1080"}, std::pair{720, "https://a.test/720"}}) {
        SCOPED_TRACE(height);
        // An earlier test of this process may have detached the screen.
        GXScreen::setHasMainScreen(true);
        // The width follows from the height at 16 to 9: 1080 gives 1920 and 720 gives 1280.
        GXScreen::setDrawingBounds(pf::Rect{{0, 0}, {height * 16.0 / 9, double(height)}});
        EXPECT_EQ(video->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL), V(expected));
    }
    EXPECT_EQ(video->valueForProperty(kKRXDataPropertyMediaType), V(kKRXDataTypeMusicVideo));
    EXPECT_EQ(video->valueForProperty(kKRXDataPropertyName), V("D"));
    EXPECT_EQ(video->valueForProperty(kKRXDataPropertySkipEnabled), V(false));

    auto unmatched = pf::make<KRXRadioAdItem>(
        client, V::dictionary({{"videoAsset", V::array({V::dictionary({{"videoFormat", "4k"}, {"videoFileURL", "https://a.test/4k"}})})}}),
        KRXRadioAdItem::kVideoAd);
    // The screen is still 720 high from the last pass of the loop. The one asset has another
    // format and isn't used as a fallback, unlike a track, which falls back to its first asset.
    EXPECT_TRUE(unmatched->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL).isNull());

    auto audio = pf::make<KRXRadioAdItem>(client, V::dictionary({{"audioURL", "https://a.test/ad.m4a"}, {"slateImageURL", "https://a.test/s"}}),
                                          KRXRadioAdItem::kAudioAd);
    EXPECT_EQ(audio->valueForProperty(kKRXDataPropertyArtworkURL), V("https://a.test/s"));
    // An audio ad's sound is answered as a preview URL, and its slate image as the artwork.
    EXPECT_EQ(audio->valueForProperty(kKRXDataPropertyPreviewURL), V("https://a.test/ad.m4a"));
    EXPECT_EQ(audio->valueForProperty(kKRXDataPropertyRadioAssetIsAd), V(true));

    // Another type answers only what every ad answers.
    auto other = pf::make<KRXRadioAdItem>(client, V::dictionary({{"audioURL", "https://a.test/ad.m4a"}}), 3);
    // This ad has an audioURL too, so the null shows that the type decides and not the fields that
    // happen to be present.
    EXPECT_TRUE(other->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL).isNull());
    EXPECT_EQ(other->valueForProperty(kKRXDataPropertyIsScrubbable), V(false));
}

TEST_F(KRXRadioRecords, AnAdEntryLoadsItsAdOrReportsTheFailure) {
    auto& ads = pf::AdmoraStandIn::shared();
    ads.reset();
    ads.addAd("u-h1", V::dictionary({{"PXAdIdentifier", "ad-h1"}, {"descriptionForLCD", "Ad"}}));
    auto entry = [&](const char* identifier) {
        // Type 5 makes this an ad entry, found by its external identifier; the track entry tested
        // earlier is type 1 and carries its track inside.
        return pf::make<KRXRadioHistoryItem>(
            client, pf::make<RadioHistoryItem>(V::dictionary({{"type", 5}, {"externalIdentifier", identifier}})),
            pf::make<RadioHistoryCategory>(V::dictionary({{"stationID", 17}})));
    };
    for (auto [identifier, expected] : {std::pair{"u-h1", true}, std::pair{"u-none", false}}) {
        SCOPED_TRACE(identifier);
        auto history = entry(identifier);
        // Stays empty while the request is pending, which keeps a failed load apart from one that
        // hasn't finished.
        std::optional<bool> loaded;
        history->loadWithCompletionHandler([&](bool ok) { loaded = ok; });
        // Unlike a track entry, an ad entry starts a request and returns. The token is nonzero
        // while that request is under way and has to be zero again once the handler has run,
        // whether the ad was found or not.
        EXPECT_NE(history->adRequestToken(), 0u);
        vtest::runMainLoopUntil([&] { return bool(loaded); });
        ASSERT_TRUE(loaded);
        EXPECT_EQ(*loaded, expected);
        EXPECT_EQ(history->adRequestToken(), 0u);
        // A failed load leaves the name null, while the station's ID still answers 17 because it
        // comes from the category and not from the ad.
        EXPECT_EQ(history->valueForProperty(kKRXDataPropertyName), expected ? V("Ad") : V());
        EXPECT_EQ(history->valueForProperty(kKRXDataPropertyStationID), V(17));
    }
}

}  // namespace
