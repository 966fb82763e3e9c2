#include "platform/store/UQPaymentQueue.h"

#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVStoreConfiguration.h"
#include "platform/store/UQPaymentQueueClient.h"
#include "platform/store/UQProduct.h"
#include "platform/store/QVPropertyListRequest.h"

#include <algorithm>

UQPaymentQueue::UQPaymentQueue(pf::Ref<UQPaymentQueueClient> client) : _client(std::move(client)) {}

bool UQPaymentQueue::canMakePayments() {
    return QVStoreConfiguration::isStoreConfigured() && QVAccountStore::defaultStore()->activeAccount() != nullptr;
}

void UQPaymentQueue::addTransactionObserver(pf::IWeak<UQPaymentTransactionObserver> observer) {
    std::lock_guard lock(_mutex);
    _observers.push_back(std::move(observer));
}

void UQPaymentQueue::removeTransactionObserver(const UQPaymentTransactionObserver* observer) {
    std::lock_guard lock(_mutex);
    std::erase_if(_observers, [&](const pf::IWeak<UQPaymentTransactionObserver>& o) {
        auto strong = o.strongRef();
        return !strong || strong.get() == observer;
    });
}

std::vector<pf::IRef<UQPaymentTransactionObserver>> UQPaymentQueue::observers() const {
    std::lock_guard lock(_mutex);
    std::vector<pf::IRef<UQPaymentTransactionObserver>> strong;
    for (const auto& observer : _observers)
        if (auto o = observer.strongRef()) strong.push_back(o);
    return strong;
}

std::vector<pf::Ref<UQPaymentTransaction>> UQPaymentQueue::transactions() const {
    std::lock_guard lock(_mutex);
    return _transactions;
}

void UQPaymentQueue::tellUpdated(std::vector<pf::Ref<UQPaymentTransaction>> transactions) {
    for (const auto& observer : observers()) observer->paymentQueueUpdatedTransactions(transactions);
}

void UQPaymentQueue::addPayment(UQPayment payment) {
    auto transaction = pf::make<UQPaymentTransaction>(payment);
    {
        std::lock_guard lock(_mutex);
        _transactions.push_back(transaction);
    }
    tellUpdated({transaction});
    if (!canMakePayments()) {
        transaction->setState(UQPaymentTransactionState::Failed, {},
                              pf::Error::withDescription(UQErrorDomain, UQErrorPaymentNotAllowed, "Payments are not allowed."));
        tellUpdated({transaction});
        return;
    }
    pf::Ref<UQPaymentQueue> protectedThis(this);
    pf::Value body = pf::Value::dictionary({{"productIdentifier", payment.productIdentifier},
                                            {"quantity", payment.quantity},
                                            {"bundleIdentifier", _client ? _client->bundleIdentifier : std::string()}});
    if (payment.requestParameters.isDictionary()) body.setObjectForKey(payment.requestParameters, "requestParameters");
    QVPostPropertyListToStore("inAppBuy", body, [protectedThis, transaction](pf::Value answer, pf::Ref<pf::Error> error) {
        if (!error && answer["status"].intValue(-1) != 0)
            error = pf::Error::withDescription(UQErrorDomain, UQErrorStoreProductNotAvailable,
                                               answer["customerMessage"].stringValue("The product is not available."));
        if (error)
            transaction->setState(UQPaymentTransactionState::Failed, {}, error);
        else
            transaction->setState(UQPaymentTransactionState::Purchased,
                                  answer["transaction"]["transactionIdentifier"].stringValue());
        protectedThis->tellUpdated({transaction});
    });
}

void UQPaymentQueue::finishTransaction(const pf::Ref<UQPaymentTransaction>& transaction) {
    if (!transaction) return;
    {
        std::lock_guard lock(_mutex);
        auto found = std::find(_transactions.begin(), _transactions.end(), transaction);
        if (found == _transactions.end()) return;
        _transactions.erase(found);
    }
    for (const auto& observer : observers()) observer->paymentQueueRemovedTransactions({transaction});
}

void UQPaymentQueue::restoreCompletedTransactions() { restoreCompletedTransactionsWithApplicationUsername(std::nullopt); }

void UQPaymentQueue::restoreCompletedTransactionsWithApplicationUsername(const std::optional<std::string>& username) {
    pf::Ref<UQPaymentQueue> protectedThis(this);
    pf::Value body = pf::Value::dictionary({{"bundleIdentifier", _client ? _client->bundleIdentifier : std::string()}});
    if (username) body.setObjectForKey(*username, "applicationUsername");
    QVPostPropertyListToStore("inAppRestore", body, [protectedThis](pf::Value answer, pf::Ref<pf::Error> error) {
        if (error) {
            for (const auto& observer : protectedThis->observers())
                observer->paymentQueueRestoreCompletedTransactionsFailedWithError(error);
            return;
        }
        std::vector<pf::Ref<UQPaymentTransaction>> restored;
        for (const auto& entry : answer["transactions"].arrayValue()) {
            auto transaction = pf::make<UQPaymentTransaction>(UQPayment{entry["productIdentifier"].stringValue(), 1});
            transaction->setState(UQPaymentTransactionState::Restored, entry["transactionIdentifier"].stringValue());
            restored.push_back(transaction);
        }
        {
            std::lock_guard lock(protectedThis->_mutex);
            protectedThis->_transactions.insert(protectedThis->_transactions.end(), restored.begin(), restored.end());
        }
        if (!restored.empty()) protectedThis->tellUpdated(restored);
        for (const auto& observer : protectedThis->observers()) observer->paymentQueueRestoreCompletedTransactionsFinished();
    });
}
