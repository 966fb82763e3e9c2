#include "platform/services/KRXStoreMediaToken.h"

#include "platform/base/Format.h"

#include <algorithm>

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

bool KRXStoreMediaToken::isExpired() const { return _expiration.timeIntervalSinceDate(pf::Date::now()) <= 0; }

double KRXStoreMediaToken::percentageOfLifetimeRemaining() const {
    if (_lifetime <= 0) return 0;
    const double remaining = _expiration.timeIntervalSinceDate(pf::Date::now());
    return std::clamp(remaining / _lifetime * 100, 0.0, 100.0);
}

std::string KRXStoreMediaToken::description() const {
    return pf::format("<KRXStoreMediaToken %@>", isValid() ? "valid" : "invalid");
}
