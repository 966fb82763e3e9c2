#include "platform/services/KRXStoreMediaToken.h"

#include "platform/base/Format.h"

KRXStoreMediaToken::KRXStoreMediaToken(std::string string, pf::Date expirationDate, double lifetime)
    : _string(std::move(string)), _expiration(expirationDate), _lifetime(lifetime) {}

pf::Ref<KRXStoreMediaToken> KRXStoreMediaToken::invalidCopy() const {
    auto copy = pf::make<KRXStoreMediaToken>(_string, _expiration, _lifetime);
    copy->_valid = false;
    return copy;
}

bool KRXStoreMediaToken::willExpireWithin(double interval) const {
    if (!isValid()) return true;
    return _expiration.timeIntervalSinceDate(pf::Date::now()) < interval;
}

std::string KRXStoreMediaToken::description() const {
    return pf::format("<KRXStoreMediaToken %@>", isValid() ? "valid" : "invalid");
}
