#pragma once

#include "accounts/GXUserPasswordAccount.h"

#include <atomic>
#include <string>

namespace pf {
class SystemAccount;
class SystemAccountStore;
}  // namespace pf

// The keychain key of the person identifier of the cloud account's system account.
inline constexpr const char* KRXHalvernAccountZeltoAccountIdentifier = "KRXHalvernAccountZeltoAccountIdentifier";

// The cloud account. Its credentials live in a system account of the box's account store; the
// account remembers which one (the person identifier, kept with its secrets) and the cloud photo
// service's manifest. The cloud photo service reads the system account and marks the account for
// re-authentication when the service refuses its token.
class KRXParvelAccount : public GXUserPasswordAccount {
public:
    static constexpr const char* kArchiveClassName = "KRXParvelAccount";
    static int32_t _currentVersion() { return 2; }

    explicit KRXParvelAccount(std::string accountName);
    KRXParvelAccount(std::string accountName, std::string personID);
    // Records of version 1 turn on the cloud photo features the user never set.
    explicit KRXParvelAccount(pf::KeyedUnarchiver& coder);

    std::string classNameForArchiver() const override { return kArchiveClassName; }
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    pf::Ref<GXAccountType> type() const override;

    std::string personID() const;
    void setPersonID(std::string personID);
    pf::Value manifest() const;
    // Marks the account dirty.
    void setManifest(pf::Value manifest);

    // Also the system account's credential.
    void setPassword(std::optional<std::string> password) override;
    // Authenticated since the box started, with a token in its system account, and not forced
    // to authenticate again.
    bool isAuthenticated() const override;
    // Removes the system account from the store too.
    void willBeDeleted() override;
    // The system account of the person; null when there is none.
    virtual pf::Ref<pf::SystemAccount> zeltoAccount() const;
    pf::Ref<pf::SystemAccountStore> accountStore() const;

    // Only sets the flag; the next sign-in check reads it.
    virtual void setForceAuthentication(bool force) { _forceAuthentication.store(force); }
    bool forceAuthentication() const { return _forceAuthentication.load(); }
    bool authenticatedAfterBoot() const { return _authenticatedAfterBoot.load(); }
    // The sign-in's: the account authenticated in this run.
    void setAuthenticatedThisSession(bool authenticated) { _authenticatedAfterBoot.store(authenticated); }

protected:
    ~KRXParvelAccount() override = default;

    void _writeProtectedInfo(pf::Value& info) const override;
    void _readProtectedInfo(const pf::Value& info) override;
    void _resetSession() override;

private:
    std::atomic<bool> _forceAuthentication{false};
    std::atomic<bool> _authenticatedAfterBoot{false};
    std::string _personID;
    pf::Value _manifest;
};
