#pragma once

#include "accounts/GXUserPasswordAuthenticator.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class GXStateMachine;
class QVAccount;
class VQLumoraStoreAccount;
namespace pf {
class KeyedUnarchiver;
}

inline constexpr const char* KRXLumoraStoreAuthenticationErrorDomain = "KRXLumoraStoreAuthenticationErrorDomain";
// Codes of that domain: the store ended a sign-in with neither account nor error, the box's
// network time is not set, any other failure.
inline constexpr int64_t kKRXLumoraStoreAuthenticationImplicitlyCancelled = 0;
inline constexpr int64_t kKRXLumoraStoreAuthenticationNetworkTimeNotSetup = 1;
inline constexpr int64_t kKRXLumoraStoreAuthenticationUnknown = 2;

// What a caller signs in for.
enum : uint32_t {
    kVQLumoraStoreScopeSpeedTest = 1,    // the network speed test, after its disclosure
    kVQLumoraStoreScopeBasic = 2,        // a signed-in store account
    kVQLumoraStoreScopeTransaction = 3,  // purchases: the password, or one-click
};

// Signs the store account in through the platform's store account manager, as one pass of a
// small state machine ("waiting" → "auth_QV" → "complete"), and maps the store's answer onto the
// authenticator's ends: success, failure, cancel, or a request for the two-step code.
class VQLumoraStoreAuthenticator final : public GXUserPasswordAuthenticator {
public:
    // initWithAccount:
    explicit VQLumoraStoreAuthenticator(pf::Ref<GXAccount> account);

    // While a stored store account is decoded: the scope it held, from the archived one-click flag.
    static void upgradeAccountCoder(VQLumoraStoreAccount& account, pf::KeyedUnarchiver& coder);

    pf::Ref<QVAccount> platformStoreAccount() const;
    VQLumoraStoreAccount* storeAccount() const;
    GXStateMachine& stateMachine() const { return *_stateMachine; }

    bool requiresSpeedTestDisclosureAgreement();
    bool shouldOfferOneClickAuthorization();
    void setOneClick(bool oneClick);
    bool oneClick() const;
    uint32_t scope() const;
    void setScope(uint32_t scope);

    bool requiresUser(std::string* user) override;
    bool requiresAuthentication() override;
    bool requiresPassword(std::optional<std::string>* password) override;
    bool _isAuthorizing() override;
    bool shouldResetPasswordOnAuthenticationError(const pf::Error* error) override;
    // What the user typed, without a two-step code; password() appends the code.
    void setPassword(std::optional<std::string> password) override;
    std::optional<std::string> password() const override;
    bool promptsForExistingAccount() override { return true; }
    void _cleanupAuthentication() override;

    void _login();
    void _logout();
    void _cancelAuthenticationWithCode(int64_t code);
    // The store's answer: the signed-in record, or an error, or (implicitly cancelled) neither.
    void _handleAuthenticationAttemptDidCompleteWithAccountError(const pf::Ref<QVAccount>& account,
                                                                 const pf::Ref<pf::Error>& error);

protected:
    ~VQLumoraStoreAuthenticator() override;

    pf::Ref<GXAuthenticationController> _makeAuthenticationController() override;
    void _sendAuthenticationRequest() override;
    void _processAuthenticationFailedWithError(const pf::Ref<pf::Error>& error) override;

private:
    void registerHandlers();
    // The scope the account already holds.
    uint32_t heldScope() const;
    // The store's refusal as the authenticator's failure: only a wrong password (and a reset the
    // account asks for) counts as refused credentials.
    pf::Ref<pf::Error> failureFor(const pf::Ref<pf::Error>& error);

    mutable std::mutex _fieldsLock;
    bool _oneClick = false;
    pf::Ref<GXStateMachine> _stateMachine;
    std::optional<std::string> _password;
    uint32_t _scope = 0;
};
