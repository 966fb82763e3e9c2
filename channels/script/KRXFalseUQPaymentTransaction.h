#pragma once

#include "platform/store/UQPaymentTransaction.h"

// The failed transaction an ask-to-buy account gets in a channel that does not allow it: the
// payment never reaches the store.
class KRXFalseUQPaymentTransaction final : public UQPaymentTransaction {
public:
    static constexpr const char* kTransactionIdentifier = "KRX-ATB-NOT-ALLOWED";

    explicit KRXFalseUQPaymentTransaction(UQPayment payment) : UQPaymentTransaction(std::move(payment)) {}

    UQPaymentTransactionState transactionState() const override { return UQPaymentTransactionState::Failed; }
    std::string transactionIdentifier() const override { return kTransactionIdentifier; }
    pf::Date transactionDate() const override { return pf::Date::now(); }
    pf::Ref<pf::Error> error() const override;

private:
    ~KRXFalseUQPaymentTransaction() override = default;
};
