#pragma once

#include <cstdint>

// Failures of requests to the watch-list service: the HTTP status in its own domain, and the
// client's own faults.
inline constexpr const char* QMKNetworkErrorDomain = "QMKNetworkError";
inline constexpr const char* QMKNetworkRequestInternalErrorDomain = "QMKNetworkRequestInternalError";
// The request could not be made, or would have gone to a host the store does not vouch for.
inline constexpr int64_t QMKNetworkRequestInternalErrorRequestNotMade = 80;
// A 2xx reply whose body could not be read as what the request expects.
inline constexpr int64_t QMKNetworkRequestInternalErrorUndecodable = 81;
