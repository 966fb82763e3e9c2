#pragma once

#include "media/model/GXAuthenticationManagerInterface.h"
#include "platform/base/Object.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class GXAccount;
class GXAccountManager;
class GXAccountType;
class GXAuthenticator;
namespace pf {
class Notification;
}

// The sign-in of one account type: its current account, the authenticator handed out last (only
// its results count), and the account activity the rest of the box follows. Managers are found
// by type through a process-wide registry and live as long as the process.
class GXAuthenticationManager : public pf::Object, public GXAuthenticationManagerInterface {
public:
    using AuthenticatorCreation = std::function<pf::Ref<GXAuthenticator>(const pf::Ref<GXAccount>& account)>;
    using ManagerFactory = std::function<pf::Ref<GXAuthenticationManager>()>;

    // initWithAccountType:authenticatorCreation:
    GXAuthenticationManager(pf::Ref<GXAccountType> accountType, AuthenticatorCreation authenticatorCreation);

    // GXAuthenticationManagerInterface
    pf::IRef<GXAuthenticatorInterface> authenticatorWithAccount(GXAccount* account) override;
    pf::Ref<GXAccount> currentAccount() override;
    void removeCurrentAccount() override;
    const pf::Object* notificationObject() const override { return this; }
    using GXAuthenticationManagerInterface::registerManager;

    pf::Ref<GXAuthenticator> authenticatorWithNewAccount();
    // The authenticator bound to the account (null: the current account, else a basic one).
    pf::Ref<GXAuthenticator> selectAuthenticator(GXAccount* preferredAccount);

    // What the held authenticator reports.
    void _authenticationSucceededForAuthenticatorAccountChanged(GXAuthenticator* authenticator, bool accountChanged);
    void _authenticationFailedForAuthenticator(GXAuthenticator* authenticator);
    void _authenticationCancelledForAuthenticator(GXAuthenticator* authenticator);
    void _authenticationFinalizedForAuthenticator(GXAuthenticator* authenticator);

    pf::Ref<GXAccountType> accountType() const;
    // The store whose accounts of the type the manager serves (the shared one by default).
    virtual pf::Ref<GXAccountManager> accountStore() const;
    void setAccountType(pf::Ref<GXAccountType> accountType);
    pf::Ref<GXAuthenticator> _authenticator() const;
    void set_authenticator(pf::Ref<GXAuthenticator> authenticator);
    AuthenticatorCreation _authenticatorCreation() const;
    void set_authenticatorCreation(AuthenticatorCreation creation);
    bool isChangingAccounts() const;

    // The registry, by type string; a later manager of a string replaces the earlier one.
    static void registerManager(const pf::Ref<GXAuthenticationManager>& manager);
    static pf::Ref<GXAuthenticationManager> managerForAccountType(GXAccountType* accountType);
    // Tests: the type has no manager again (the one it had is kept alive like a replaced one).
    static void unregisterManagerForTesting(GXAccountType* accountType);
    // The classes start-up may register by name.
    static void registerManagerClass(const std::string& name, ManagerFactory factory);
    // Installs the registry as the framework's manager lookup and as start-up's registrar.
    static void installStartupService();
    // Tests: takes back what installStartupService() installed, so a later test sees no lookup,
    // no registrar and no presenter of refused sign-ins it did not install itself.
    static void uninstallStartupServiceForTesting();

protected:
    ~GXAuthenticationManager() override;

    virtual pf::Ref<GXAccount> _currentAccount() = 0;
    virtual void _setCurrentAccount(GXAccount* account) = 0;
    virtual pf::Ref<GXAccount> _basicAccount() = 0;
    virtual void _accountRemoved(GXAccount* account) = 0;

    void _changeCurrentAccountWithAccount(GXAccount* account);

private:
    void postAccountActivity(int activity);
    void preferredAccountChanged(pf::Notification* notification);
    bool holds(GXAuthenticator* authenticator) const;

    mutable std::recursive_mutex _lock;
    bool _isChangingAccounts = false;
    pf::Ref<GXAccountType> _accountType;
    pf::Ref<GXAuthenticator> _heldAuthenticator;
    AuthenticatorCreation _creation;
    std::vector<pf::Ref<pf::Object>> _observerTokens;
};
