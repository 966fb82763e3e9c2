#include "accounts/KRXPFUserNotificationCenter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "tests/channels/script/StoreScriptTestSupport.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "ui/controls/GXOptionAlertControlInterface.h"

#include <algorithm>
#include <mutex>

namespace {

// The alerts the purchases post, as the user would see them; each closes with its first button.
class RecordingAlerts final : public GXOptionAlertControlInterface {
public:
    int32_t postAlertWithTitlePrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifier(
        const std::optional<std::string>& title, const std::optional<std::string>& primaryText,
        const std::optional<std::string>& secondaryText, const std::optional<std::string>& firstButton,
        const std::optional<std::string>& secondButton, const std::optional<std::string>& thirdButton, int32_t defaultFocus,
        const std::string& identifier) override {
        std::lock_guard guard(lock);
        posted.push_back(identifier + "|" + title.value_or("-") + "|" + primaryText.value_or("-") + "|" + secondaryText.value_or("-") +
                         "|" + firstButton.value_or("-") + "|" + secondButton.value_or("-") + "|" + thirdButton.value_or("-") + "|" +
                         std::to_string(defaultFocus));
        return 0;
    }
    std::mutex lock;
    std::vector<std::string> posted;
};

// A channel's purchases against the stand-in store ("alice", 1001, signed in), with the products
// "a" ($0.99) and "b".
class KRXJSUQPaymentQueueTest : public vtest::StoreScriptTest {
protected:
    KRXJSUQPaymentQueueTest() { GXOptionAlertControlInterface::setShared(&alerts); }
    ~KRXJSUQPaymentQueueTest() override { GXOptionAlertControlInterface::setShared(nullptr); }

    void SetUp() override {
        FakeStoreTest::SetUp();
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    }
    // A channel context; the account signed in first, so its family is asked for at once.
    void start(bool askToBuy, bool channelAllowsIt) {
        store.setScript(pf::Value::dictionary(
            {{"family", pf::Value::dictionary({{"askToBuy", pf::Value::dictionary({{"1001", askToBuy}})}})}}));
        auto account = QVAccountStore::defaultStore()->accountWithName("alice");
        account->setUniqueIdentifier(1001);
        QVAccountStore::defaultStore()->setActiveAccount(account);
        pf::Value bag = pf::Value::dictionary({{"app-dictionary", pf::Value::dictionary({{"bundle-identifier", "com.example.shop"}})}});
        if (channelAllowsIt) bag.setObjectForKey(true, "allow-ask-to-buy");
        context = make(vtest::makeScriptMerchant("shop", bag));
        ASSERT_TRUE(context);
        ASSERT_TRUE(spinMainUntil([&] { return !store.requestsTo("/familyDetails").empty(); }));
    }
    // Products "a" and "b" fetched into `products`.
    void fetchProducts() {
        ASSERT_TRUE(run("var products = null, finished = [];"
                        "var r = new krx.UQProductsRequest(['a', 'b']);"
                        "r.onProductsRequestDidReceiveResponse = function(response) { products = response.products; };"
                        "r.onRequestDidFinish = function() { finished.push(arguments.length); }; r.start();"));
        ASSERT_TRUE(waitFor("finished.length == 1"));
    }
    std::vector<std::string> postedAlerts() {
        std::lock_guard guard(alerts.lock);
        return alerts.posted;
    }
    void observe() {
        ASSERT_TRUE(run("var updates = [], removed = [];"
                        "var kept = [];"
                        "var observer = { updatedTransactions: function(t) { kept = kept.concat(t); updates.push(t.map(function(x) {"
                        "  return [x.transactionState, x.transactionIdentifier, x.error ? x.error.code : null, x.payment.productIdentifier]; })); },"
                        "  removedTransactions: function(t) { removed.push(t.length); } };"
                        "krx.UQDefaultPaymentQueue.addTransactionObserver(observer);"));
    }

    RecordingAlerts alerts;
};

}  // namespace

TEST_F(KRXJSUQPaymentQueueTest, WrongCallsThrowTheirMessages) {
    start(false, false);
    fetchProducts();
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"new krx.UQProductsRequest()", "UQProductsRequest constructor expected 1 argument but got 0."},
        {"new krx.UQProductsRequest('a')", "UQProductsRequest constructor expected array argument but got string"},
        {"new krx.UQProductsRequest(['a', 5])", "UQProductsRequest constructor expected all arguments in input array to be strings but got a 5"},
        {"new krx.UQReceiptRefreshRequest()", "UQReceiptRefreshRequest constructor expected 1 argument but got 0."},
        {"new krx.UQReceiptRefreshRequest(3)", "UQReceiptRefreshRequest constructor expected dictionary argument but got integer"},
        {"krx.UQDefaultPaymentQueue.addTransactionObserver()", "addTransactionObsever expected 1 argument but got 0"},
        {"krx.UQDefaultPaymentQueue.addTransactionObserver(1)", "addTransactionObsever expected an Object parameter but got something else"},
        {"krx.UQDefaultPaymentQueue.removeTransactionObserver(1, 2)", "removeTransactionObsever expected 1 argument but got 2"},
        {"krx.UQDefaultPaymentQueue.removeTransactionObserver('x')",
         "removeTransactionObsever expected an Object parameter but got something else"},
        {"krx.UQDefaultPaymentQueue.addPayment()", "addPayment expected 1 Object argument but got 0 arguments."},
        {"krx.UQDefaultPaymentQueue.addPayment(1)", "addPayment expected argument 1 to be an Object but got something else."},
        {"krx.UQDefaultPaymentQueue.addPayment({product: {}, quantity: 1})",
         "addPayment's argument Object requires a 'product' property of type UQProduct. You should only use products returned by UQProductsRequest."},
        {"krx.UQDefaultPaymentQueue.addPayment({product: products[0], quantity: 'x'})",
         "addPayment's argument Object requires a 'quantity' property of type integer"},
        {"krx.UQDefaultPaymentQueue.addPayment({product: products[0], quantity: 0})", "Invalid quantity: 0"},
        {"krx.UQDefaultPaymentQueue.addPayment({product: products[0], quantity: 1, requestParameters: 4})",
         "addPayment's argument Object requires a 'requestParameters' property of type object literal"},
        {"krx.UQDefaultPaymentQueue.finishTransaction()", "finishTransaction expected 1 argument but got 0"},
        {"krx.UQDefaultPaymentQueue.finishTransaction({})",
         "finishTransaction expected argument 1 to be an UQPaymentTransaction but got something else."},
        {"krx.UQDefaultPaymentQueue.restoreCompletedTransactionsWithApplicationUsername(1, 2)",
         "restoreCompletedTransactionsWithApplicationUsername expected 0 or 1 arguments."},
    };
    for (const Case& c : cases) EXPECT_EQ(thrown(c.call), c.message) << c.call;
    EXPECT_TRUE(store.requestsTo("/inapp/buy").empty()) << "a refused payment reached the store";
}

TEST_F(KRXJSUQPaymentQueueTest, ConstantsProductsAndTheirPrices) {
    start(false, false);
    EXPECT_EQ(json("[krx.UQPaymentTransactionStatePurchasing, krx.UQPaymentTransactionStatePurchased, krx.UQPaymentTransactionStateFailed,"
                   " krx.UQPaymentTransactionStateRestored, krx.UQPaymentTransactionStateDeferred]"),
              "[0,1,2,3,4]");
    EXPECT_EQ(json("[krx.UQErrorUnknown, krx.UQErrorClientInvalid, krx.UQErrorPaymentCancelled, krx.UQErrorPaymentInvalid,"
                   " krx.UQErrorPaymentNotAllowed, krx.UQErrorStoreProductNotAvailable]"),
              "[0,1,2,3,4,5]");
    EXPECT_EQ(json("[typeof krx.UQReceiptPropertyIsExpired, typeof krx.UQProduct, typeof krx.UQPaymentTransaction]"),
              "[\"string\",\"undefined\",\"undefined\"]");
    fetchProducts();
    EXPECT_EQ(json("finished"), "[0]") << "a products request finishes without an argument";
    EXPECT_EQ(json("products.map(function(p) { return [p.productIdentifier, p.price, p.priceLocale.localeIdentifier,"
                   " p.priceLocale.objectForKey('YXLocaleCurrencyCode'), p.localizedPrice]; })"),
              "[[\"a\",\"0.99\",\"en_US\",\"USD\",\"$0.99\"],[\"b\",\"1.99\",\"en_US\",\"USD\",\"$1.99\"]]");

    // A receipt refresh finishes with one argument.
    ASSERT_TRUE(run("var refreshed = null; var q = new krx.UQReceiptRefreshRequest({expired: 1});"
                    "q.onRequestDidFinish = function() { refreshed = arguments.length; }; q.start();"));
    ASSERT_TRUE(waitFor("refreshed !== null"));
    EXPECT_EQ(json("refreshed"), "1");
    EXPECT_EQ(store.requestsTo("/inapp/receipt").size(), 1u);
}

TEST_F(KRXJSUQPaymentQueueTest, AnAskToBuyAccountIsRefusedWhereTheChannelDoesNotAllowIt) {
    start(true, false);
    fetchProducts();
    observe();
    ASSERT_TRUE(run("krx.UQDefaultPaymentQueue.addPayment({product: products[0], quantity: 1});"));
    ASSERT_TRUE(waitFor("updates.length == 1"));
    EXPECT_EQ(json("updates"), "[[[2,\"KRX-ATB-NOT-ALLOWED\",4,\"a\"]]]");
    ASSERT_TRUE(spinMainUntil([&] { return !postedAlerts().empty(); }));
    // The test's bundle has no string tables: the alert shows the keys of its texts.
    EXPECT_EQ(postedAlerts(), std::vector<std::string>{"ATB restricted|MusicStoreAskRestrictedTitle|MusicStoreAskRestrictedMsg|-|OK|-|-|0"});
    EXPECT_TRUE(store.requestsTo("/inapp/buy").empty());
}

TEST_F(KRXJSUQPaymentQueueTest, PurchasesGoThroughCommitEveryTokenAndFinish) {
    KRXPFUserNotificationCenter::startUserNotificationCenter();
    start(true, true);
    fetchProducts();
    observe();
    const int64_t firstFree = KRXPFUserNotificationCenter::sharedInstance()->beginPurchaseTransaction();
    KRXPFUserNotificationCenter::sharedInstance()->commitPurchaseTransaction(pf::Value(firstFree));
    ASSERT_TRUE(run("krx.UQDefaultPaymentQueue.addPayment({product: products[0], quantity: 1});"
                    "krx.UQDefaultPaymentQueue.addPayment({product: products[1], quantity: 2});"));
    ASSERT_TRUE(waitFor("updates.filter(function(u) { return u[0][0] == 1; }).length == 2"));
    EXPECT_EQ(store.requestsTo("/inapp/buy").size(), 2u);
    EXPECT_EQ(thrown("(function() { var t = krx.UQDefaultPaymentQueue.transactions.filter(function(x) { return x.transactionState == 0; });"
                     " if (!t.length) throw new Error('none purchasing'); })()"),
              "none purchasing");
    ASSERT_TRUE(run("krx.UQDefaultPaymentQueue.transactions.forEach(function(t) { krx.UQDefaultPaymentQueue.finishTransaction(t); });"));
    ASSERT_TRUE(waitFor("removed.length == 2"));
    // Both purchases' transactions were committed: the first token is free again.
    const int64_t next = KRXPFUserNotificationCenter::sharedInstance()->beginPurchaseTransaction();
    EXPECT_EQ(next, firstFree);
    KRXPFUserNotificationCenter::sharedInstance()->commitPurchaseTransaction(pf::Value(next));
    EXPECT_EQ(json("krx.UQDefaultPaymentQueue.transactions.length"), "0");
}

TEST_F(KRXJSUQPaymentQueueTest, APurchasingTransactionCannotBeFinished) {
    start(false, false);
    fetchProducts();
    observe();
    store.setScript(pf::Value::dictionary({{"buyHold", "buy"}}));
    ASSERT_TRUE(run("krx.UQDefaultPaymentQueue.addPayment({product: products[0], quantity: 1});"));
    ASSERT_TRUE(waitFor("updates.length == 1"));
    EXPECT_EQ(json("updates[0][0][0]"), "0");
    EXPECT_EQ(thrown("krx.UQDefaultPaymentQueue.finishTransaction(kept[0])"), "Cannot finish a purchasing transaction");
    store.release("buy");
    ASSERT_TRUE(waitFor("updates.length == 2"));
    EXPECT_EQ(json("updates[1][0][0]"), "1");
    EXPECT_EQ(thrown("krx.UQDefaultPaymentQueue.finishTransaction(kept[0])"), "");
    ASSERT_TRUE(waitFor("removed.length == 1"));
}

TEST_F(KRXJSUQPaymentQueueTest, APaymentWaitsForTheFamilyAndWithoutAnAnswerIsRefused) {
    ManualClockScope clock;
    // The family answer never comes while the test holds it.
    store.setScript(pf::Value::dictionary({{"family", pf::Value::dictionary({{"hold", "family"}})}}));
    auto account = QVAccountStore::defaultStore()->accountWithName("alice");
    account->setUniqueIdentifier(1001);
    QVAccountStore::defaultStore()->setActiveAccount(account);
    context = make(vtest::makeScriptMerchant("shop", pf::Value::dictionary({{"app-dictionary", pf::Value::dictionary()}})));
    ASSERT_TRUE(context);
    fetchProducts();
    observe();
    ASSERT_TRUE(run("krx.UQDefaultPaymentQueue.addPayment({product: products[0], quantity: 1});"));
    // Let the payment reach the work queue, then let the wait run out.
    bool queued = false;
    pf::DispatchQueue::main()->async([&] { queued = true; });
    ASSERT_TRUE(spinMainUntil([&] { return queued; }));
    ASSERT_TRUE(run("var marker = 1;"));
    EXPECT_EQ(json("updates.length"), "0");
    clock.advance(10);
    ASSERT_TRUE(waitFor("updates.length == 1"));
    EXPECT_EQ(json("updates"), "[[[2,\"KRX-ATB-NOT-ALLOWED\",4,\"a\"]]]");
    EXPECT_TRUE(store.requestsTo("/inapp/buy").empty());
    store.release("family");
}

TEST_F(KRXJSUQPaymentQueueTest, ObserversHearTheQueueWhileThereIsOneAndTheFamilyIsAskedOnce) {
    start(false, false);
    fetchProducts();
    ASSERT_TRUE(run("var heard = [];"
                    "var first = { updatedTransactions: function(t) { heard.push('first ' + t[0].transactionState); } };"
                    "var second = { updatedTransactions: function(t) { heard.push('second ' + t[0].transactionState); } };"
                    "krx.UQDefaultPaymentQueue.addTransactionObserver(first);"
                    "krx.UQDefaultPaymentQueue.addTransactionObserver(second);"
                    "krx.UQDefaultPaymentQueue.addTransactionObserver(second);"
                    "krx.UQDefaultPaymentQueue.addPayment({product: products[0], quantity: 1});"));
    ASSERT_TRUE(waitFor("heard.length == 4"));
    EXPECT_EQ(json("heard"), "[\"first 0\",\"second 0\",\"first 1\",\"second 1\"]");
    EXPECT_EQ(store.requestsTo("/familyDetails").size(), 1u) << "observers asked for the family again";
    // With no observer left the platform's reports go nowhere; a new one hears the queue again.
    ASSERT_TRUE(run("krx.UQDefaultPaymentQueue.removeTransactionObserver(first);"
                    "krx.UQDefaultPaymentQueue.removeTransactionObserver(second);"
                    "krx.UQDefaultPaymentQueue.addPayment({product: products[1], quantity: 1});"));
    ASSERT_TRUE(spinMainUntil([&] { return store.requestsTo("/inapp/buy").size() == 2; }));
    ASSERT_TRUE(run("var third = { updatedTransactions: function(t) { heard.push('third ' + t[0].transactionState); } };"
                    "krx.UQDefaultPaymentQueue.addTransactionObserver(third);"
                    "krx.UQDefaultPaymentQueue.addPayment({product: products[0], quantity: 1});"));
    ASSERT_TRUE(waitFor("heard.length == 6"));
    EXPECT_EQ(json("heard.slice(4)"), "[\"third 0\",\"third 1\"]");
}

TEST_F(KRXJSUQPaymentQueueTest, ARestoreReportsItsEndAndCommitsItsTransaction) {
    KRXPFUserNotificationCenter::startUserNotificationCenter();
    start(false, false);
    ASSERT_TRUE(run("var ends = [];"
                    "krx.UQDefaultPaymentQueue.addTransactionObserver({"
                    "  restoreCompletedTransactionsFinished: function() { ends.push(arguments.length); } });"));
    const int64_t firstFree = KRXPFUserNotificationCenter::sharedInstance()->beginPurchaseTransaction();
    KRXPFUserNotificationCenter::sharedInstance()->commitPurchaseTransaction(pf::Value(firstFree));
    ASSERT_TRUE(run("krx.UQDefaultPaymentQueue.restoreCompletedTransactions();"
                    "krx.UQDefaultPaymentQueue.restoreCompletedTransactionsWithApplicationUsername('ann');"));
    ASSERT_TRUE(waitFor("ends.length == 2"));
    EXPECT_EQ(json("ends"), "[0,0]");
    const auto sent = store.requestsTo("/inapp/restore");
    ASSERT_EQ(sent.size(), 2u);
    // The two restores travel side by side, so either may reach the store first.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& r) { return r.body.find("ann") != std::string::npos; }),
              1);
    const int64_t next = KRXPFUserNotificationCenter::sharedInstance()->beginPurchaseTransaction();
    EXPECT_EQ(next, firstFree) << "a restore's purchase transaction stayed open";
    KRXPFUserNotificationCenter::sharedInstance()->commitPurchaseTransaction(pf::Value(next));
}

TEST_F(KRXJSUQPaymentQueueTest, ARefreshedReceiptIsKeptWhereTheChannelReadsItAgain) {
    struct Case {
        const char* merchant;
        int64_t storeItem;  // 0: an application the store does not sell
        const char* file;
    };
    const Case cases[] = {{"shop", 0, "sandboxReceipt"}, {"sold", 9, "receipt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.merchant);
        pf::Value app = pf::Value::dictionary({{"bundle-identifier", std::string("com.example.") + c.merchant}});
        if (c.storeItem) app.setObjectForKey(pf::Value(c.storeItem), "adam-id");
        const pf::Value bag = pf::Value::dictionary({{"app-dictionary", app}});
        auto merchant = vtest::makeScriptMerchant(c.merchant, bag);
        context = make(merchant);
        ASSERT_TRUE(context);
        EXPECT_EQ(json("krx.appStoreReceipt()"), "undefined");

        store.setScript(pf::Value::dictionary({{"receipt", pf::Value::dictionary({{"receipt", "R-7"}})}}));
        ASSERT_TRUE(run("var ended = null; var q = new krx.UQReceiptRefreshRequest({});"
                        "q.onRequestDidFinish = function() { ended = 'finished'; };"
                        "q.onRequestDidFailWithError = function() { ended = 'failed'; }; q.start();"));
        ASSERT_TRUE(waitFor("ended !== null"));
        EXPECT_EQ(json("ended"), "\"finished\"");
        EXPECT_EQ(json("krx.appStoreReceipt()"), "\"Ui03\"") << "the receipt's bytes, R-7";
        EXPECT_EQ(pf::readTextFile(merchant->containerDirectoryPath() + "/Tollbray/" + c.file), "R-7");

        // A refresh the store refuses keeps the receipt there is.
        store.setScript(pf::Value::dictionary({{"receipt", pf::Value::dictionary({{"status", 1}})}}));
        ASSERT_TRUE(run("ended = null; q = new krx.UQReceiptRefreshRequest({});"
                        "q.onRequestDidFinish = function() { ended = 'finished'; };"
                        "q.onRequestDidFailWithError = function() { ended = 'failed'; }; q.start();"));
        ASSERT_TRUE(waitFor("ended !== null"));
        EXPECT_EQ(json("ended"), "\"failed\"");

        // The channel made again, as at the next start, finds the receipt on disk.
        auto again = make(vtest::makeScriptMerchant(c.merchant, bag));
        ASSERT_TRUE(again);
        EXPECT_EQ(vtest::scriptJSON(again, "krx.appStoreReceipt()"), "\"Ui03\"");
    }
}
