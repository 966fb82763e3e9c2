#include "accounts/KRXOAuth2TokenResponse.h"

#include "platform/foundation/JSON.h"

namespace {

std::optional<std::string> nonEmptyString(const pf::Value& value) {
    if (!value.isString() || value.stringValue().empty()) return std::nullopt;
    return value.stringValue();
}

}  // namespace

pf::Ref<pf::Error> KRXOAuth2TokenResponse::errorForErrorValue(const pf::Value& value) {
    int64_t code = kKRXOAuth2ErrorOther;
    if (value.isString() && value.stringValue() == "access_denied") code = kKRXOAuth2ErrorAccessDenied;
    if (value.isString() && value.stringValue() == "slow_down") code = kKRXOAuth2ErrorSlowDown;
    return pf::make<pf::Error>(kKRXOAuth2ErrorDomain, code);
}

pf::Ref<KRXOAuth2TokenResponse> KRXOAuth2TokenResponse::tokenResponseFromResponseData(int32_t statusCode,
                                                                                     const pf::Bytes& data) {
    auto response = pf::make<KRXOAuth2TokenResponse>();
    response->_statusCode = statusCode;
    pf::Ref<pf::Error> readError;
    std::optional<pf::Value> answer = pf::JSONObjectWithData(data, &readError);
    if (!answer) {
        response->_error = readError ? readError : pf::make<pf::Error>(kKRXOAuth2ErrorDomain, kKRXOAuth2ErrorOther);
        return response;
    }
    if (!answer->isDictionary()) return response;
    if (answer->containsKey("error")) {
        response->_error = errorForErrorValue((*answer)["error"]);
        return response;
    }
    response->_accessToken = nonEmptyString((*answer)["access_token"]);
    response->_refreshToken = nonEmptyString((*answer)["refresh_token"]);
    response->_expiresIn = double((*answer)["expires_in"].intValue());
    return response;
}

bool KRXOAuth2TokenResponse::grantsAccess() const { return _statusCode == 200 && !_error && _accessToken; }
