#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"

#include <string>

// A resolved playback URL of a shared video and when it stops being valid.
class KRXHalvernMediaURLCacheRecord final : public pf::Object {
public:
    KRXHalvernMediaURLCacheRecord(std::string url, pf::Date expiration)
        : _url(std::move(url)), _expiration(expiration) {}

    const std::string& url() const { return _url; }
    const pf::Date& expiration() const { return _expiration; }

private:
    ~KRXHalvernMediaURLCacheRecord() override = default;

    const std::string _url;
    const pf::Date _expiration;
};
