/*
 * Checks which of a page's ping URLs are sent and with which headers, and how purchase checks
 * split a page's ids into requests. The ping test loads the URL bag and signs in an account first,
 * so there is an identity that could show up in the headers. The purchase test looks at the
 * requests as built and does not start them.
 */
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLRequestProperties.h"
#include "platform/store/QVStoreLoader.h"
#include "platform/store/QVURLBag.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "tests/support/fakestore/FakeStoreTest.h"

namespace {

TEST_F(FakeStoreTest, PingsGoOnlyToTheStoresHttpsHostsWithoutIdentity) {
    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("alice", 1001));
    const std::string bagHost = store.url("/echo?ping=1");
    ASSERT_EQ(bagHost.rfind("https://", 0), 0u);
    std::string plain = bagHost;
    // Swaps the five characters of "https" for "http", so this URL differs from an accepted one in
    // its scheme alone.
    plain.replace(0, 5, "http");
    pf::Value page = pf::Value::dictionary(
        {{"ping-urls", pf::Value::array({bagHost, 42, "not a url", plain, "https://other.invalid/echo?ping=3",
                                         store.url("/echo?ping=2")})}});
    // Of the six entries the number, the text, the plain http URL and the other host are dropped,
    // which leaves two.
    EXPECT_EQ(KRXMusicStoreCatalogAgent::sendPingForItem(page), 2u);
    // The pings are still under way when the call returns, so wait for both.
    ASSERT_TRUE(spinMainUntil([&] { return store.requestsTo("/echo").size() == 2; }));
    std::set<std::string> paths;
    for (const auto& request : store.requestsTo("/echo")) {
        paths.insert(request.path);
        for (const char* field : {"X-Dsid", "Cookie", "X-Apple-Store-Front", "X-Guid"}) EXPECT_EQ(request.header(field), "") << field;
        for (const auto& name : request.headers.allKeys()) EXPECT_FALSE(QVIsStoreIdentityField(name)) << name;
    }
    // A set, because the two pings may arrive in either order.
    EXPECT_EQ(paths, (std::set<std::string>{"/echo?ping=1", "/echo?ping=2"}));
    QVAccountStore::defaultStore()->resetForTesting();
}

TEST_F(FakeStoreTest, PurchaseChecksAskForThePagesItemsInBatches) {
    pf::Value items = pf::Value::array();
    for (int i = 1; i <= 60; ++i) items.append(pf::Value::dictionary({{"id", i}}));
    items.append(pf::Value::dictionary({{"id", 1}}));  // asked once
    pf::Value page = pf::Value::dictionary({{"items", items}});
    QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("alice", 1001));
    auto requests = KRXMusicStoreCatalogAgent::checkForPurchasesRequestsForPageDictionary(page);
    // 61 entries hold 60 different ids, which makes one batch of 50 and one of 10.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]->httpMethod(), "POST");
    EXPECT_EQ(requests[0]->urlBagKey(), "checkPurchases");
    std::string first = requests[0]->requestParameters()["ids"].stringValue();
    EXPECT_EQ(first.substr(0, 5), "1,2,3");
    // Ids are joined by commas, so 49 commas mean 50 ids.
    EXPECT_EQ(std::count(first.begin(), first.end(), ',') + 1, 50);
    EXPECT_EQ(requests[1]->requestParameters()["ids"].stringValue().substr(0, 6), "51,52,");
    EXPECT_TRUE(KRXMusicStoreCatalogAgent::checkForPurchasesRequestsForPageDictionary(pf::Value::dictionary()).empty());
}

}  // namespace
