#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"

#include <string>

// A token that lets a client play store media until it expires. A credential: the text is never
// part of the description.
//
// The expiration date is the server's calendar time, kept for whoever shows it. What is left of
// the token is counted on the boot-time clock from when it was made: a step of the box's date
// neither ends it early nor keeps it past its time, and a box that sleeps counts the sleep. A
// token lives in memory only, so nothing of it has to outlast a restart.
class KRXStoreMediaToken final : public pf::Object {
public:
    KRXStoreMediaToken(std::string string, pf::Date expirationDate, double lifetime);

    const std::string& stringValue() const { return _string; }
    pf::Date expirationDate() const { return _expiration; }
    double lifetime() const { return _lifetime; }
    bool isValid() const { return _valid && !_string.empty(); }
    // The same token marked invalid, so that the service fetches a new one.
    pf::Ref<KRXStoreMediaToken> invalidCopy() const;
    // True when it is invalid or expires before `interval` seconds from now have passed.
    bool willExpireWithin(double interval) const;
    bool isExpired() const;
    // What is left of the lifetime, 0 to 100; 0 for a token without a lifetime.
    double percentageOfLifetimeRemaining() const;

    std::string description() const override;

private:
    ~KRXStoreMediaToken() override = default;
    const std::string _string;
    const pf::Date _expiration;
    const double _lifetime;
    double _expiresAtBootTime;
    bool _valid = true;
    double secondsRemaining() const;
};
