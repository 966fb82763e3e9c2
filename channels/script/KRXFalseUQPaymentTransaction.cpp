#include "channels/script/KRXFalseUQPaymentTransaction.h"

#include "platform/store/UQProduct.h"

pf::Ref<pf::Error> KRXFalseUQPaymentTransaction::error() const {
    return pf::Error::errorWithDomainCodeUserInfo(UQErrorDomain, UQErrorPaymentNotAllowed);
}
