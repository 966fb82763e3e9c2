#include "accounts/KRXOAuth2DPAuthenticator.h"

#include "accounts/GXAccount.h"
#include "accounts/KRXOAuth2DPAuthenticationController.h"
#include "accounts/KRXOAuth2TokenResponse.h"
#include "platform/base/Strings.h"
#include "platform/foundation/JSON.h"
#include "platform/services/KRXMainThread.h"

#include <algorithm>

namespace {

// The service may not be asked more often than this, whatever it says.
constexpr double kShortestInterval = 5;

std::optional<std::string> nonEmptyMember(const pf::Value& answer, const char* name) {
    const pf::Value& value = answer[name];
    if (!value.isString() || value.stringValue().empty()) return std::nullopt;
    return value.stringValue();
}

}  // namespace

KRXOAuth2DPAuthenticator::KRXOAuth2DPAuthenticator(pf::Ref<GXAccount> account)
    : KRXOAuth2Authenticator(std::move(account)) {}

KRXOAuth2DPAuthenticator::~KRXOAuth2DPAuthenticator() = default;

std::optional<std::string> KRXOAuth2DPAuthenticator::oauthScope() const {
    pf::Value scope = resourceForKeyDefaultValue("scopeOAuth2DP", pf::Value());
    return scope.isString() ? std::optional<std::string>(scope.stringValue()) : std::nullopt;
}

std::optional<pf::URL> KRXOAuth2DPAuthenticator::deviceEndpoint() const {
    return endpointForKey("deviceEndpointOAuth2DP");
}

pf::Ref<GXAuthenticationController> KRXOAuth2DPAuthenticator::_makeAuthenticationController() {
    return pf::make<KRXOAuth2DPAuthenticationController>(pf::Ref<KRXOAuth2DPAuthenticator>(this), resources());
}

KRXOAuth2DPAuthenticationController* KRXOAuth2DPAuthenticator::codeScreen() const {
    return dynamic_cast<KRXOAuth2DPAuthenticationController*>(authenticationController().get());
}

std::optional<pf::URLRequest> KRXOAuth2DPAuthenticator::_makeCodeRequest() const {
    std::optional<pf::URL> endpoint = deviceEndpoint();
    if (!endpoint) return std::nullopt;
    std::string body = "client_id=" + pf::percentEncode(clientID().value_or("")) +
                       "&scope=" + pf::percentEncode(oauthScope().value_or(""));
    return formRequest(*endpoint, body);
}

void KRXOAuth2DPAuthenticator::generateCode() {
    std::optional<pf::URLRequest> request = _makeCodeRequest();
    pf::Ref<KRXOAuth2DPAuthenticator> self(this);
    if (!request) {
        KRXPerformBlockOnMainThread([self] { self->failCodeRequest(nullptr); });
        return;
    }
    loadRequest(*request, true, [self](int32_t status, const pf::Bytes& body, const pf::Ref<pf::Error>& error) {
        self->_codeDocumentReady(status, body, error);
    });
}

void KRXOAuth2DPAuthenticator::_codeDocumentReady(int32_t statusCode, const pf::Bytes& body,
                                                 const pf::Ref<pf::Error>& error) {
    if (error) {
        failCodeRequest(error);
        return;
    }
    pf::Ref<pf::Error> readError;
    std::optional<pf::Value> answer = pf::JSONObjectWithData(body, &readError);
    if (!answer) {
        failCodeRequest(readError);
        return;
    }
    if (answer->isDictionary() && answer->containsKey("error")) {
        failCodeRequest(KRXOAuth2TokenResponse::errorForErrorValue((*answer)["error"]));
        return;
    }
    std::optional<std::string> deviceCode = nonEmptyMember(*answer, "device_code");
    std::optional<std::string> userCode = nonEmptyMember(*answer, "user_code");
    std::optional<std::string> address = nonEmptyMember(*answer, "verification_url");
    if (statusCode != 200 || !deviceCode || !userCode || !address) {
        failCodeRequest(nullptr);
        return;
    }
    setCodeWithExpiryTime(*deviceCode, double((*answer)["expires_in"].intValue()));
    double interval = std::max(kShortestInterval, double((*answer)["interval"].intValue()));
    if (KRXOAuth2DPAuthenticationController* screen = codeScreen())
        screen->authenticateAtIntervalUserCodeVerificationURL(interval, *userCode, *address);
}

void KRXOAuth2DPAuthenticator::_processAuthenticationFailedWithError(const pf::Ref<pf::Error>& error) {
    if (error && error->domain() == kKRXOAuth2ErrorDomain && error->code() == kKRXOAuth2ErrorSlowDown) {
        // Ahead of the failure's delivery, so the next poll already waits longer.
        pf::Ref<KRXOAuth2DPAuthenticator> self(this);
        KRXPerformBlockOnMainThread([self] {
            if (KRXOAuth2DPAuthenticationController* screen = self->codeScreen()) screen->slowDown();
        });
    }
    KRXOAuth2Authenticator::_processAuthenticationFailedWithError(error);
}
