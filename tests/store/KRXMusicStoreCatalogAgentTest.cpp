#include "platform/services/KRXStoreFront.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVURLRequestProperties.h"
#include "store/catalog/KRXEpisodeBlueDotParameters.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "store/catalog/KRXMusicStoreShowInfo.h"
#include "store/catalog/KRXStoreFrontStoreAdditions.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

namespace {

pf::Value item(const char* type) { return pf::Value::dictionary({{"type", type}}); }

TEST(KRXMusicStoreCatalogAgentTest, ItemTypesFollowTheTypeTable) {
    struct Case {
        pf::Value item;
        int64_t type;
    };
    const Case cases[] = {
        {item("movie"), 3},
        {item("tv-episode"), 5},
        {item("link"), 11},
        {item("video-asset"), 24},
        {item("event-media-asset"), 24},
        {item("movie-bundle"), 25},
        {pf::Value::dictionary({{"type", "hologram"}, {"page-type", "grid"}}), 12},
        {item("hologram"), 0},
        {pf::Value::dictionary({{"page-type", "grid"}}), 0},
        {pf::Value::dictionary({{"type", 3}}), 0},
        {pf::Value("movie"), 0},
        {pf::Value(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(KRXMusicStoreCatalogAgent::itemType(c.item), c.type) << c.item.description();
}

TEST(KRXMusicStoreCatalogAgentTest, TextAlignmentsFromTheirNames) {
    EXPECT_EQ(textAlignmentFromString("center"), 2);
    EXPECT_EQ(textAlignmentFromString("right"), 1);
    EXPECT_EQ(textAlignmentFromString("left"), 0);
    EXPECT_EQ(textAlignmentFromString(std::nullopt), 0);
    EXPECT_EQ(textAlignmentFromString("Center"), 0);
}

TEST(KRXMusicStoreCatalogAgentTest, LeafItemsFollowNestedItems) {
    pf::Value a = pf::Value::dictionary({{"id", "A"}});
    pf::Value b = pf::Value::dictionary({{"id", "B"}});
    pf::Value page = pf::Value::dictionary(
        {{"items", pf::Value::array({a, "not a dictionary", pf::Value::dictionary({{"items", pf::Value::array({b})}})})}});
    EXPECT_EQ(KRXMusicStoreCatalogAgent::allLeafItemsForItem(page), pf::Value::array({a, b}));
    EXPECT_EQ(KRXMusicStoreCatalogAgent::allLeafItemsForItem(a), pf::Value::array({a}));
}

TEST(KRXMusicStoreCatalogAgentTest, PagesNeedingALaterVersionNameTheirUpdate) {
    pf::URL redirect = pf::URL::URLWithString("https://stale.example/");
    EXPECT_TRUE(KRXMusicStoreCatalogAgent::storeVersionIsCompatibileForPageDictionaryRedirectURL(pf::Value::dictionary(), &redirect));
    EXPECT_TRUE(redirect.isNull());
    std::string version = QVDevice::softwareVersion();
    EXPECT_TRUE(KRXMusicStoreCatalogAgent::storeVersionIsCompatibileForPageDictionaryRedirectURL(
        pf::Value::dictionary({{"minimum-required-version", version}}), &redirect));
    // "10.0" is later than "9.0" although it sorts earlier as text.
    pf::Value later = pf::Value::dictionary({{"minimum-required-version", "10" + version}});
    later.setObjectForKey("https://update.example/box", "update-url");
    EXPECT_FALSE(KRXMusicStoreCatalogAgent::storeVersionIsCompatibileForPageDictionaryRedirectURL(later, &redirect));
    EXPECT_EQ(redirect.absoluteString(), "https://update.example/box");
    later.removeObjectForKey("update-url");
    EXPECT_FALSE(KRXMusicStoreCatalogAgent::storeVersionIsCompatibileForPageDictionaryRedirectURL(later, &redirect));
    EXPECT_TRUE(redirect.isNull());
}

TEST(KRXMusicStoreCatalogAgentTest, PurchaseChecksNeedAnAccountAndMarkOwnedItems) {
    vtest::TestRoot root;
    pf::Value page = pf::Value::dictionary(
        {{"items", pf::Value::array({pf::Value::dictionary({{"id", "1"}}), pf::Value::dictionary({{"id", 2}})})}});
    EXPECT_TRUE(KRXMusicStoreCatalogAgent::checkForPurchasesRequestsForPageDictionary(page).empty());

    pf::Value response = pf::Value::dictionary({{"purchased-ids", pf::Value::array({2})},
                                                {"offers", pf::Value::dictionary({{"1", pf::Value::array({"hd"})}})}});
    KRXMusicStoreCatalogAgent::augmentPageDictionaryWithPurchasesPurchaseCheckResponseAddAllOffers(page, response, false);
    EXPECT_FALSE(page["items"][0]["is-purchased"].boolValue());
    EXPECT_EQ(page["items"][0]["store-offers"], pf::Value::array({"hd"}));
    EXPECT_TRUE(page["items"][1]["is-purchased"].boolValue());
}

TEST(KRXMusicStoreCatalogAgentTest, TheCatalogHandlerSelectsWithinItsApplicationContext) {
    auto handler = KRXMusicStoreCatalogAgent::catalogHandler();
    EXPECT_EQ(handler, KRXMusicStoreCatalogAgent::catalogHandler());
    EXPECT_FALSE(handler->handleSelectionOfItem(item("movie")));
    pf::Value context = pf::Value::dictionary({{"flow", "buy"}});
    handler->setApplicationContext(context);
    std::vector<pf::Value> seen;
    handler->setSelectionHandler([&](const pf::Value&, const pf::Value& c) { seen.push_back(c); });
    EXPECT_TRUE(handler->handleSelectionOfItem(item("movie")));
    handler->setApplicationContext(pf::Value());
    EXPECT_TRUE(handler->handleSelectionOfItem(item("movie")));
    EXPECT_EQ(seen, (std::vector<pf::Value>{context, pf::Value()}));
    handler->setSelectionHandler(nullptr);
}

TEST(KRXEpisodeBlueDotParametersTest, PodcastEpisodesCarryTheirPodcast) {
    pf::Value episode = pf::Value::dictionary({{"type", "podcast-episode"}, {"id", "e1"}});
    pf::Value podcast = pf::Value::dictionary(
        {{"type", "podcast"}, {"podcast-guid", "P"}, {"items", pf::Value::array({episode, episode})}});
    pf::Value prepared = KRXEpisodeBlueDotParameters::itemDictionaryPreparedForBlueDots(podcast);
    ASSERT_EQ(prepared["items"].count(), 2u);
    for (const auto& child : prepared["items"].arrayValue()) {
        EXPECT_EQ(child[KRXMusicStoreParentCollection]["podcast-guid"].stringValue(), "P");
        auto parameters = KRXEpisodeBlueDotParameters::episodeBlueDotParametersFromItemDictionary(child);
        ASSERT_TRUE(parameters);
        EXPECT_EQ(parameters->podcastGUID(), "P");
    }
    EXPECT_FALSE(podcast["items"][0].containsKey(KRXMusicStoreParentCollection));  // the original is unchanged

    pf::Value movie = pf::Value::dictionary({{"type", "movie"}, {"items", pf::Value::array({episode})}});
    EXPECT_EQ(KRXEpisodeBlueDotParameters::itemDictionaryPreparedForBlueDots(movie), movie);
    EXPECT_FALSE(KRXEpisodeBlueDotParameters::episodeBlueDotParametersFromItemDictionary(movie));
    EXPECT_EQ(KRXBlueDotUtilities::kPodcastRedDotCount, 2147483647);
}

TEST(KRXMusicStoreShowInfoTest, ACommitWithoutChangesCompletesAtOnce) {
    int writes = 0;
    KRXMusicStoreShowInfo::setWriter([&](std::function<void()> written) {
        ++writes;
        written();
    });
    bool completed = false;
    KRXMusicStoreShowInfo::beginBulkUpdate();
    KRXMusicStoreShowInfo::commitBulkUpdate([&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(writes, 0);

    completed = false;
    KRXMusicStoreShowInfo::beginBulkUpdate();
    KRXMusicStoreShowInfo::noteChange();
    KRXMusicStoreShowInfo::commitBulkUpdate([&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(writes, 1);
    KRXMusicStoreShowInfo::setWriter(nullptr);
}

TEST(KRXStoreFrontStoreAdditionsTest, NeutralHeadersCarryNoIdentity) {
    vtest::TestRoot root;
    auto storeFront = KRXStoreFront::sharedInstance();
    storeFront->setLocale(pf::make<KRXStoreFrontLocale>("143441-1,29", "US", "en", "United States"));
    pf::Value neutral = krxHeaders(*storeFront);
    EXPECT_EQ(neutral.allKeys(), (std::vector<std::string>{"Accept-Language", "X-Zelto-Display-Resolution",
                                                           "X-Zelto-Software-Version"}));
    pf::Value common = commonHeaders(*storeFront);
    EXPECT_TRUE(common.containsKey("User-Agent"));
    EXPECT_FALSE(common.containsKey("X-Zelto-Store-Front"));
    EXPECT_EQ(storeHeadersDictionary(*storeFront)["X-Zelto-Store-Front"].stringValue(), "143441-1,29");
    storeFront->resetForTesting();
}

}  // namespace
