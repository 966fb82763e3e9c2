/*
 * Gives names to the codes used in errors of PFURLErrorDomain, so that callers can tell one kind
 * of failed load from another.
 */
#pragma once

#include <cstdint>

namespace pf {

// Codes of PFURLErrorDomain (platform/base/Error.h); the values are the foundation's.
inline constexpr int64_t PFURLErrorUnknown = -1;
// URLLoader's completions get this if the task was cancelled before they run, even when the
// transfer itself succeeded.
inline constexpr int64_t PFURLErrorCancelled = -999;
inline constexpr int64_t PFURLErrorBadURL = -1000;
inline constexpr int64_t PFURLErrorTimedOut = -1001;
inline constexpr int64_t PFURLErrorUnsupportedURL = -1002;
inline constexpr int64_t PFURLErrorCannotFindHost = -1003;
inline constexpr int64_t PFURLErrorCannotConnectToHost = -1004;
inline constexpr int64_t PFURLErrorNetworkConnectionLost = -1005;
inline constexpr int64_t PFURLErrorHTTPTooManyRedirects = -1007;
inline constexpr int64_t PFURLErrorResourceUnavailable = -1008;
inline constexpr int64_t PFURLErrorNotConnectedToInternet = -1009;
inline constexpr int64_t PFURLErrorBadServerResponse = -1011;
inline constexpr int64_t PFURLErrorUserCancelledAuthentication = -1012;
inline constexpr int64_t PFURLErrorCannotDecodeContentData = -1016;
// Reported when the announced or received body exceeds the request's maximumBodyLength; a limit of
// 0 means none.
inline constexpr int64_t PFURLErrorDataLengthExceedsMaximum = -1103;
inline constexpr int64_t PFURLErrorSecureConnectionFailed = -1200;
inline constexpr int64_t PFURLErrorServerCertificateUntrusted = -1202;
inline constexpr int64_t PFURLErrorClientCertificateRejected = -1205;

}  // namespace pf
