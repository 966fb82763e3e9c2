#include "platform/foundation/CachedURLResponse.h"

#include "platform/foundation/HTTPCacheControl.h"
#include "platform/foundation/HTTPURLResponse.h"

#include <algorithm>
#include <cstdlib>

namespace pf {

CachedURLResponse::CachedURLResponse(Ref<HTTPURLResponse> response, Bytes data,
                                     URLCacheStoragePolicy storagePolicy, Date responseTime)
    : _response(std::move(response)),
      _data(std::move(data)),
      _storagePolicy(storagePolicy),
      _responseTime(responseTime) {}

CachedURLResponse::~CachedURLResponse() = default;

double CachedURLResponse::freshnessLifetime() const {
    const HTTPHeaderFields& fields = _response->allHeaderFields();
    if (std::optional<double> maxAge = HTTPCacheControl(fields).seconds("max-age")) return *maxAge;
    std::optional<std::string> expires = fields.value("Expires");
    if (!expires) return 0;
    // An Expires that cannot be read means "already expired".
    std::optional<Date> expiry = Date::fromRFC1123(*expires);
    if (!expiry) return 0;
    Date date = Date::fromRFC1123(fields.value("Date").value_or("")).value_or(_responseTime);
    return std::max(0.0, expiry->timeIntervalSinceDate(date));
}

double CachedURLResponse::currentAgeAt(Date now) const {
    const HTTPHeaderFields& fields = _response->allHeaderFields();
    double apparentAge = 0;
    if (std::optional<Date> date = Date::fromRFC1123(fields.value("Date").value_or("")))
        apparentAge = std::max(0.0, _responseTime.timeIntervalSinceDate(*date));
    double ageValue = 0;
    std::string age = fields.value("Age").value_or("");
    if (!age.empty() && age.size() < 12 && age.find_first_not_of("0123456789") == std::string::npos)
        ageValue = std::strtod(age.c_str(), nullptr);
    return std::max(apparentAge, ageValue) + std::max(0.0, now.timeIntervalSinceDate(_responseTime));
}

bool CachedURLResponse::isFreshAt(Date now) const {
    const HTTPHeaderFields& fields = _response->allHeaderFields();
    HTTPCacheControl control(fields);
    if (control.has("no-cache")) return false;
    if (!fields.contains("Cache-Control") &&
        HTTPHeaderFields::namesEqual(fields.value("Pragma").value_or(""), "no-cache"))
        return false;
    return freshnessLifetime() > currentAgeAt(now);
}

bool CachedURLResponse::hasValidators() const {
    const HTTPHeaderFields& fields = _response->allHeaderFields();
    return fields.contains("ETag") || fields.contains("Last-Modified");
}

}  // namespace pf
