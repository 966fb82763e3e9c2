#include "accounts/GXAuthenticationManager.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAuthenticationErrorResolutionController.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticator.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"

#include <map>

namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, pf::Ref<GXAuthenticationManager>> managers;
    // Replaced managers stay alive: the framework's lookup hands out plain pointers that
    // callers may still hold.
    std::vector<pf::Ref<GXAuthenticationManager>> replaced;
    std::map<std::string, GXAuthenticationManager::ManagerFactory> classes;
};

Registry& registry() {
    static Registry* shared = new Registry();
    return *shared;
}

// What start-up registers the managers' classes with.
// Left empty on the box: the registrar only takes the managers' classes; every account call goes
// to the manager of the account's type, found through the lookup below.
class StartupRegistrar final : public GXAuthenticationManagerInterface {
public:
    // Left empty on the box: as above, the manager of the account's type answers this.
    pf::IRef<GXAuthenticatorInterface> authenticatorWithAccount(GXAccount*) override { return nullptr; }

    void registerManager(const std::string& className) override {
        GXAuthenticationManager::ManagerFactory factory;
        {
            std::lock_guard lock(registry().lock);
            auto row = registry().classes.find(className);
            if (row != registry().classes.end()) factory = row->second;
        }
        pf::Ref<GXAuthenticationManager> manager = factory ? factory() : nullptr;
        if (!manager) {
            _KRXLog(6, kKRXSystemLog, "authentication manager %@: no class", className);
            return;
        }
        GXAuthenticationManager::registerManager(manager);
    }
};

GXAuthenticationManagerInterface* lookUpManager(GXAccountType* accountType) {
    return GXAuthenticationManager::managerForAccountType(accountType).get();
}

}  // namespace

GXAuthenticationManager::GXAuthenticationManager(pf::Ref<GXAccountType> accountType,
                                                 AuthenticatorCreation authenticatorCreation)
    : _accountType(std::move(accountType)), _creation(std::move(authenticatorCreation)) {
    if (!_accountType || _accountType.get() != GXAccountType::lumora().get()) return;
    pf::Weak<GXAuthenticationManager> weakThis(this);
    for (const char* name : {GXPreferredEstablished, GXPreferredAccountRemoved}) {
        _observerTokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            name, nullptr, nullptr, [weakThis](pf::Notification* notification) {
                if (pf::Ref<GXAuthenticationManager> self = weakThis.strongRef()) self->preferredAccountChanged(notification);
            }));
    }
}

GXAuthenticationManager::~GXAuthenticationManager() {
    for (const auto& token : _observerTokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

void GXAuthenticationManager::registerManager(const pf::Ref<GXAuthenticationManager>& manager) {
    if (!manager || !manager->accountType()) return;
    std::lock_guard lock(registry().lock);
    pf::Ref<GXAuthenticationManager>& slot = registry().managers[manager->accountType()->typeString()];
    if (slot && slot != manager) registry().replaced.push_back(slot);
    slot = manager;
}

pf::Ref<GXAuthenticationManager> GXAuthenticationManager::managerForAccountType(GXAccountType* accountType) {
    if (!accountType) return nullptr;
    std::lock_guard lock(registry().lock);
    auto found = registry().managers.find(accountType->typeString());
    return found == registry().managers.end() ? nullptr : found->second;
}

void GXAuthenticationManager::unregisterManagerForTesting(GXAccountType* accountType) {
    if (!accountType) return;
    std::lock_guard lock(registry().lock);
    auto found = registry().managers.find(accountType->typeString());
    if (found == registry().managers.end()) return;
    registry().replaced.push_back(found->second);
    registry().managers.erase(found);
}

void GXAuthenticationManager::registerManagerClass(const std::string& name, ManagerFactory factory) {
    std::lock_guard lock(registry().lock);
    registry().classes[name] = std::move(factory);
}

void GXAuthenticationManager::installStartupService() {
    static StartupRegistrar* registrar = new StartupRegistrar();
    GXAuthenticationManagerInterface::setShared(registrar);
    GXAuthenticationManagerInterface::setManagerLookup(&lookUpManager);
    GXAuthenticationErrorResolutionController::installAsPresenter();
}

void GXAuthenticationManager::uninstallStartupServiceForTesting() {
    GXAuthenticationManagerInterface::setShared(nullptr);
    GXAuthenticationManagerInterface::setManagerLookup(nullptr);
    GXAuthenticator::setErrorResolutionPresenter(nullptr);
}

pf::IRef<GXAuthenticatorInterface> GXAuthenticationManager::authenticatorWithAccount(GXAccount* account) {
    return pf::IRef<GXAuthenticatorInterface>(selectAuthenticator(account));
}

pf::Ref<GXAccountManager> GXAuthenticationManager::accountStore() const { return GXAccountManager::sharedInstance(); }

pf::Ref<GXAccount> GXAuthenticationManager::currentAccount() { return _currentAccount(); }

void GXAuthenticationManager::removeCurrentAccount() { _changeCurrentAccountWithAccount(nullptr); }

pf::Ref<GXAuthenticator> GXAuthenticationManager::authenticatorWithNewAccount() {
    pf::Ref<GXAccount> basic = _basicAccount();
    return selectAuthenticator(basic.get());
}

pf::Ref<GXAuthenticator> GXAuthenticationManager::selectAuthenticator(GXAccount* preferredAccount) {
    pf::Ref<GXAccount> account(preferredAccount);
    if (!account) account = _currentAccount();
    if (!account) account = _basicAccount();
    std::lock_guard lock(_lock);
    if (!_heldAuthenticator || _heldAuthenticator->account().get() != account.get()) {
        pf::Ref<GXAuthenticator> made = _creation ? _creation(account) : nullptr;
        if (_heldAuthenticator) _heldAuthenticator->setManager(nullptr);
        _heldAuthenticator = made;
        if (_heldAuthenticator) _heldAuthenticator->setManager(this);
    }
    return _heldAuthenticator;
}

bool GXAuthenticationManager::holds(GXAuthenticator* authenticator) const {
    std::lock_guard lock(_lock);
    return authenticator && _heldAuthenticator.get() == authenticator;
}

void GXAuthenticationManager::_authenticationSucceededForAuthenticatorAccountChanged(GXAuthenticator* authenticator,
                                                                                     bool accountChanged) {
    if (!holds(authenticator)) return;
    pf::Ref<GXAccount> account = authenticator->account();
    pf::Ref<GXAccount> current = _currentAccount();
    if (account.get() == current.get()) {
        postAccountActivity(accountChanged ? kGXAuthenticationManagerAccountActivityAccountChanged
                                           : kGXAuthenticationManagerAccountActivityEnded);
        return;
    }
    _changeCurrentAccountWithAccount(account.get());
}

void GXAuthenticationManager::_authenticationFailedForAuthenticator(GXAuthenticator* authenticator) {
    if (holds(authenticator)) postAccountActivity(kGXAuthenticationManagerAccountActivityEnded);
}

void GXAuthenticationManager::_authenticationCancelledForAuthenticator(GXAuthenticator* authenticator) {
    if (holds(authenticator)) postAccountActivity(kGXAuthenticationManagerAccountActivityCancelled);
}

void GXAuthenticationManager::_authenticationFinalizedForAuthenticator(GXAuthenticator* authenticator) {
    pf::Ref<GXAuthenticator> dropped;
    {
        std::lock_guard lock(_lock);
        if (!authenticator || _heldAuthenticator.get() != authenticator) return;
        dropped = std::move(_heldAuthenticator);
    }
    dropped->setManager(nullptr);
}

void GXAuthenticationManager::_changeCurrentAccountWithAccount(GXAccount* account) {
    pf::Ref<GXAuthenticationManager> protectedThis(this);
    pf::Ref<GXAccount> current = _currentAccount();
    if (current.get() == account) return;
    bool wasChanging;
    {
        std::lock_guard lock(_lock);
        wasChanging = _isChangingAccounts;
        _isChangingAccounts = true;
    }
    if (current) {
        AuthenticatorCreation creation = _authenticatorCreation();
        if (pf::Ref<GXAuthenticator> leaving = creation ? creation(current) : nullptr) leaving->logout();
        _accountRemoved(current.get());
    }
    _setCurrentAccount(account);
    postAccountActivity(kGXAuthenticationManagerAccountActivityAccountChanged);
    std::lock_guard lock(_lock);
    _isChangingAccounts = wasChanging;
}

void GXAuthenticationManager::preferredAccountChanged(pf::Notification* notification) {
    if (isChangingAccounts()) return;
    auto* account = dynamic_cast<GXAccount*>(notification->object());
    if (account && account->type().get() == GXAccountType::lumora().get())
        postAccountActivity(kGXAuthenticationManagerAccountActivityAccountChanged);
}

void GXAuthenticationManager::postAccountActivity(int activity) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        kGXAuthenticationManagerAccountActivityNotification, this,
        pf::Value::dictionary({{kGXAuthenticationManagerAccountActivityKey, pf::Value(int64_t(activity))}}));
}

pf::Ref<GXAccountType> GXAuthenticationManager::accountType() const {
    std::lock_guard lock(_lock);
    return _accountType;
}

void GXAuthenticationManager::setAccountType(pf::Ref<GXAccountType> accountType) {
    std::lock_guard lock(_lock);
    _accountType = std::move(accountType);
}

pf::Ref<GXAuthenticator> GXAuthenticationManager::_authenticator() const {
    std::lock_guard lock(_lock);
    return _heldAuthenticator;
}

void GXAuthenticationManager::set_authenticator(pf::Ref<GXAuthenticator> authenticator) {
    std::lock_guard lock(_lock);
    _heldAuthenticator = std::move(authenticator);
}

GXAuthenticationManager::AuthenticatorCreation GXAuthenticationManager::_authenticatorCreation() const {
    std::lock_guard lock(_lock);
    return _creation;
}

void GXAuthenticationManager::set_authenticatorCreation(AuthenticatorCreation creation) {
    std::lock_guard lock(_lock);
    _creation = std::move(creation);
}

bool GXAuthenticationManager::isChangingAccounts() const {
    std::lock_guard lock(_lock);
    return _isChangingAccounts;
}
