#pragma once

#include "accounts/KRXSharedCredentialsAuthenticator.h"
#include "platform/accounts/SystemAccountStore.h"

#include <cstdint>
#include <mutex>

class KRXParvelAccount;
namespace pf {
class SystemAccount;
}

// The cloud sign-in's errors, framework error codes: the account is not set up for the photo
// service; the service's refusals; a failure without a reason of its own; a wrong user name or
// password; terms declined; an invalid two-step token.
inline constexpr int32_t kParvelErrorNotProvisioned = 1401;
inline constexpr int32_t kParvelErrorUnsupportedDevice = 1402;
inline constexpr int32_t kParvelErrorInvalidSignature = 1403;
inline constexpr int32_t kParvelErrorRegionDenied = 1404;
inline constexpr int32_t kParvelErrorAccountDisabled = 1405;
inline constexpr int32_t kParvelErrorMissingInformation = 1406;
inline constexpr int32_t kParvelErrorTermsUpdate = 1407;
inline constexpr int32_t kParvelErrorOther = 1408;
inline constexpr int32_t kParvelErrorWrongPassword = 1409;
inline constexpr int32_t kParvelErrorTermsDeclined = 1410;
inline constexpr int32_t kParvelErrorInvalidTwoStepToken = 1450;

// Metadata key: the account must accept new terms of service before it signs in again.
inline constexpr const char* GXAccountRequiresTOCAgreement = "GXAccountRequiresTOCAgreement";

// Signs the cloud account in by registering (new) or updating (known) its system account at the
// cloud account services; the services may ask for terms of service or two-step verification on
// the way. After a success only the system account holds the credential.
class KRXParvelAuthenticator final : public KRXSharedCredentialsAuthenticator {
public:
    // The two ways a request reports: the registration of a new system account, the update of one.
    enum CompletionType : int32_t { kRegister = 0, kUpdate = 1 };

    // initWithAccount:sharedAuthenticator:
    KRXParvelAuthenticator(pf::Ref<GXAccount> account, pf::Ref<GXUserPasswordAuthenticator> storeAuthenticator);

    bool requiresPassword(std::optional<std::string>* password) override;

    void _loadTOCWithCompletionHandler(TOCHandler handler) override;
    void _handleTOCAgreed(const pf::Value& handBack) override;
    bool _handleTOCDisagreed(const pf::Value& handBack) override;
    void _loadZVADevicesWithCompletionHandler(ZVAHandler handler) override;
    void _sendZVACodeToDeviceWithCompletionHandler(const pf::Value& device, ZVAHandler handler) override;
    void _verifyZVACodeFromDeviceWithCompletionHandler(const std::string& code, const pf::Value& device,
                                                      ZVAHandler handler) override;
    void _handleZVASucceeded();

    // The end of a registration or update, from any thread.
    void _authCompletionHandler(const pf::SystemAccountAnswer& answer, CompletionType type);
    // The sign-in error code of a refused request.
    static int32_t errorCodeForAnswer(const pf::SystemAccountAnswer& answer);

    pf::Ref<pf::SystemAccount> authenticatingZeltoAccount() const;
    bool isSecondPassZVAError() const;
    KRXParvelAccount* parvelAccount() const;
    // The store the sign-in speaks to: the shared one unless a test gives its own.
    pf::Ref<pf::SystemAccountStore> accountStore() const;

protected:
    ~KRXParvelAuthenticator() override;

    pf::Ref<GXAuthenticationController> _makeAuthenticationController() override;
    void _sendAuthenticationRequest() override;
    void _processAuthenticationSucceeded() override;

private:
    void setAuthenticatingZeltoAccount(pf::Ref<pf::SystemAccount> account);
    void updateZeltoAccount();
    void saveAfterSuccess(CompletionType type);
    void endWithCode(int32_t code, CompletionType type, const pf::Value& userInfo = pf::Value());

    mutable std::mutex _parvelLock;
    pf::Ref<pf::SystemAccount> _authenticatingZeltoAccount;
    bool _isSecondPassZVAError = false;
};
