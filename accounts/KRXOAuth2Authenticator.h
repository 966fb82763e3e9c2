#pragma once

#include "accounts/GXAuthenticator.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"

#include <functional>
#include <optional>
#include <string>

class KRXOAuth2Account;

// The grant a device code is exchanged with: the early device profile's.
inline constexpr const char* kKRXOAuth2DeviceGrantType = "http://oauth.net/grant_type/device/1.0";

// Signs an OAuth 2.0 account in at the service's token endpoint: with the refresh token once the
// account is set up, otherwise with the device code the user is approving elsewhere. The client
// and the endpoints come from the resources the owning channel supplies ("clientIDOAuth2",
// "clientSecretOAuth2", "tokenEndpointOAuth2"). An endpoint that is neither https nor plain http
// to 127.0.0.1 counts as missing: no request goes out and the attempt fails without an error.
class KRXOAuth2Authenticator : public GXAuthenticator {
public:
    // The finished exchange: the HTTP status (0 without an answer), the body, the load's error.
    using AnswerHandler = std::function<void(int32_t statusCode, const pf::Bytes& body, const pf::Ref<pf::Error>& error)>;

    explicit KRXOAuth2Authenticator(pf::Ref<GXAccount> account);

    std::optional<std::string> clientID() const;
    // Sent only when the resources give one: the device client is public.
    std::optional<std::string> clientSecret() const;
    std::optional<pf::URL> tokenEndpoint() const;

    std::optional<std::string> code() const;
    // No device code and no sign-in completed yet (so no refresh token to use).
    bool requiresCode() const;
    // Keeps the code; it lives `seconds` (1800 when 0 is given) from now on the monotonic clock.
    void setCodeWithExpiryTime(std::string code, double seconds);
    void _resetCode();
    double codeCreationTime() const;
    double codeExpiresIn() const;

    // POST requests to the token endpoint; nullopt when there is none (or no code or token).
    std::optional<pf::URLRequest> _makeTokenRequestFromCode(const std::string& code) const;
    std::optional<pf::URLRequest> _makeTokenRequestFromRefreshToken(const std::optional<std::string>& token) const;

    KRXOAuth2Account* oauthAccount() const;

protected:
    ~KRXOAuth2Authenticator() override;

    void _sendAuthenticationRequest() override;
    void _processAuthenticationSucceeded() override;
    void _processAuthenticationFailedWithError(const pf::Ref<pf::Error>& error) override;
    // Work a subclass finishes before the sign-in counts as done; `done(true)` lets it count.
    virtual void _handlePostTokenGenerationWithCompletionHandler(std::function<void(bool)> done) { done(true); }

    // The URL of the resource `key` when it is one the box may send secrets to.
    std::optional<pf::URL> endpointForKey(const std::string& key) const;
    // A form POST of the service: the content type, the cache left alone, a 60 s time-out.
    static pf::URLRequest formRequest(const pf::URL& url, const std::string& body);
    // Sends the request; `handler` runs once, on the main thread when `onMainThread`, else on a
    // worker. Answers longer than kKRXOAuth2MaximumAnswerLength fail.
    static void loadRequest(const pf::URLRequest& request, bool onMainThread, AnswerHandler handler);
    // Ends a failure that came outside a token attempt (the code request) like one inside it.
    void failCodeRequest(const pf::Ref<pf::Error>& error);

private:
    void tokenAnswerArrived(int32_t statusCode, const pf::Bytes& body, const pf::Ref<pf::Error>& error, bool refresh);

    mutable std::mutex _codeLock;
    double _codeCreationTime = 0;
    double _codeExpiresIn = 0;
    std::optional<std::string> _code;
};
