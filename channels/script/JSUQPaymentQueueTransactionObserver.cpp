/*
 * Stands between page script and the merchant's payment queue. A payment from script is bought,
 * refused or held back until the account's family status is known, and what the queue reports
 * comes back as calls on the script observers. Work on the queue is posted to the payment work
 * queue, while the lists, the family status and its generation are guarded by _lock. Buying or
 * restoring opens a purchase transaction token, and the tokens are committed when the queue
 * removes transactions or a restore ends.
 */
#include "channels/script/JSUQPaymentQueueTransactionObserver.h"

#include "accounts/KRXPFUserNotificationCenter.h"
#include "channels/script/KRXFalseUQPaymentTransaction.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSUQPaymentTransaction.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "ui/controls/GXOptionAlertControlInterface.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <algorithm>

namespace {

// The payment work queue.
pf::Ref<pf::DispatchQueue> paymentWorkQueue() { return pf::DispatchQueue::main(); }

// No merchant or no info counts as not allowing it, which sends payments through the family check
// in decide.
bool merchantAllowsAskToBuy(const pf::Ref<KRXMerchant>& merchant) {
    pf::Ref<GXMerchantInfo> info = merchant ? merchant->info() : nullptr;
    return info && info->allowsAskToBuy();
}

}  // namespace

// Members are initialised in the order of their declaration, so _merchant must stay declared
// before _allowsAskToBuy, which is worked out from it.
JSUQPaymentQueueTransactionObserver::JSUQPaymentQueueTransactionObserver(pf::Ref<KRXJSContext> context, JSObjectRef)
    : _krxContext(context), _merchant(context ? context->merchant() : nullptr), _allowsAskToBuy(merchantAllowsAskToBuy(_merchant)) {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &JSUQPaymentQueueTransactionObserver::_accountStoreChanged, QVAccountStoreChangedNotification,
        QVAccountStore::defaultStore().get());
    // The block holds the observer weakly, so a pending request does not keep it alive.
    pf::Weak<JSUQPaymentQueueTransactionObserver> weakThis(this);
    paymentWorkQueue()->async([weakThis] {
        if (auto self = weakThis.strongRef()) self->requestFamilyInfo();
    });
}

JSUQPaymentQueueTransactionObserver::~JSUQPaymentQueueTransactionObserver() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

// Null without a merchant; callers check the result before they use it.
pf::Ref<UQPaymentQueue> JSUQPaymentQueueTransactionObserver::paymentQueue() const {
    return _merchant ? _merchant->paymentQueue() : nullptr;
}

bool JSUQPaymentQueueTransactionObserver::isUsingATBAccount() const {
    std::lock_guard guard(_lock);
    // False while the status is still Unknown, not only for an ordinary account.
    return _family == Family::AskToBuy;
}

// Returns a copy taken under the lock, so the caller can walk it while tokens are added or
// committed.
std::vector<int64_t> JSUQPaymentQueueTransactionObserver::openPurchaseTransactionTokens() const {
    std::lock_guard guard(_lock);
    return _purchaseTransactionTokens;
}

std::vector<pf::Ref<UQPaymentTransaction>> JSUQPaymentQueueTransactionObserver::transactions() const {
    std::lock_guard guard(_lock);
    return _transactions;
}

void JSUQPaymentQueueTransactionObserver::_accountStoreChanged(pf::Notification*) {
    pf::Weak<JSUQPaymentQueueTransactionObserver> weakThis(this);
    paymentWorkQueue()->async([weakThis] {
        if (auto self = weakThis.strongRef()) self->requestFamilyInfo();
    });
}

void JSUQPaymentQueueTransactionObserver::requestFamilyInfo() {
    uint64_t generation;
    {
        std::lock_guard guard(_lock);
        // A new generation makes answers and timeouts of earlier requests stale. If the account
        // changes while request 3 is open, request 4 starts and the late answer to 3 is dropped in
        // settleFamily.
        generation = ++_familyGeneration;
        _family = Family::Unknown;
    }
    pf::Ref<QVAccount> account = QVAccountStore::defaultStore()->activeAccount();
    // With no active account there is no family to ask about, so the status is settled at once and
    // waiting payments go ahead.
    if (!account) return settleFamily(generation, Family::Ordinary);
    pf::Weak<JSUQPaymentQueueTransactionObserver> weakThis(this);
    KRXStoreAccountManager::sharedInstance()->accountFamilyInfoWithCompletionHandler(
        [weakThis, generation](pf::Value info, pf::Ref<pf::Error> error) {
            auto self = weakThis.strongRef();
            if (!self) return;
            // No answer is no approval: such an account is treated as one that needs it.
            const bool askToBuy = error || info[kKRXStoreFamilyAskToBuy].boolValue();
            self->settleFamily(generation, askToBuy ? Family::AskToBuy : Family::Ordinary);
        });
}

// Fixes the status for one request and then sends the waiting payments through decide again. The
// first caller with the current generation wins; later ones find the status already set and change
// nothing.
void JSUQPaymentQueueTransactionObserver::settleFamily(uint64_t generation, Family family) {
    std::vector<UQPayment> waiting;
    {
        std::lock_guard guard(_lock);
        // Each asking settles once: by the answer, or by the wait running out.
        if (generation != _familyGeneration || _family != Family::Unknown) return;
        _family = family;
        // The list is swapped out because decide takes _lock itself, so the payments have to be
        // walked after the lock is released.
        waiting.swap(_waitingPayments);
    }
    for (auto& payment : waiting) decide(std::move(payment));
}

void JSUQPaymentQueueTransactionObserver::addJSObserverContext(JSObjectRef observer, JSContextRef js) {
    bool first = false;
    {
        std::lock_guard guard(_lock);
        // A second add of the same observer returns before protecting it, so each list entry has
        // exactly one JSValueProtect for removal to undo.
        if (std::find(_jsObservers.begin(), _jsObservers.end(), observer) != _jsObservers.end()) return;
        // The list is native memory that the script engine's garbage collector does not see;
        // without this the observer could be collected while still listed.
        JSValueProtect(js, observer);
        _jsObservers.push_back(observer);
        // Only the step from no observers to one registers with the payment queue, because one
        // native registration serves all script observers.
        first = _jsObservers.size() == 1;
    }
    if (!first) return;
    pf::Ref<JSUQPaymentQueueTransactionObserver> self(this);
    paymentWorkQueue()->async([self] {
        pf::Ref<UQPaymentQueue> queue = self->paymentQueue();
        // _registered is read and written only in blocks on the payment work queue, so it needs no
        // lock.
        if (!queue || self->_registered) return;
        self->_registered = true;
        queue->addTransactionObserver(pf::IWeak<UQPaymentTransactionObserver>(self));
    });
}

void JSUQPaymentQueueTransactionObserver::removeJSObserverContext(JSObjectRef observer, JSContextRef js) {
    bool last = false;
    {
        std::lock_guard guard(_lock);
        auto found = std::find(_jsObservers.begin(), _jsObservers.end(), observer);
        // An unknown observer must not be unprotected, since no protection was taken for it here.
        if (found == _jsObservers.end()) return;
        _jsObservers.erase(found);
        JSValueUnprotect(js, observer);
        // Registration with the payment queue ends only when the last script observer has gone.
        last = _jsObservers.empty();
    }
    if (!last) return;
    pf::Ref<JSUQPaymentQueueTransactionObserver> self(this);
    paymentWorkQueue()->async([self] {
        pf::Ref<UQPaymentQueue> queue = self->paymentQueue();
        if (!queue || !self->_registered) return;
        self->_registered = false;
        queue->removeTransactionObserver(self.get());
    });
}

// Returns before anything is decided: the choice between buying, refusing and waiting is made
// later on the payment work queue.
void JSUQPaymentQueueTransactionObserver::addPayment(UQPayment payment) {
    pf::Ref<JSUQPaymentQueueTransactionObserver> self(this);
    paymentWorkQueue()->async([self, payment = std::move(payment)]() mutable { self->decide(std::move(payment)); });
}

void JSUQPaymentQueueTransactionObserver::decide(UQPayment payment) {
    // A merchant that allows ask-to-buy takes the payment whatever the family status is, so
    // nothing waits.
    if (_allowsAskToBuy) return buy(std::move(payment));
    Family family;
    uint64_t generation;
    {
        std::lock_guard guard(_lock);
        family = _family;
        generation = _familyGeneration;
        // Reading the status and joining the waiting list happen under one lock. Otherwise
        // settleFamily could empty the list in between, and this payment would be left behind.
        if (family == Family::Unknown) _waitingPayments.push_back(payment);
    }
    if (family == Family::Ordinary) return buy(std::move(payment));
    if (family == Family::AskToBuy) return refuse(std::move(payment));
    pf::Weak<JSUQPaymentQueueTransactionObserver> weakThis(this);
    // If no answer comes within kFamilyWait, the account is treated as ask-to-buy and the waiting
    // payments are refused. Each waiting payment starts its own timer, but the first to run out
    // settles them all. An answer to the same request that comes later is ignored.
    paymentWorkQueue()->after(kFamilyWait, [weakThis, generation] {
        if (auto self = weakThis.strongRef()) self->settleFamily(generation, Family::AskToBuy);
    });
}

void JSUQPaymentQueueTransactionObserver::beginPurchaseTransaction() {
    // Before the notification centre has started there is nothing to keep open.
    pf::Ref<KRXPFUserNotificationCenter> center = KRXPFUserNotificationCenter::sharedInstance();
    if (!center) return;
    const int64_t token = center->beginPurchaseTransaction();
    std::lock_guard guard(_lock);
    // The token is kept until _commitPurchaseTransaction takes it.
    _purchaseTransactionTokens.push_back(token);
}

void JSUQPaymentQueueTransactionObserver::buy(UQPayment payment) {
    pf::Ref<UQPaymentQueue> queue = paymentQueue();
    // Leaves before a token is opened, since without a queue no report would come to commit it.
    if (!queue) return;
    // The token is opened before the payment is queued, so it is already listed when the queue
    // reports on that payment.
    beginPurchaseTransaction();
    queue->addPayment(std::move(payment));
}

// Tells script about the refusal in the form of a queue update, with a made-up transaction, and
// shows an alert. The payment never reaches the queue, so no token is opened and the transaction
// is not added to _transactions.
void JSUQPaymentQueueTransactionObserver::refuse(UQPayment payment) {
    pf::Ref<UQPaymentTransaction> transaction = pf::make<KRXFalseUQPaymentTransaction>(std::move(payment));
    _callObserversUsingFunctionNameWithOptionalArgument(
        "updatedTransactions", [transaction](JSContextRef js, JSValueRef* exception) {
            return KRXJSUQPaymentTransaction::arrayValue(js, {transaction}, exception);
        });
    (void)GXOptionAlertControlInterface::postAlert(GXLocalizedString("MusicStoreAskRestrictedTitle"),
                                                   GXLocalizedString("MusicStoreAskRestrictedMsg"), std::nullopt,
                                                   GXLocalizedString("OK"), std::nullopt, std::nullopt, 0, "ATB restricted");
}

// Leaves _transactions alone: the entry goes when the queue reports the removal.
void JSUQPaymentQueueTransactionObserver::finishTransaction(pf::Ref<UQPaymentTransaction> transaction) {
    pf::Ref<JSUQPaymentQueueTransactionObserver> self(this);
    paymentWorkQueue()->async([self, transaction] {
        if (pf::Ref<UQPaymentQueue> queue = self->paymentQueue()) queue->finishTransaction(transaction);
    });
}

void JSUQPaymentQueueTransactionObserver::restoreCompletedTransactions(const std::optional<std::string>& username, bool withUsername) {
    pf::Ref<JSUQPaymentQueueTransactionObserver> self(this);
    paymentWorkQueue()->async([self, username, withUsername] {
        pf::Ref<UQPaymentQueue> queue = self->paymentQueue();
        if (!queue) return;
        self->beginPurchaseTransaction();
        // The flag picks the call, not the presence of a name: with the flag set, a missing
        // username is still passed on.
        if (withUsername) {
            queue->restoreCompletedTransactionsWithApplicationUsername(username);
        } else {
            queue->restoreCompletedTransactions();
        }
    });
}

// Logs what the queue still holds and ends the native registration. Unfinished transactions are
// only logged, not finished.
void JSUQPaymentQueueTransactionObserver::contextWillGo() {
    pf::Ref<JSUQPaymentQueueTransactionObserver> self(this);
    paymentWorkQueue()->async([self] {
        pf::Ref<UQPaymentQueue> queue = self->paymentQueue();
        if (!queue) return;
        std::vector<pf::Ref<UQPaymentTransaction>> unfinished = queue->transactions();
        if (!unfinished.empty()) {
            _KRXLog(4, kKRXJSLogComponent, "%ld unfinished UQPaymentTransactions when exiting", int64_t(unfinished.size()));
            for (const auto& transaction : unfinished)
                _KRXLog(4, kKRXJSLogComponent, "UQPaymentTransaction %@ is in state %ld", transaction->transactionIdentifier(),
                        int64_t(transaction->transactionState()));
        }
        if (self->_registered) {
            // Clearing the flag makes a removal block that runs later return early, so the
            // observer is not removed twice.
            self->_registered = false;
            queue->removeTransactionObserver(self.get());
        }
    });
}

// Commits all open tokens together, as they are not tied to single transactions. After two
// purchases the first removal commits both tokens, and the second finds the list empty.
void JSUQPaymentQueueTransactionObserver::_commitPurchaseTransaction() {
    std::vector<int64_t> tokens;
    {
        std::lock_guard guard(_lock);
        // Taking the list out under the lock means that no token can be committed twice.
        tokens.swap(_purchaseTransactionTokens);
    }
    pf::Ref<KRXPFUserNotificationCenter> center = KRXPFUserNotificationCenter::sharedInstance();
    if (!center) return;
    for (int64_t token : tokens) center->commitPurchaseTransaction(pf::Value(token));
}

void JSUQPaymentQueueTransactionObserver::paymentQueueUpdatedTransactions(const std::vector<pf::Ref<UQPaymentTransaction>>& transactions) {
    {
        std::lock_guard guard(_lock);
        for (const auto& transaction : transactions)
            if (std::find(_transactions.begin(), _transactions.end(), transaction) == _transactions.end())
                _transactions.push_back(transaction);
    }
    _callObserversUsingFunctionNameWithOptionalArgument(
        "updatedTransactions", [transactions](JSContextRef js, JSValueRef* exception) {
            return KRXJSUQPaymentTransaction::arrayValue(js, transactions, exception);
        });
}

void JSUQPaymentQueueTransactionObserver::paymentQueueRemovedTransactions(const std::vector<pf::Ref<UQPaymentTransaction>>& transactions) {
    // Removal by the queue is taken as the end of the purchase, so the tokens are committed before
    // script hears of it.
    _commitPurchaseTransaction();
    {
        std::lock_guard guard(_lock);
        std::erase_if(_transactions, [&](const pf::Ref<UQPaymentTransaction>& kept) {
            return std::find(transactions.begin(), transactions.end(), kept) != transactions.end();
        });
    }
    _callObserversUsingFunctionNameWithOptionalArgument(
        "removedTransactions", [transactions](JSContextRef js, JSValueRef* exception) {
            return KRXJSUQPaymentTransaction::arrayValue(js, transactions, exception);
        });
}

void JSUQPaymentQueueTransactionObserver::paymentQueueRestoreCompletedTransactionsFailedWithError(const pf::Ref<pf::Error>& error) {
    // Closes the token that restoreCompletedTransactions opened; a failed restore ends it just as
    // a finished one does.
    _commitPurchaseTransaction();
    _callObserversUsingFunctionNameWithOptionalArgument(
        "restoreCompletedTransactionsFailedWithError",
        [error](JSContextRef js, JSValueRef* exception) { return KRXJSUQPaymentTransaction::errorValue(js, error, exception); });
}

void JSUQPaymentQueueTransactionObserver::paymentQueueRestoreCompletedTransactionsFinished() {
    _commitPurchaseTransaction();
    // A null argument maker makes the script function run with no arguments.
    _callObserversUsingFunctionNameWithOptionalArgument("restoreCompletedTransactionsFinished", nullptr);
}

// Calls the named function on each script observer. The argument is built inside evaluate because
// script values can be made only with a script context, so callers pass a maker that holds native
// objects. If the conversion fails, no observer is called.
void JSUQPaymentQueueTransactionObserver::_callObserversUsingFunctionNameWithOptionalArgument(const std::string& name,
                                                                                               ArgumentMaker argument) {
    pf::Ref<JSUQPaymentQueueTransactionObserver> self(this);
    _krxContext->evaluate([self, name, argument](JSContextRef js) {
        JSValueRef value = nullptr;
        if (argument) {
            JSValueRef exception = nullptr;
            value = argument(js, &exception);
            if (exception || !value) {
                _KRXLog(3, kKRXJSLogComponent, "Couldn't convert payment queue transactions to JS object for %@", name);
                return;
            }
        }
        std::vector<JSObjectRef> observers;
        {
            std::lock_guard guard(self->_lock);
            // Works on a copy, because a called observer may add or remove observers, which takes
            // _lock and changes the list.
            observers = self->_jsObservers;
        }
        for (JSObjectRef observer : observers) {
            JSValueRef exception = nullptr;
            // An exception from one observer is logged and the loop goes on, so the others still
            // get the call.
            if (!KRXInvokeFunctionOnJSObject(js, observer, name, value ? 1 : 0, value ? &value : nullptr, &exception) && exception)
                self->_krxContext->logException(js, exception);
        }
    });
}
