#include "platform/store/QVAccount.h"
#include "platform/store/UQPaymentQueue.h"
#include "platform/store/UQPaymentQueueClient.h"
#include "platform/store/UQProduct.h"
#include "platform/store/UQProductsRequest.h"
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
