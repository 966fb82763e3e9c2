#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/HTTPHeaderFields.h"

namespace pf {

class HTTPURLResponse;

// Where a cached response may be kept; the values are the foundation's.
enum class URLCacheStoragePolicy {
    Allowed = 0,              // memory and disk
    AllowedInMemoryOnly = 1,
    NotAllowed = 2,
};

// A response and its body as the cache keeps them, with the moment it was received, which the
// HTTP freshness rules (RFC 9111 section 4.2) count from.
class CachedURLResponse final : public Object {
public:
    CachedURLResponse(Ref<HTTPURLResponse> response, Bytes data,
                      URLCacheStoragePolicy storagePolicy = URLCacheStoragePolicy::Allowed,
                      Date responseTime = Date::now());

    const Ref<HTTPURLResponse>& response() const { return _response; }
    const Bytes& data() const { return _data; }
    URLCacheStoragePolicy storagePolicy() const { return _storagePolicy; }
    Date responseTime() const { return _responseTime; }

    // The request fields named by the response's Vary field, as the request that stored it had
    // them; a later request must match them to be answered.
    const HTTPHeaderFields& varyingRequestFields() const { return _varyingRequestFields; }
    void setVaryingRequestFields(HTTPHeaderFields fields) { _varyingRequestFields = std::move(fields); }

    // Seconds the response stays fresh: max-age, else Expires less Date; 0 without either (no
    // heuristic freshness is guessed).
    double freshnessLifetime() const;
    // Seconds old at `now`, counting an Age field and the server's Date.
    double currentAgeAt(Date now) const;
    // Fresh and not marked no-cache: may answer without asking the server.
    bool isFreshAt(Date now) const;
    // An ETag or Last-Modified to revalidate with.
    bool hasValidators() const;

private:
    ~CachedURLResponse() override;

    Ref<HTTPURLResponse> _response;
    Bytes _data;
    URLCacheStoragePolicy _storagePolicy;
    Date _responseTime;
    HTTPHeaderFields _varyingRequestFields;
};

}  // namespace pf
