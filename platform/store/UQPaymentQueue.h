#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/store/UQPaymentTransaction.h"

#include <mutex>
#include <optional>
#include <vector>

class UQPaymentQueueClient;

// Told on the main queue of the queue's transactions as they change.
class UQPaymentTransactionObserver {
public:
    virtual ~UQPaymentTransactionObserver() = default;
    virtual void paymentQueueUpdatedTransactions(const std::vector<pf::Ref<UQPaymentTransaction>>& transactions) {}
    virtual void paymentQueueRemovedTransactions(const std::vector<pf::Ref<UQPaymentTransaction>>& transactions) {}
    virtual void paymentQueueRestoreCompletedTransactionsFailedWithError(const pf::Ref<pf::Error>& error) {}
    virtual void paymentQueueRestoreCompletedTransactionsFinished() {}
};

// The payments of one application (its client) with the store: buy through the bag's
// "inAppBuy" URL, restore through "inAppRestore". A payment needs a signed-in account.
class UQPaymentQueue final : public pf::Object {
public:
    explicit UQPaymentQueue(pf::Ref<UQPaymentQueueClient> client);

    static bool canMakePayments();
    void addTransactionObserver(pf::IWeak<UQPaymentTransactionObserver> observer);
    void removeTransactionObserver(const UQPaymentTransactionObserver* observer);
    // The transactions not finished yet.
    std::vector<pf::Ref<UQPaymentTransaction>> transactions() const;

    void addPayment(UQPayment payment);
    void finishTransaction(const pf::Ref<UQPaymentTransaction>& transaction);
    void restoreCompletedTransactions();
    // The same, telling the store which of the application's users asks (none: any).
    void restoreCompletedTransactionsWithApplicationUsername(const std::optional<std::string>& username);

private:
    ~UQPaymentQueue() override = default;
    void tellUpdated(std::vector<pf::Ref<UQPaymentTransaction>> transactions);
    std::vector<pf::IRef<UQPaymentTransactionObserver>> observers() const;

    const pf::Ref<UQPaymentQueueClient> _client;
    mutable std::mutex _mutex;
    std::vector<pf::IWeak<UQPaymentTransactionObserver>> _observers;
    std::vector<pf::Ref<UQPaymentTransaction>> _transactions;
};
