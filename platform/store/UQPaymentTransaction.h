#pragma once

#include "platform/base/Value.h"

#include "platform/base/Date.h"
#include "platform/base/Error.h"
#include "platform/base/Object.h"

#include <cstdint>
#include <string>

enum class UQPaymentTransactionState : int64_t { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3, Deferred = 4 };

// A payment: which product, how many.
struct UQPayment {
    std::string productIdentifier;
    int64_t quantity = 1;
    // What the application hands the store with the purchase (a dictionary of strings), or null.
    pf::Value requestParameters = {};
};

// One payment as the queue handles it.
class UQPaymentTransaction : public pf::Object {
public:
    explicit UQPaymentTransaction(UQPayment payment);

    const UQPayment& payment() const { return _payment; }
    virtual UQPaymentTransactionState transactionState() const { return _state; }
    virtual std::string transactionIdentifier() const { return _identifier; }
    virtual pf::Date transactionDate() const { return _date; }
    virtual pf::Ref<pf::Error> error() const { return _error; }

    // The queue's progress of the transaction.
    void setState(UQPaymentTransactionState state, std::string identifier = {}, pf::Ref<pf::Error> error = nullptr);

protected:
    ~UQPaymentTransaction() override = default;

private:
    const UQPayment _payment;
    UQPaymentTransactionState _state = UQPaymentTransactionState::Purchasing;
    std::string _identifier;
    pf::Date _date = pf::Date::now();
    pf::Ref<pf::Error> _error;
};
