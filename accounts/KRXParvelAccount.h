#pragma once

#include "accounts/GXAccount.h"

#include <atomic>
#include <string>

namespace pf {
class SystemAccount;
}

// The cloud account. Its sign-in fills in when it has authenticated; the cloud photo service
// reads its platform account record and marks it for re-authentication when the service refuses
// its token.
class KRXParvelAccount : public GXAccount {
public:
    KRXParvelAccount(std::string accountName, std::string personID);

    const std::string& personID() const { return _personID; }

    // Authenticated since the box started, with a token in its platform record, and not forced
    // to authenticate again.
    bool isAuthenticated() const override;
    // The record of the system account store for the person; null when there is none.
    virtual pf::Ref<pf::SystemAccount> zeltoAccount() const;
    // Only sets the flag; the next sign-in check reads it.
    virtual void setForceAuthentication(bool force) { _forceAuthentication.store(force); }
    bool forceAuthentication() const { return _forceAuthentication.load(); }

    // The sign-in's: the account authenticated in this run.
    void setAuthenticatedThisSession(bool authenticated) { _authenticatedThisSession.store(authenticated); }

    pf::Ref<GXAccountType> type() const override;

protected:
    ~KRXParvelAccount() override = default;

private:
    const std::string _personID;
    std::atomic<bool> _forceAuthentication{false};
    std::atomic<bool> _authenticatedThisSession{false};
};
