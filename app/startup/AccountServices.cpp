#include "app/startup/AccountServices.h"

#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAuthenticationManager.h"
#include "accounts/KRXPFUserNotificationCenter.h"
#include "accounts/VQLumoraLanshareAccount.h"
#include "accounts/VQLumoraLanshareAuthenticationManager.h"
#include "accounts/VQLumoraStoreAccount.h"
#include "accounts/VQLumoraStoreAuthenticationManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "shell/services/GXAccountManagerInterface.h"
#include "shell/services/KRXPFUserNotificationCenterInterface.h"

namespace vimmera {
namespace {

class AccountManagerService final : public GXAccountManagerInterface {
public:
    void substituteArchivedClassName(const std::string& archivedName, const std::string& className) override {
        GXAccountManager::sharedInstance()->classRegistry().setClassForClassName(className, archivedName);
    }
    void registerClassForType(const std::string& className, const std::string& type) override {
        GXAccountManager::sharedInstance()->registerClassNamedForType(className, type);
    }
    void setupAccounts() override { GXAccountManager::sharedInstance()->setupAccounts(); }
    void openPlatformAccountStore() override { GXAccountManager::sharedInstance()->openPlatformAccountStore(); }
};

class NotificationCenterService final : public KRXPFUserNotificationCenterInterface {
public:
    void startUserNotificationCenter() override { KRXPFUserNotificationCenter::startUserNotificationCenter(); }
};

NotificationCenterService& notificationCenterService() {
    static NotificationCenterService& service = *new NotificationCenterService();
    return service;
}

AccountManagerService& accountManagerService() {
    static AccountManagerService& service = *new AccountManagerService();
    return service;
}

}  // namespace

void installAccountServices() {
    GXAccountManager::registerAccountClassName(VQLumoraStoreAccount::kArchiveClassName, VQLumoraStoreAccount::accountClass());
    GXAccountManager::registerAccountClassName(VQLumoraLanshareAccount::kArchiveClassName,
                                               GXAccountClass::of<VQLumoraLanshareAccount>());
    GXAuthenticationManager::registerManagerClass("VQLumoraStoreAuthenticationManager", [] {
        return pf::Ref<GXAuthenticationManager>(pf::make<VQLumoraStoreAuthenticationManager>());
    });
    GXAuthenticationManager::registerManagerClass("VQLumoraLanshareAuthenticationManager", [] {
        return pf::Ref<GXAuthenticationManager>(pf::make<VQLumoraLanshareAuthenticationManager>());
    });
    GXAccountManagerInterface::setShared(&accountManagerService());
    KRXPFUserNotificationCenterInterface::setShared(&notificationCenterService());
}

void uninstallAccountServicesForTesting() {
    GXAccountManagerInterface::setShared(nullptr);
    KRXPFUserNotificationCenterInterface::setShared(nullptr);
}

}  // namespace vimmera
