#include "accounts/KRXOAuth2Authenticator.h"

#include "accounts/KRXOAuth2Account.h"
#include "accounts/KRXOAuth2TokenResponse.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLError.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLTask.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVStoreConfiguration.h"

namespace {

constexpr double kRequestTimeout = 60;
constexpr double kDefaultCodeLifetime = 1800;
// The foundation's code for a body longer than the reader takes.
constexpr int64_t kAnswerTooLarge = -1103;

std::string encoded(const std::optional<std::string>& value) { return pf::percentEncode(value.value_or("")); }

std::optional<std::string> nonEmptyText(const pf::Value& value) {
    if (!value.isString() || value.stringValue().empty()) return std::nullopt;
    return value.stringValue();
}

// The service's answers carry tokens: neither cookies nor the shared cache (which would keep
// them on disk) take part.
pf::Ref<pf::URLLoader> loader() {
    static pf::Ref<pf::URLLoader>& shared = pf::neverDestroyed(pf::make<pf::URLLoader>(nullptr, nullptr));
    return shared;
}

// Collects an answer up to the cap and reports it once.
class CappedAnswer final : public pf::URLTaskClient {
public:
    explicit CappedAnswer(std::function<void(int32_t, pf::Bytes, pf::Ref<pf::Error>)> done) : _done(std::move(done)) {}

    void taskDidReceiveResponse(pf::URLTask& task, const pf::Ref<pf::HTTPURLResponse>& response) override {
        _status = response ? response->statusCode() : 0;
        if (response && response->expectedContentLength() > int64_t(kKRXOAuth2MaximumAnswerLength)) stop(task);
    }
    void taskDidReceiveData(pf::URLTask& task, const pf::Bytes& data) override {
        if (_tooLarge) return;
        if (data.size() > kKRXOAuth2MaximumAnswerLength - _body.size()) {
            stop(task);
            return;
        }
        _body.insert(_body.end(), data.begin(), data.end());
    }
    void taskDidComplete(pf::URLTask& task, const pf::Ref<pf::Error>& error) override {
        (void)task;
        auto done = std::move(_done);
        _done = nullptr;
        if (!done) return;
        if (_tooLarge)
            done(_status, {}, pf::Error::withDescription(pf::PFURLErrorDomain, kAnswerTooLarge, "The answer is too large."));
        else if (error)
            done(0, {}, error);
        else
            done(_status, std::move(_body), nullptr);
    }

private:
    void stop(pf::URLTask& task) {
        _tooLarge = true;
        _body.clear();
        task.cancel();
    }

    std::function<void(int32_t, pf::Bytes, pf::Ref<pf::Error>)> _done;
    int32_t _status = 0;
    pf::Bytes _body;
    bool _tooLarge = false;
};

}  // namespace

KRXOAuth2Authenticator::KRXOAuth2Authenticator(pf::Ref<GXAccount> account) : GXAuthenticator(std::move(account)) {}

KRXOAuth2Authenticator::~KRXOAuth2Authenticator() = default;

KRXOAuth2Account* KRXOAuth2Authenticator::oauthAccount() const {
    return dynamic_cast<KRXOAuth2Account*>(account().get());
}

std::optional<std::string> KRXOAuth2Authenticator::clientID() const {
    return nonEmptyText(resourceForKeyDefaultValue("clientIDOAuth2", pf::Value()));
}

std::optional<std::string> KRXOAuth2Authenticator::clientSecret() const {
    return nonEmptyText(resourceForKeyDefaultValue("clientSecretOAuth2", pf::Value()));
}

std::optional<pf::URL> KRXOAuth2Authenticator::tokenEndpoint() const { return endpointForKey("tokenEndpointOAuth2"); }

std::optional<pf::URL> KRXOAuth2Authenticator::endpointForKey(const std::string& key) const {
    std::optional<std::string> text = nonEmptyText(resourceForKeyDefaultValue(key, pf::Value()));
    if (!text) return std::nullopt;
    pf::URL url = pf::URL::URLWithString(*text);
    if (!url || url.host().empty()) return std::nullopt;
    if (url.mayCarrySecrets()) return url;
    return std::nullopt;
}

// MARK: The device code

std::optional<std::string> KRXOAuth2Authenticator::code() const {
    std::lock_guard lock(_codeLock);
    return _code;
}

bool KRXOAuth2Authenticator::requiresCode() const {
    if (code()) return false;
    pf::Ref<GXAccount> current = account();
    return !current || !current->accountOptionsSet();
}

void KRXOAuth2Authenticator::setCodeWithExpiryTime(std::string code, double seconds) {
    std::lock_guard lock(_codeLock);
    _code = std::move(code);
    _codeCreationTime = pf::Clock::currentUptime();
    _codeExpiresIn = seconds > 0 ? seconds : kDefaultCodeLifetime;
}

void KRXOAuth2Authenticator::_resetCode() {
    std::lock_guard lock(_codeLock);
    _code.reset();
    _codeCreationTime = 0;
    _codeExpiresIn = 0;
}

double KRXOAuth2Authenticator::codeCreationTime() const {
    std::lock_guard lock(_codeLock);
    return _codeCreationTime;
}

double KRXOAuth2Authenticator::codeExpiresIn() const {
    std::lock_guard lock(_codeLock);
    return _codeExpiresIn;
}

// MARK: Requests

pf::URLRequest KRXOAuth2Authenticator::formRequest(const pf::URL& url, const std::string& body) {
    pf::URLRequest request(url, pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, kRequestTimeout);
    request.setHTTPMethod("POST");
    request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    request.setHTTPBody(pf::Bytes(body.begin(), body.end()));
    request.setHTTPShouldHandleCookies(false);
    // A redirect could take the form (and its secrets) to any host: the answer stands as it came.
    request.setHTTPShouldFollowRedirects(false);
    std::string anchors = QVStoreConfiguration::extraTrustAnchorFile();
    if (!anchors.empty()) request.setExtraTrustAnchorFile(anchors);
    return request;
}

std::optional<pf::URLRequest> KRXOAuth2Authenticator::_makeTokenRequestFromCode(const std::string& code) const {
    std::optional<pf::URL> endpoint = tokenEndpoint();
    if (!endpoint || code.empty()) return std::nullopt;
    std::string body = "code=" + encoded(code) + "&client_id=" + encoded(clientID());
    if (std::optional<std::string> secret = clientSecret()) body += "&client_secret=" + encoded(secret);
    body += "&grant_type=" + encoded(std::string(kKRXOAuth2DeviceGrantType));
    return formRequest(*endpoint, body);
}

std::optional<pf::URLRequest> KRXOAuth2Authenticator::_makeTokenRequestFromRefreshToken(
    const std::optional<std::string>& token) const {
    std::optional<pf::URL> endpoint = tokenEndpoint();
    if (!endpoint || !token || token->empty()) return std::nullopt;
    std::string body = "refresh_token=" + encoded(token) + "&client_id=" + encoded(clientID());
    if (std::optional<std::string> secret = clientSecret()) body += "&client_secret=" + encoded(secret);
    body += "&grant_type=refresh_token";
    return formRequest(*endpoint, body);
}

void KRXOAuth2Authenticator::loadRequest(const pf::URLRequest& request, bool onMainThread, AnswerHandler handler) {
    // Scheme, host and path only: the rest may carry what the request is about.
    const pf::URL& url = request.url();
    std::string place = url.scheme() + "://" + url.host() + url.path();
    auto client = std::make_shared<CappedAnswer>(
        [handler = std::move(handler), onMainThread, place](int32_t status, pf::Bytes body, pf::Ref<pf::Error> error) {
            if (error) _KRXLog(3, "GXLog", "OAuth2: %@ failed (%@ %ld)", place, error->domain(), long(error->code()));
            auto deliver = [handler, status, body = std::move(body), error] { handler(status, body, error); };
            if (onMainThread)
                KRXPerformBlockOnMainThread(std::move(deliver));
            else
                pf::DispatchQueue::global()->async(std::move(deliver));
        });
    loader()->startTask(request, client);
}

void KRXOAuth2Authenticator::_sendAuthenticationRequest() {
    pf::Ref<KRXOAuth2Account> current(oauthAccount());
    std::optional<pf::URLRequest> request;
    const bool refresh = current && current->accountOptionsSet();
    if (refresh) {
        request = _makeTokenRequestFromRefreshToken(current->refreshToken());
    } else if (pf::Clock::currentUptime() - codeCreationTime() >= codeExpiresIn()) {
        // The code has run out (or there is none): the user has to start over.
        _resetCode();
        _handleAuthenticationFailedWithError(nullptr);
        return;
    } else {
        request = _makeTokenRequestFromCode(code().value_or(""));
    }
    if (!request) {
        _handleAuthenticationFailedWithError(nullptr);
        return;
    }
    pf::Ref<KRXOAuth2Authenticator> self(this);
    loadRequest(*request, false, [self, refresh](int32_t status, const pf::Bytes& body, const pf::Ref<pf::Error>& error) {
        self->tokenAnswerArrived(status, body, error, refresh);
    });
}

void KRXOAuth2Authenticator::tokenAnswerArrived(int32_t statusCode, const pf::Bytes& body,
                                                const pf::Ref<pf::Error>& error, bool refresh) {
    if (error) {
        _handleAuthenticationFailedWithError(error);
        return;
    }
    pf::Ref<KRXOAuth2TokenResponse> answer = KRXOAuth2TokenResponse::tokenResponseFromResponseData(statusCode, body);
    if (pf::Ref<pf::Error> refused = answer->error()) {
        // The service refused the refresh token itself: the account has to be set up again.
        if (refresh && refused->domain() == kKRXOAuth2ErrorDomain)
            refused = pf::make<pf::Error>(refused->domain(), refused->code(),
                                          pf::Value::dictionary({{GXAuthenticationCredentialsRejected, true}}));
        _handleAuthenticationFailedWithError(refused);
        return;
    }
    if (!answer->grantsAccess()) {
        _handleAuthenticationFailedWithError(nullptr);
        return;
    }
    _resetCode();
    pf::Ref<KRXOAuth2Account> current(oauthAccount());
    if (current) {
        current->setAccessToken(answer->accessToken());
        // A refresh answer without a new refresh token keeps the one the account has.
        if (answer->refreshToken() && answer->refreshToken() != current->refreshToken()) {
            current->setRefreshToken(answer->refreshToken());
            current->markAsDirty();
        }
    }
    pf::Ref<KRXOAuth2Authenticator> self(this);
    _handlePostTokenGenerationWithCompletionHandler([self](bool done) {
        if (done) self->_handleAuthenticationSucceeded();
    });
}

// MARK: Results

void KRXOAuth2Authenticator::_processAuthenticationSucceeded() {
    pf::Ref<GXAccount> current = account();
    _setAccountChangedState(current && current->accountOptionsSet() ? 2 : 1);
    GXAuthenticator::_processAuthenticationSucceeded();
}

void KRXOAuth2Authenticator::_processAuthenticationFailedWithError(const pf::Ref<pf::Error>& error) {
    if (error && error->domain() == kKRXOAuth2ErrorDomain && error->code() == kKRXOAuth2ErrorAccessDenied) _resetCode();
    GXAuthenticator::_processAuthenticationFailedWithError(error);
}

void KRXOAuth2Authenticator::failCodeRequest(const pf::Ref<pf::Error>& error) {
    // A code request runs outside a token attempt; when none is under way its failure is
    // delivered the way an attempt's would be.
    if (isAuthenticating())
        _handleAuthenticationFailedWithError(error);
    else
        _processAuthenticationFailedWithError(error);
}
