// The channel search screen on the headless harness, its results served over TLS on 127.0.0.1:
// how the term reaches the search URL, one request per pause in typing, results pages of the
// wrong kind, store redirects, the spoken count of results and search-term rows.

#include "channels/pages/KRXCatalogAgent.h"
#include "channels/pages/KRXFeedSearchElement.h"
#include "channels/screens/KRXFeedSearchViewController.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "tests/channels/screens/ListScreenTestSupport.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/ui/doubles/RecordingSayline.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/lists/GXListView.h"
#include "ui/textentry/GXKeyboardLayoutData.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "platform/foundation/PropertyList.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "ui/widgets/KRXSearchView.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using namespace listtest;

void type(GXTextEntryControl& editor, const std::string& text) {
    for (char c : text) editor._inputActionAppendText(pf::Value::dictionary({{kGXAppendTextParameterKey, std::string(1, c)}}));
}

std::string resultsPage(const std::vector<std::vector<std::string>>& sections, const char* root = "searchResults") {
    std::string xml = std::string("<krx><body><") + root + " id=\"results\"><menu><sections>";
    int n = 0;
    for (const auto& rows : sections) {
        xml += "<menuSection><header><simpleHeader><title>Section " + std::to_string(n++) + "</title></simpleHeader></header><items>";
        for (const std::string& row : rows) {
            if (row.rfind("term:", 0) == 0)
                xml += "<searchTermMenuItem id=\"" + row.substr(5) + "\" searchTerm=\"" + row.substr(5) + "\"><label>" +
                       row.substr(5) + "</label></searchTermMenuItem>";
            else
                xml += "<oneLineMenuItem id=\"" + row + "\"><label>" + row + "</label></oneLineMenuItem>";
        }
        xml += "</items></menuSection>";
    }
    return xml + "</sections></menu></" + root + "></body></krx>";
}

// The store's version check as a test sets it: a page with "redirect" is sent there instead.
struct RedirectingStore final : KRXCatalogAgent {
    pf::Ref<pf::Object> controlForObjectMerchant(const pf::Value&, const pf::Ref<GXMerchant>&) override { return nullptr; }
    void processResponseDocument(const pf::Ref<KRXURLDocument>&) override {}
    void playStoreItem(const pf::Value&) override {}
    void playItem(const pf::Value&) override {}
    bool storeVersionIsCompatibleForPageDictionary(const pf::Value& page, pf::URL* redirect) override {
        if (!page["redirect"].isString()) return true;
        *redirect = pf::URL::URLWithString(page["redirect"].stringValue());
        return false;
    }
    void sendPingForItem(const pf::Value&) override { ++pings; }
    int pings = 0;
};

}  // namespace

class KRXFeedSearchViewControllerTest : public FeedScreenTest {
protected:
    void SetUp() override {
        const std::string bundle = root().path() + "/Applications/Vimmera.app";
        linkChannelSchema(bundle);
        // The spoken counts come from the shipped accessibility strings.
        std::filesystem::create_directory_symlink(std::string(VIMMERA_SOURCE_RESOURCES) + "/strings/en.lproj",
                                                  bundle + "/en.lproj");
        FeedScreenTest::SetUp();
        ui();
        KRXCatalogAgent::setStoreAgent(&store);
    }
    void TearDown() override {
        for (const auto& screen : ui().stack().controllers()) ui().stack().removeController(screen);
        ui().runUntilIdle();
        KRXCatalogAgent::setStoreAgent(nullptr);
        GXSayline::setShared(nullptr);
        FeedScreenTest::TearDown();
        KRXBaseFeedDocumentFactory::resetSchemaForTesting();
    }
    void serve(const std::string& target, std::string body) { pages.serve(target, std::move(body)); }
    void servePlist(const std::string& target, const pf::Value& page) { pages.servePlist(target, page); }
    std::vector<std::string> requested() { return pages.asked(); }
    pf::Ref<KRXFeedSearchViewController> show(bool searchesEmpty = false) {
        std::string xml = "<search id=\"demo.search\"";
        if (searchesEmpty) xml += " searchesEmptyString=\"true\"";
        xml += "><baseURL>" + pages.url("/s?term=") + "</baseURL></search>";
        documents.push_back(KRXXMLDocument::initWithDataError(xml, nullptr));
        auto page = pf::dynamicCast<KRXFeedRootElement>(
            KRXFeedElementFactory::elementWithXMLElementMerchantParent(*documents.back()->rootElement(), merchant, nullptr));
        auto screen = pf::dynamicCast<KRXFeedSearchViewController>(KRXFeedControlFactory::controlForFeedElement(*page));
        EXPECT_TRUE(screen);
        ui().pushController(screen);
        ui().settle();
        return screen;
    }
    // Types the text, lets the pause pass and waits for the answer the screen asked for.
    void search(KRXFeedSearchViewController& screen, const std::string& text) {
        const size_t before = ui().notificationCount(KRXFeedSearchResultsReadyNotification);
        type(*screen.searchView()->editor(), text);
        ui().advance(KRXSearchViewController::kDelayedLoadInterval);
        waitForAnswer(before);
    }
    void waitForAnswer(size_t before) {
        ASSERT_TRUE(vtest::runMainUntil(
            [&] { return ui().notificationCount(KRXFeedSearchResultsReadyNotification) > before; }));
        ui().runUntilIdle();
    }
    static int32_t rows(KRXFeedSearchViewController& screen, int32_t section) {
        return screen.listNumberOfRowsInSection(*screen.searchView()->list(), section).value_or(-1);
    }

    ServedPages pages{root().path()};
    RedirectingStore store;
    std::vector<pf::Ref<KRXXMLDocument>> documents;
};

TEST_F(KRXFeedSearchViewControllerTest, TheTermIsEscapedForURLsWithItsQuerySeparatorsAfterTheBaseURL) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a b&c=d+e/f", "a%20b%26c%3Dd%2Be/f"},
        {"?#;%", "?%23;%25"},
        {"Az09-._~!*'():@$,", "Az09-._~!*'():@$,"},
        {"\"<>[]{}|\\^`", "%22%3C%3E%5B%5D%7B%7D%7C%5C%5E%60"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"", ""},
    };
    for (const auto& [term, escaped] : cases) {
        SCOPED_TRACE(term);
        EXPECT_EQ(KRXFeedSearchResultsLoader::escapedTerm(term), escaped);
    }
    auto screen = show();
    serve("/s?term=a%20b%26c%3Dd%2Be/f", resultsPage({{"one"}}));
    search(*screen, "a b&c=d+e/f");
    EXPECT_EQ(requested(), std::vector<std::string>{"/s?term=a%20b%26c%3Dd%2Be/f"});
    EXPECT_EQ(rows(*screen, 0), 1);
}

TEST_F(KRXFeedSearchViewControllerTest, KeystrokesInOnePauseMakeOneRequest) {
    auto screen = show();
    serve("/s?term=abc", resultsPage({{"one", "two"}, {"three"}}));
    const size_t before = ui().notificationCount(KRXFeedSearchResultsReadyNotification);
    GXTextEntryControl& editor = *screen->searchView()->editor();
    for (const char* key : {"a", "b", "c"}) {
        type(editor, key);
        ui().advance(0.05);
    }
    ui().advance(KRXSearchViewController::kDelayedLoadInterval);
    waitForAnswer(before);
    EXPECT_EQ(requested(), std::vector<std::string>{"/s?term=abc"});
    EXPECT_EQ(screen->numberOfSectionsInList(*screen->searchView()->list()), 2);
    EXPECT_EQ(rows(*screen, 0), 2);
    EXPECT_EQ(rows(*screen, 1), 1);
}

TEST_F(KRXFeedSearchViewControllerTest, AResultsPageOfAnotherKindShowsNothingAndSaysWhy) {
    auto screen = show();
    serve("/s?term=x", resultsPage({{"one"}}));
    search(*screen, "x");
    ASSERT_EQ(rows(*screen, 0), 1);
    serve("/s?term=xy", "<krx><body><scroller id=\"m\"><items/></scroller></body></krx>");
    ui().clearRecords();
    search(*screen, "y");
    EXPECT_EQ(screen->numberOfSectionsInList(*screen->searchView()->list()), 0);
    const std::vector<std::string> lines = feedLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "3 Root search response element was not a search results element. scroller"),
              lines.end())
        << testing::PrintToString(lines);
}

TEST_F(KRXFeedSearchViewControllerTest, AStoreRedirectIsFollowedAtMostFiveTimes) {
    auto screen = show();
    // One redirect: followed, and only the final page shown.
    servePlist("/s?term=r", pf::Value::dictionary({{"redirect", pages.url("/final")}}));
    pf::Value items = pf::Value::array();
    items.append(pf::Value::dictionary({{"menu-item", pf::Value::dictionary({{"type", "one-line-menu-item"}, {"label", "x"}})}}));
    servePlist("/final", pf::Value::dictionary({{"items", items}}));
    search(*screen, "r");
    EXPECT_EQ(requested(), (std::vector<std::string>{"/s?term=r", "/final"}));
    EXPECT_EQ(rows(*screen, 0), 1);
    EXPECT_EQ(store.pings, 1);

    // A page sending the search back to itself is given up after five redirects.
    servePlist("/s?term=rl", pf::Value::dictionary({{"redirect", pages.url("/s?term=rl")}}));
    ui().clearRecords();
    search(*screen, "l");
    const std::vector<std::string> sent = requested();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "/s?term=rl"), 6);
    EXPECT_EQ(screen->numberOfSectionsInList(*screen->searchView()->list()), 0);
    // Named by scheme, host and path only.
    EXPECT_EQ(feedLines(), std::vector<std::string>{"3 Too many store redirects for search https://127.0.0.1/s"});
}

TEST_F(KRXFeedSearchViewControllerTest, TheScreenReaderHearsHowManyResultsCame) {
    auto sayline = pf::make<RecordingSayline>();
    sayline->setEnabled(true);
    GXSayline::setShared(sayline);
    auto screen = show();
    serve("/s?term=a", resultsPage({{"one"}}));
    serve("/s?term=ab", resultsPage({{}}));
    serve("/s?term=abc", resultsPage({{"one"}, {"two"}}));
    const std::vector<std::pair<std::string, std::string>> cases = {{"a", "1 result"}, {"b", "0 results"}, {"c", "2 results"}};
    for (const auto& [key, spoken] : cases) {
        SCOPED_TRACE(key);
        sayline->spoken.clear();
        search(*screen, key);
        EXPECT_NE(std::find(sayline->spoken.begin(), sayline->spoken.end(), spoken), sayline->spoken.end())
            << testing::PrintToString(sayline->spoken);
    }
}

TEST_F(KRXFeedSearchViewControllerTest, ASearchTermRowPutsItsTermInTheFieldAndSearchesIt) {
    serve("/s?term=", resultsPage({{"term:ferry", "one"}}));
    serve("/s?term=ferry", resultsPage({{"one", "two", "three"}}));
    // A screen that searches the empty text asks at once.
    const size_t first = ui().notificationCount(KRXFeedSearchResultsReadyNotification);
    auto screen = show(true);
    ui().advance(KRXSearchViewController::kDelayedLoadInterval);
    waitForAnswer(first);
    ASSERT_EQ(rows(*screen, 0), 2);
    const size_t before = ui().notificationCount(KRXFeedSearchResultsReadyNotification);
    GXListView& list = *screen->searchView()->list();
    EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(0, 0).get()));
    ui().advance(KRXSearchViewController::kDelayedLoadInterval);
    waitForAnswer(before);
    EXPECT_EQ(screen->searchView()->editor()->textField()->stringValue(), "ferry");
    EXPECT_EQ(rows(*screen, 0), 3);
    EXPECT_FALSE(screen->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(0, 1).get()));
}

TEST_F(KRXFeedSearchViewControllerTest, SearchDictionariesMakeNoScreenThroughTheFactory) {
    ui().clearRecords();
    EXPECT_FALSE(KRXFeedControlFactory::controlForDictionaryMerchant(pf::Value::dictionary({{"type", "search"}}), merchant));
    EXPECT_EQ(feedLines(), std::vector<std::string>{"3 Unhandled type key 'search'"});
    auto direct = KRXFeedSearchViewController::initWithDictionary(pf::Value::dictionary(
        {{"url", "https://127.0.0.1:9/s?q="},
         {"page-type", pf::Value::dictionary({{"template-parameters", pf::Value::dictionary({{"show-preview", true}})}})}}));
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->baseURLString(), "https://127.0.0.1:9/s?q=");
    EXPECT_TRUE(direct->searchView()->previewEnabled());
    EXPECT_FALSE(direct->searchView()->editor()->displayTextEntryHistory());
}
