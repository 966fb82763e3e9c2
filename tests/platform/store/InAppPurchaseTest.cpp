#include "platform/store/QVAccount.h"
#include "platform/store/UQPaymentQueue.h"
#include "platform/store/UQPaymentQueueClient.h"
#include "platform/store/UQProduct.h"
#include "platform/store/UQProductsRequest.h"
#include "platform/store/UQReceiptRefreshRequest.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "tests/support/fakestore/FakeStoreTest.h"

namespace {

class Recorder final : public pf::Object, public UQProductsRequestDelegate, public UQPaymentTransactionObserver {
public:
    void productsRequestDidReceiveResponse(const std::vector<pf::Ref<UQProduct>>& found,
                                           const std::vector<std::string>& invalidIdentifiers) override {
        for (const auto& product : found) products.push_back(product->productIdentifier());
        invalid = invalidIdentifiers;
    }
    void requestDidFinish() override { ++ends; }
    void requestDidFailWithError(const pf::Ref<pf::Error>&) override { ++ends; }
    void paymentQueueUpdatedTransactions(const std::vector<pf::Ref<UQPaymentTransaction>>& transactions) override {
        for (const auto& t : transactions) states.push_back({t->payment().productIdentifier, t->transactionState()});
    }
    void paymentQueueRestoreCompletedTransactionsFinished() override { restoreFinished = true; }

    std::vector<std::string> products, invalid;
    int ends = 0;
    std::vector<std::pair<std::string, UQPaymentTransactionState>> states;
    bool restoreFinished = false;
};

TEST_F(FakeStoreTest, ProductsArePaidForAndRestored) {
    auto recorder = pf::make<Recorder>();
    auto request = pf::make<UQProductsRequest>(std::vector<std::string>{"a", "b", "x"});
    request->setDelegate(pf::IWeak<UQProductsRequestDelegate>(recorder));
    request->start();
    ASSERT_TRUE(spinMainUntil([&] { return recorder->ends > 0; }));
    EXPECT_EQ(recorder->products, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(recorder->invalid, (std::vector<std::string>{"x"}));

    auto client = pf::make<UQPaymentQueueClient>();
    client->bundleIdentifier = "com.example.channel";
    auto queue = pf::make<UQPaymentQueue>(client);
    queue->addTransactionObserver(pf::IWeak<UQPaymentTransactionObserver>(recorder));

    // Nobody signed in: the payment fails as not allowed, without asking the store.
    queue->addPayment({"a", 1});
    ASSERT_EQ(recorder->states.size(), 2u);
    EXPECT_EQ(recorder->states[1].second, UQPaymentTransactionState::Failed);
    EXPECT_TRUE(store.requestsTo("/inapp/buy").empty());
    queue->finishTransaction(queue->transactions().front());
    recorder->states.clear();

    auto account = pf::make<QVAccount>("alice", 1001);
    QVAccountStore::defaultStore()->setActiveAccount(account);
    queue->addPayment({"a", 1});
    ASSERT_TRUE(spinMainUntil([&] { return recorder->states.size() == 2; }));
    EXPECT_EQ(recorder->states[0].second, UQPaymentTransactionState::Purchasing);
    EXPECT_EQ(recorder->states[1].second, UQPaymentTransactionState::Purchased);
    ASSERT_EQ(queue->transactions().size(), 1u);
    EXPECT_EQ(queue->transactions()[0]->transactionIdentifier(), "T-a");
    EXPECT_EQ(store.requestsTo("/inapp/buy").at(0).header("X-Dsid"), "1001");
    queue->finishTransaction(queue->transactions()[0]);
    EXPECT_TRUE(queue->transactions().empty());

    recorder->states.clear();
    queue->restoreCompletedTransactions();
    ASSERT_TRUE(spinMainUntil([&] { return recorder->restoreFinished; }));
    ASSERT_EQ(recorder->states.size(), 1u);
    EXPECT_EQ(recorder->states[0], std::make_pair(std::string("a"), UQPaymentTransactionState::Restored));
}

}  // namespace

namespace {

class ReceiptRecorder final : public pf::Object, public UQReceiptRefreshRequestDelegate {
public:
    void receiptRequestDidFinish(UQReceiptRefreshRequest& request) override { ends.push_back("finished " + request.receipt()); }
    void receiptRequestDidFailWithError(UQReceiptRefreshRequest&, const pf::Ref<pf::Error>& error) override {
        ends.push_back("failed " + error->domain());
    }
    std::vector<std::string> ends;
};

TEST_F(FakeStoreTest, AReceiptRefreshEndsOnceWithTheStoresReceiptOrAFailure) {
    struct Case {
        pf::Value script;
        const char* end;
    };
    const Case cases[] = {
        {pf::Value::dictionary(), "finished R-1"},
        {pf::Value::dictionary({{"receipt", pf::Value::dictionary({{"status", 1}})}}), "failed UQErrorDomain"},
    };
    for (const Case& c : cases) {
        store.setScript(c.script);
        auto recorder = pf::make<ReceiptRecorder>();
        auto request = pf::make<UQReceiptRefreshRequest>(pf::Value::dictionary({{UQReceiptPropertyIsExpired, 1}}));
        request->setDelegate(pf::IWeak<UQReceiptRefreshRequestDelegate>(recorder));
        request->start();
        request->start();
        ASSERT_TRUE(spinMainUntil([&] { return !recorder->ends.empty(); }));
        EXPECT_EQ(recorder->ends, std::vector<std::string>{c.end});
    }
    const auto sent = store.requestsTo("/inapp/receipt");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0].body.find("expired"), std::string::npos);
}

TEST_F(FakeStoreTest, TheFamilyInformationSaysWhetherTheAccountAsksToBuy) {
    store.setScript(pf::Value::dictionary(
        {{"family", pf::Value::dictionary({{"askToBuy", pf::Value::dictionary({{"1001", true}, {"1002", false}})}})}}));
    struct Case {
        int64_t dsid;
        const char* info;
    };
    const Case cases[] = {{1001, "1"}, {1002, "0"}, {1003, "none"}};
    for (const Case& c : cases) {
        QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("user" + std::to_string(c.dsid), c.dsid));
        std::optional<std::string> seen;
        KRXStoreAccountManager::sharedInstance()->accountFamilyInfoWithCompletionHandler([&](pf::Value info, pf::Ref<pf::Error> error) {
            seen = error ? "error" : info.containsKey(kKRXStoreFamilyAskToBuy) ? std::to_string(info[kKRXStoreFamilyAskToBuy].intValue()) : "none";
        });
        ASSERT_TRUE(spinMainUntil([&] { return seen.has_value(); }));
        EXPECT_EQ(*seen, c.info) << c.dsid;
    }
}

}  // namespace
