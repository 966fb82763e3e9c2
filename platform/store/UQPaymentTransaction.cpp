#include "platform/store/UQPaymentTransaction.h"

UQPaymentTransaction::UQPaymentTransaction(UQPayment payment) : _payment(std::move(payment)) {}

void UQPaymentTransaction::setState(UQPaymentTransactionState state, std::string identifier, pf::Ref<pf::Error> error) {
    _state = state;
    if (!identifier.empty()) _identifier = std::move(identifier);
    _error = std::move(error);
    _date = pf::Date::now();
}
