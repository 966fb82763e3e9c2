#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

// Errors of the OAuth 2.0 sign-in, made from the "error" member of the service's answers.
inline constexpr const char* kKRXOAuth2ErrorDomain = "com.zelto.vimmera.authentication.oauth2";
inline constexpr int64_t kKRXOAuth2ErrorOther = 0;  // approval still pending, expired, anything else
inline constexpr int64_t kKRXOAuth2ErrorAccessDenied = 1;
inline constexpr int64_t kKRXOAuth2ErrorSlowDown = 2;

// The largest answer of the service that is read; a longer one fails.
inline constexpr size_t kKRXOAuth2MaximumAnswerLength = 64 * 1024;

// One answer of the token endpoint, read.
class KRXOAuth2TokenResponse final : public pf::Object {
public:
    // The body is read as JSON (a lone value too): when it is not JSON, only `error` is set, to
    // the reader's error. An "error" member becomes an error of the domain above, whatever the
    // status; otherwise the tokens and the lifetime are taken from the answer.
    static pf::Ref<KRXOAuth2TokenResponse> tokenResponseFromResponseData(int32_t statusCode, const pf::Bytes& data);
    // The error of an "error" member's value.
    static pf::Ref<pf::Error> errorForErrorValue(const pf::Value& value);

    std::optional<std::string> accessToken() const { return _accessToken; }
    std::optional<std::string> refreshToken() const { return _refreshToken; }
    pf::Ref<pf::Error> error() const { return _error; }
    double expiresIn() const { return _expiresIn; }
    int32_t statusCode() const { return _statusCode; }
    // A sign-in: HTTP 200, no error and a non-empty access token.
    bool grantsAccess() const;

private:
    ~KRXOAuth2TokenResponse() override = default;

    std::optional<std::string> _accessToken;
    std::optional<std::string> _refreshToken;
    pf::Ref<pf::Error> _error;
    double _expiresIn = 0;
    int32_t _statusCode = 0;
};
