#pragma once

#include "accounts/KRXOAuth2Authenticator.h"

class KRXOAuth2DPAuthenticationController;

// The device flow: asks the service's device endpoint ("deviceEndpointOAuth2DP", scope
// "scopeOAuth2DP") for a user code, which the code screen shows and then polls for.
class KRXOAuth2DPAuthenticator : public KRXOAuth2Authenticator {
public:
    explicit KRXOAuth2DPAuthenticator(pf::Ref<GXAccount> account);

    std::optional<std::string> oauthScope() const;
    std::optional<pf::URL> deviceEndpoint() const;
    // The code request; nullopt without a device endpoint.
    std::optional<pf::URLRequest> _makeCodeRequest() const;

    // Asks for a code; the answer goes to the code screen (main thread).
    void generateCode();
    void _codeDocumentReady(int32_t statusCode, const pf::Bytes& body, const pf::Ref<pf::Error>& error);

protected:
    ~KRXOAuth2DPAuthenticator() override;

    pf::Ref<GXAuthenticationController> _makeAuthenticationController() override;
    void _processAuthenticationFailedWithError(const pf::Ref<pf::Error>& error) override;

private:
    KRXOAuth2DPAuthenticationController* codeScreen() const;
};
