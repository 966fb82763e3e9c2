#include "merchants/KRXURLDocument.h"

#include "merchants/GXFeatureManager.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXMerchant_LMRS.h"
#include "merchants/KRXVendorBag.h"
#include "platform/base/Error.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URLError.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVErrors.h"
#include "platform/store/QVURLBag.h"
#include "platform/store/QVURLRequestProperties.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

pf::Ref<KRXMerchant> channel(const char* identifier) {
    return pf::make<KRXMerchant>(GXMerchantInfo::infoWithVendorBag(
        pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", identifier}}), false)));
}

class URLDocumentTest : public FakeStoreTest {
protected:
    URLDocumentTest() {
        KRXLogSetLevel(6);
        KRXLogEnableComponent("URL_LOADING");
        GXFeatureManager::setSingleton(pf::make<GXFeatureManager>());
        KRXMerchantCoordinator::setSingleton(pf::make<KRXMerchantCoordinator>());
    }
    ~URLDocumentTest() override {
        KRXMerchantCoordinator::setSingleton(nullptr);
        GXFeatureManager::setSingleton(nullptr);
        QVURLBag::resetAllForTesting();
        KRXLogSetLevel(kKRXLogDefaultLevel);
    }
    pf::Ref<KRXURLDocument> documentFor(const std::string& url, pf::Ref<GXMerchant> merchant, double timeout = 60) {
        auto properties = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString(url));
        properties->setTimeoutInterval(timeout);
        return KRXURLDocument::documentWithRequestPropertiesForMerchant(properties, std::move(merchant));
    }
    // Loads and waits for the response block.
    bool load(KRXURLDocument& document) {
        std::atomic<bool> done{false};
        document.loadWithReponseBlock([&] { done = true; });
        return spinMainUntil([&] { return done.load(); });
    }
};

TEST_F(URLDocumentTest, ADocumentLoadsItsContentForItsMerchant) {
    auto demo = channel("demo");
    auto document = documentFor(store.url("/echo?x=1"), demo);
    ASSERT_TRUE(load(*document));
    EXPECT_FALSE(document->error());
    EXPECT_EQ(document->statusCode(), 200);
    EXPECT_TRUE(document->didLoad());
    pf::Value plist = document->propertyList();
    EXPECT_EQ(plist["path"].stringValue().rfind("/echo?x=1", 0), 0u) << plist.description();
    EXPECT_EQ(plist["GXMerchantID"], pf::Value("demo"));
    EXPECT_EQ(GXMerchant::merchantForObject(*document), demo);
    EXPECT_FALSE(document->content().empty());
    // A document never loaded has nothing to say.
    auto unloaded = documentFor(store.url("/echo"), demo);
    EXPECT_EQ(unloaded->statusCode(), 0);
    EXPECT_TRUE(unloaded->propertyList().isNull());
}

// The page a channel answers names the channel on each of its items, so that an item played or
// opened on its own still speaks for its channel.
TEST_F(URLDocumentTest, ADocumentsPageNamesItsChannelOnEveryItem) {
    auto demo = channel("demo");
    auto document = documentFor(store.url("/page"), demo);
    const pf::Value page = pf::Value::dictionary(
        {{"items", pf::Value::array({pf::Value::dictionary(
                                         {{"items", pf::Value::array({pf::Value::dictionary({{"id", "deep"}})})}}),
                                     pf::Value::dictionary({{"id", "top"}})})}});
    document->setContent(*pf::dataWithPropertyList(page, pf::PropertyListFormat::XML));
    pf::Value plist = document->propertyList();
    EXPECT_EQ(plist["GXMerchantID"], pf::Value("demo"));
    EXPECT_EQ(plist["items"][0]["items"][0]["GXMerchantID"], pf::Value("demo"));
    EXPECT_EQ(plist["items"][1]["GXMerchantID"], pf::Value("demo"));
}

TEST_F(URLDocumentTest, CancelledDocumentsNeverAnswerButStillCount) {
    auto demo = channel("demo");
    auto cancelled = documentFor(store.url("/echo"), demo);
    cancelled->cancel();
    EXPECT_EQ(cancelled->error()->code(), KRXURLDocumentErrorCancelled);
    EXPECT_EQ(cancelled->error()->domain(), KRXURLDocumentErrorDomain);

    std::vector<pf::Ref<KRXURLDocument>> documents = {documentFor(store.url("/echo?a"), demo), cancelled,
                                                      documentFor(store.url("/echo?b"), demo)};
    std::atomic<int> answered{0}, completed{0};
    KRXURLDocument::loadDocumentsForEachResponseCompletionHandler(
        documents, [&](KRXURLDocument& document) { ++answered; }, [&] { ++completed; });
    ASSERT_TRUE(spinMainUntil([&] { return completed.load() > 0; }));
    for (int pass = 0; pass < 20; ++pass) pf::RunLoop::main()->runOnce(0.01);
    EXPECT_EQ(completed.load(), 1);
    EXPECT_EQ(answered.load(), 2);

    int empty = 0;
    KRXURLDocument::loadDocumentsForEachResponseCompletionHandler({}, nullptr, [&] { ++empty; });
    EXPECT_EQ(empty, 1);
}

TEST_F(URLDocumentTest, OperationOutputBecomesContent) {
    auto operation = pf::make<JWURLOperationNoCookies>();
    struct Case {
        const char* name;
        pf::Value output;
        bool content;
        int64_t error;
    };
    const Case cases[] = {
        {"data", pf::Bytes{'a', 'b'}, true, 0},
        {"dictionary", pf::Value::dictionary({{"k", "v"}}), true, 0},
        {"text", "text", true, 0},
        {"number", 5, false, KRXURLDocumentErrorUnsupportedOutput},
    };
    for (const auto& c : cases) {
        auto document = documentFor(store.url("/echo"), channel("demo"));
        document->setBehaviors({});
        document->operationFinishedWithOutput(*operation, c.output);
        EXPECT_TRUE(document->didLoad()) << c.name;
        EXPECT_EQ(!document->content().empty(), c.content) << c.name;
        EXPECT_EQ(document->error() ? document->error()->code() : 0, c.error) << c.name;
        if (c.error) {
            EXPECT_EQ(document->error()->userInfo()["output"], c.output);
        }
    }
    // Without behaviours, as above: they run on the documents' queue, which the test does not
    // wait for, and look up the closest channel there, after the test's coordinator has gone.
    auto dictionary = documentFor(store.url("/echo"), channel("demo"));
    dictionary->setBehaviors({});
    dictionary->operationFinishedWithOutput(*operation, pf::Value::dictionary({{"k", "v"}}));
    EXPECT_EQ(dictionary->propertyList()["k"], pf::Value("v"));
}

TEST_F(URLDocumentTest, AFailedLoadIsLoggedWithoutItsQuery) {
    auto document = documentFor(store.url("/slow?seconds=3&secret=abc"), channel("demo"), 0.5);
    ASSERT_TRUE(load(*document));
    ASSERT_TRUE(document->error());
    EXPECT_EQ(document->error()->code(), pf::PFURLErrorTimedOut);
    const std::string log = allLogText();
    EXPECT_NE(log.find("Failed to load " + store.url("/slow") + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos);
    EXPECT_NE(log.find("PFURLErrorTimedOut"), std::string::npos);

    struct Case {
        const char* domain;
        int64_t code;
        const char* name;
    };
    for (auto c : {Case{pf::PFURLErrorDomain, -1001, "PFURLErrorTimedOut"}, Case{pf::PFURLErrorDomain, -4242, "(unknown error)"},
                   Case{JWErrorDomain, 16, "JWErrorCodeUserCancelled"}, Case{QVErrorDomain, 123, "QVErrorCodeHandlerConflict"},
                   Case{QVServerErrorDomain, 1004, "QVServerErrorCodeWeakTokenMissing"}, Case{"Other", 2, "(unknown error)"}}) {
        EXPECT_EQ(KRXURLDocument::errorCodeName(*pf::Error::errorWithDomainCodeUserInfo(c.domain, c.code, {})), c.name) << c.name;
    }
}

TEST_F(URLDocumentTest, OnlyTheStoresOwnDocumentsCarryTheStoresIdentity) {
    store.setScript(pf::Value::dictionary({{"bag", pf::Value::dictionary({{"krx-launch-lumora-store-host-patterns",
                                                                           pf::Value::array({"127\\.0\\.0\\.1"})}})}}));
    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("alice", 4242));
    auto storeMerchant = KRXMerchantCoordinator::sharedInstance()->merchantWithIdentifier("lmrs");
    ASSERT_TRUE(storeMerchant);
    ASSERT_TRUE(storeMerchant->hasAffinityToURL(store.url("/echo")));

    auto own = documentFor(store.url("/echo"), storeMerchant);
    ASSERT_TRUE(load(*own));
    EXPECT_EQ(own->propertyList()["headers"]["X-Dsid"], pf::Value("4242"));
    // Another merchant's document on a store host is the store's by affinity, but runs without
    // the store's sign-in.
    auto other = documentFor(store.url("/echo"), channel("other"));
    ASSERT_TRUE(load(*other));
    EXPECT_EQ(GXMerchant::merchantForObject(*other), storeMerchant);
    EXPECT_TRUE(other->propertyList()["headers"]["X-Dsid"].isNull());
    EXPECT_EQ(other->propertyList()["headers"]["X-Zelto-Client-Identifier"], pf::Value("KRX"));
}

}  // namespace
