#pragma once

#include "platform/base/Object.h"
#include "platform/store/UQPaymentQueue.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class KRXJSContext;
class KRXMerchant;
namespace pf {
class Notification;
}

// The channel's payment queue as "krx.UQDefaultPaymentQueue" sees it: the script observers, the
// platform observer registered while there is one, the ask-to-buy check, and the purchase
// transactions opened with the user-notification centre. The payment work runs on the main
// queue; every call into the script is queued into the context.
//
// Ask to buy fails closed: the family information is asked for when the object is made and on
// every store account change; a payment while it is unknown waits for it (kFamilyWait seconds at
// most) and, without an answer, is refused as an ask-to-buy account's is.
class JSUQPaymentQueueTransactionObserver final : public pf::Object, public UQPaymentTransactionObserver {
public:
    static constexpr double kFamilyWait = 10;

    JSUQPaymentQueueTransactionObserver(pf::Ref<KRXJSContext> context, JSObjectRef thisObject);

    // Inside the context.
    void addJSObserverContext(JSObjectRef observer, JSContextRef js);
    void removeJSObserverContext(JSObjectRef observer, JSContextRef js);
    // The copy kept from the queue's reports: no wait for the main thread.
    std::vector<pf::Ref<UQPaymentTransaction>> transactions() const;
    // Any thread: queued to the payment work queue.
    void addPayment(UQPayment payment);
    void finishTransaction(pf::Ref<UQPaymentTransaction> transaction);
    void restoreCompletedTransactions(const std::optional<std::string>& username, bool withUsername);
    // When the context goes: the unfinished transactions are logged and the platform observer
    // unregisters.
    void contextWillGo();

    bool isUsingATBAccount() const;
    // Tokens of purchase transactions opened and not committed yet.
    std::vector<int64_t> openPurchaseTransactionTokens() const;

    // UQPaymentTransactionObserver, on the main queue.
    void paymentQueueUpdatedTransactions(const std::vector<pf::Ref<UQPaymentTransaction>>& transactions) override;
    void paymentQueueRemovedTransactions(const std::vector<pf::Ref<UQPaymentTransaction>>& transactions) override;
    void paymentQueueRestoreCompletedTransactionsFailedWithError(const pf::Ref<pf::Error>& error) override;
    void paymentQueueRestoreCompletedTransactionsFinished() override;

    void _commitPurchaseTransaction();
    using ArgumentMaker = std::function<JSValueRef(JSContextRef js, JSValueRef* exception)>;
    void _callObserversUsingFunctionNameWithOptionalArgument(const std::string& name, ArgumentMaker argument);

private:
    ~JSUQPaymentQueueTransactionObserver() override;
    enum class Family { Unknown, Ordinary, AskToBuy };

    pf::Ref<UQPaymentQueue> paymentQueue() const;
    void _accountStoreChanged(pf::Notification* notification);
    void requestFamilyInfo();  // main queue
    void settleFamily(uint64_t generation, Family family);
    void decide(UQPayment payment);
    void buy(UQPayment payment);
    void refuse(UQPayment payment);
    void beginPurchaseTransaction();

    const pf::Ref<KRXJSContext> _krxContext;
    const pf::Ref<KRXMerchant> _merchant;
    const bool _allowsAskToBuy;
    mutable std::mutex _lock;
    std::vector<JSObjectRef> _jsObservers;  // protected while in the list; inside the context only
    bool _registered = false;                // main queue only
    Family _family = Family::Unknown;
    uint64_t _familyGeneration = 0;
    std::vector<UQPayment> _waitingPayments;
    std::vector<int64_t> _purchaseTransactionTokens;
    std::vector<pf::Ref<UQPaymentTransaction>> _transactions;
};
