#include "platform/services/KRXStoreMediaToken.h"

#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"

#include <algorithm>

KRXStoreMediaToken::KRXStoreMediaToken(std::string string, pf::Date expirationDate, double lifetime)
    : _string(std::move(string)),
      _expiration(expirationDate),
      _lifetime(lifetime),
      _expiresAtBootTime(pf::Clock::currentBootTime() + expirationDate.timeIntervalSinceDate(pf::Clock::currentDate())) {}

pf::Ref<KRXStoreMediaToken> KRXStoreMediaToken::invalidCopy() const {
    auto copy = pf::make<KRXStoreMediaToken>(_string, _expiration, _lifetime);
    copy->_expiresAtBootTime = _expiresAtBootTime;  // the same token: the same time left
    copy->_valid = false;
    return copy;
}

double KRXStoreMediaToken::secondsRemaining() const { return _expiresAtBootTime - pf::Clock::currentBootTime(); }

bool KRXStoreMediaToken::willExpireWithin(double interval) const {
    if (!isValid()) return true;
    return secondsRemaining() < interval;
}

bool KRXStoreMediaToken::isExpired() const { return secondsRemaining() <= 0; }

double KRXStoreMediaToken::percentageOfLifetimeRemaining() const {
    if (_lifetime <= 0) return 0;
    return std::clamp(secondsRemaining() / _lifetime * 100, 0.0, 100.0);
}

std::string KRXStoreMediaToken::description() const {
    return pf::format("<KRXStoreMediaToken %@>", isValid() ? "valid" : "invalid");
}
