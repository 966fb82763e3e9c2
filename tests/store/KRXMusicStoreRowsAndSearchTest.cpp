// The store's small pieces the podcast screens stand on: page colours, rows and metadata of store
// items, an item's offers, and the podcast search against the stand-in store.
#include "merchants/GXMerchant.h"
#include "platform/base/Date.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFColor.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "store/catalog/KRXMusicStoreCatalogItemProviderFactory.h"
#include "store/catalog/KRXMusicStoreControlFactory.h"
#include "store/catalog/KRXMusicStorePodcastShowMetadataProvider.h"
#include "store/catalog/KRXMusicStoreSearchAgent.h"
#include "store/catalog/KRXMusicStoreUberConfig.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/lists/GXMenuItem.h"

namespace {

TEST(KRXMusicStoreUberConfigTest, OnlyAHashAndSixHexDigitsGiveATitleColour) {
    struct Case {
        pf::Value item;
        bool colored;
        double red, green, blue;
    };
    auto withColor = [](pf::Value color) {
        return pf::Value::dictionary({{"uber", pf::Value::dictionary({{"title-color", std::move(color)}})}});
    };
    const Case cases[] = {
        {withColor("#FF8000"), true, 1, 0x80 / 255.0, 0},
        {withColor("#00ff7f"), true, 0, 1, 0x7f / 255.0},
        {withColor("FF8000"), false, 0, 0, 0},
        {withColor("#FF800"), false, 0, 0, 0},
        {withColor("#FF8000FF"), false, 0, 0, 0},
        {withColor("#GG8000"), false, 0, 0, 0},
        {withColor(12), false, 0, 0, 0},
        {pf::Value::dictionary({{"uber", "not a dictionary"}}), false, 0, 0, 0},
        {pf::Value::dictionary(), false, 0, 0, 0},
        {pf::Value("not an item"), false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.description());
        pf::Ref<PFColor> color = KRXMusicStoreUberConfig::configWithItemDict(c.item)->titleColor();
        ASSERT_EQ(color != nullptr, c.colored);
        if (!color) continue;
        EXPECT_NEAR(color->red(), c.red, 1e-6);
        EXPECT_NEAR(color->green(), c.green, 1e-6);
        EXPECT_NEAR(color->blue(), c.blue, 1e-6);
    }
}

class KRXMusicStoreRowsTest : public vtest::UIHarnessTest {};

TEST_F(KRXMusicStoreRowsTest, AStoreItemsRowAndMetadataShowWhatItHas) {
    ui();
    const pf::Date released = *pf::Date::fromISO8601("2013-05-02T07:00:00Z");
    const pf::Value episode = pf::Value::dictionary({{"type", "podcast-episode"},
                                                     {"title", "Morning, part 1"},
                                                     {"description", "The first one"},
                                                     {"release-date", "2013-05-02T07:00:00Z"},
                                                     {"duration", 1830}});
    auto row = pf::dynamicCast<GXMenuItem>(KRXMusicStoreControlFactory::standardFactory()->controlForData(episode, nullptr, nullptr));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(), "Morning, part 1");
    EXPECT_EQ(row->detailedText(), stringForGeneralDisplay(released));
    EXPECT_EQ(row->extraDetailedText(), timeStringForSeconds(1830));
    EXPECT_EQ(row->object(), episode);
    EXPECT_EQ(row->selectionHandler().get(), static_cast<GXSelectionHandler*>(KRXMusicStoreCatalogAgent::catalogHandler().get()));

    auto bare = pf::dynamicCast<GXMenuItem>(KRXMusicStoreControlFactory::standardFactory()->controlForData(
        pf::Value::dictionary({{"title", "No date"}, {"release-date", "someday"}}), nullptr, nullptr));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->detailedText(), "");
    EXPECT_EQ(bare->extraDetailedText(), "");
    EXPECT_FALSE(KRXMusicStoreControlFactory::standardFactory()->controlForData(pf::Value(3), nullptr, nullptr));

    auto provider = KRXMusicStorePodcastShowMetadataProvider::providerWithCatalogItem(episode);
    ASSERT_TRUE(provider);
    auto block = pf::make<GXMetadataControl>();
    provider->populateMetadataForControl(block.get());
    EXPECT_EQ(block->titleLayer()->text(), "Morning, part 1");
    EXPECT_EQ(block->summaryLayer()->text(), "The first one");
    EXPECT_FALSE(KRXMusicStorePodcastShowMetadataProvider::providerWithCatalogItem(pf::Value("x")));
}

TEST(KRXMusicStoreCatalogItemProviderFactoryTest, TheOffersProviderListsTheItemsOfferDictionaries) {
    struct Case {
        const char* what;
        pf::Value offers;
        int32_t count;
    };
    const Case cases[] = {
        {"none", pf::Value(), 0},
        {"not a list", pf::Value("offers"), 0},
        {"two and a stray", pf::Value::array({pf::Value::dictionary({{"price", 1}}), 7, pf::Value::dictionary({{"price", 2}})}), 2},
    };
    for (const Case& c : cases) {
        pf::Value item = pf::Value::dictionary({{"title", "Season"}});
        if (!c.offers.isNull()) item.setObjectForKey(c.offers, "offers");
        auto factory = KRXMusicStoreCatalogItemProviderFactory::providerFactoryWithCatalogItem(item);
        ASSERT_TRUE(factory) << c.what;
        pf::IRef<GXProvider> offers = factory->storeOffersProvider();
        ASSERT_TRUE(offers) << c.what;
        EXPECT_EQ(offers->dataCount(), c.count) << c.what;
        if (c.count == 2) {
            EXPECT_EQ(offers->dataAtIndex(1)["price"].intValue(), 2);
        }
        EXPECT_TRUE(factory->metadataProvider()) << c.what;
    }
    EXPECT_FALSE(KRXMusicStoreCatalogItemProviderFactory::providerFactoryWithCatalogItem(pf::Value(1)));
}

// The podcast search against the stand-in store's "/search", which answers the podcasts whose
// title holds the term.
class KRXMusicStoreSearchAgentTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        store.setScript(pf::Value::dictionary(
            {{"podcasts", pf::Value::dictionary({{"1001", pf::Value::dictionary({{"title", "Morning"}, {"feed", "f1"}})},
                                                 {"1002", pf::Value::dictionary({{"title", "Evening & Night"}, {"feed", "f2"}})}})}}));
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
        QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("alice", 1001));
    }
    // Searches and waits for the one completion; answers the titles found.
    std::vector<std::string> search(KRXMusicStoreSearchAgent& agent, const std::string& term) {
        int completions = 0;
        auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            KRXSearchAgentSearchCompleteNotification, &agent, nullptr, [&](pf::Notification*) { ++completions; });
        agent.searchIgnoringCache(term, true);
        EXPECT_TRUE(spinMainUntil([&] { return completions > 0; }));
        for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
        pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        EXPECT_EQ(completions, 1);
        std::vector<std::string> titles;
        for (const auto& item : agent.results()) titles.push_back(item["title"].stringValue());
        return titles;
    }
};

TEST_F(KRXMusicStoreSearchAgentTest, TheTermIsEncodedAndTheStoreAnswersItsItems) {
    struct Case {
        const char* term;
        const char* query;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"morn", "term=morn", {"Morning"}},
        {"ING", "term=ING", {"Morning", "Evening & Night"}},
        {"& n", "term=%26%20n", {"Evening & Night"}},
        {"nothing", "term=nothing", {}},
    };
    auto agent = pf::make<KRXMusicStoreSearchAgent>(store.url("/search"), GXMerchant::lmrs());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        const size_t before = store.requestsTo("/search").size();
        EXPECT_EQ(search(*agent, c.term), c.titles);
        auto requests = store.requestsTo("/search");
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().path, std::string("/search?") + c.query);
        EXPECT_NE(requests.back().header("X-Dsid"), "");
    }
    // A base address with a query of its own keeps it.
    auto filtered = pf::make<KRXMusicStoreSearchAgent>(store.url("/search?media=podcast"), GXMerchant::lmrs());
    EXPECT_EQ(search(*filtered, "morn"), std::vector<std::string>{"Morning"});
    EXPECT_EQ(store.requestsTo("/search").back().path, "/search?media=podcast&term=morn");
}

TEST_F(KRXMusicStoreSearchAgentTest, OtherHostsGetNoStoreIdentityAndFailuresFindNothing) {
    const std::string plain = store.plainURL("/search");
    auto agent = pf::make<KRXMusicStoreSearchAgent>(plain, GXMerchant::lmrs());
    EXPECT_EQ(search(*agent, "morn"), std::vector<std::string>{"Morning"});
    for (const char* field : {"X-Dsid", "X-Apple-Store-Front", "Cookie"})
        EXPECT_EQ(store.requestsTo("/search").back().header(field), "") << field;

    auto missing = pf::make<KRXMusicStoreSearchAgent>(store.url("/no-such-search"), GXMerchant::lmrs());
    EXPECT_TRUE(search(*missing, "morn").empty());
    auto unreadable = pf::make<KRXMusicStoreSearchAgent>("not a url", GXMerchant::lmrs());
    EXPECT_TRUE(search(*unreadable, "morn").empty());
}

}  // namespace
