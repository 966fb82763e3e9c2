/*
 * Connects the account classes, their authentication managers and the shell's start-up interfaces.
 * Installation first registers classes and manager makers under string names, then points three
 * shared interfaces at service objects that live as long as the process. Calls through the account
 * interface are forwarded to the shared GXAccountManager, with the shell's short type names
 * translated to type strings on the way. The services hold no state of their own, so uninstalling
 * only clears the interface pointers.
 */
#include "app/startup/AccountServices.h"

#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "accounts/KRXPFUserNotificationCenter.h"
#include "accounts/KRXParvelAccount.h"
#include "accounts/KRXParvelAuthenticationManager.h"
#include "accounts/KRXParvelChannelTokenIssuer.h"
#include "accounts/VQLumoraLanshareAccount.h"
#include "accounts/VQLumoraLanshareAuthenticationManager.h"
#include "accounts/VQLumoraStoreAccount.h"
#include "accounts/VQLumoraStoreAuthenticationManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "receiver/VQMelviraAccount.h"
#include "shell/services/GXAccountManagerInterface.h"
#include "shell/services/KRXPFUserNotificationCenterInterface.h"

#include <string>
#include <utility>

namespace vimmera {
namespace {

// The shell names the shared account types by their class operation ("lumora" is the type of the
// string "Lumora Music Store"); any other name is a type string of its own, as a channel's is.
pf::Ref<GXAccountType> accountTypeNamed(const std::string& name) {
    // Holds functions rather than types, so building the table makes no account type; only the
    // matching entry is called. The comparison is exact: "youTube" finds the shared type, while
    // "youtube" would become a type string of its own.
    static const std::pair<const char*, pf::Ref<GXAccountType> (*)()> shared[] = {
        {"melvira", &GXAccountType::melvira}, {"lumora", &GXAccountType::lumora},
        {"lanshare", &GXAccountType::lanshare}, {"flickr", &GXAccountType::flickr},
        {"skyfold", &GXAccountType::skyfold}, {"youTube", &GXAccountType::youTube},
        {"carrow", &GXAccountType::carrow}, {"halvern", &GXAccountType::halvern},
        {"lumoraSandbox", &GXAccountType::lumoraSandbox}};
    for (const auto& [operation, type] : shared)
        if (name == operation) return type();
    return GXAccountType::initWithString(name);
}

class AccountManagerService final : public GXAccountManagerInterface {
public:
    void substituteArchivedClassName(const std::string& archivedName, const std::string& className) override {
        // The two names change places here: the registry takes the class name first and the
        // archived name second.
        GXAccountManager::sharedInstance()->classRegistry().setClassForClassName(className, archivedName);
    }
    void registerClassForType(const std::string& className, const std::string& type) override {
        // Registration goes by the type's string, not by the name passed in, so "lumora" and the
        // shared type it stands for end up under one key.
        GXAccountManager::sharedInstance()->registerClassNamedForType(className, accountTypeNamed(type)->typeString());
    }
    void setupAccounts() override { GXAccountManager::sharedInstance()->setupAccounts(); }
    void openPlatformAccountStore() override { GXAccountManager::sharedInstance()->openPlatformAccountStore(); }
};

class NotificationCenterService final : public KRXPFUserNotificationCenterInterface {
public:
    void startUserNotificationCenter() override { KRXPFUserNotificationCenter::startUserNotificationCenter(); }
};

NotificationCenterService& notificationCenterService() {
    // Allocated once and never deleted, so the raw pointer given to setShared stays valid even
    // while other statics are destroyed at exit.
    static NotificationCenterService& service = *new NotificationCenterService();
    return service;
}

// Lives with the process: a channel's request may still be answering as the program ends.
KRXParvelChannelTokenIssuer& channelTokenIssuer() {
    // leakRef gives up the reference without releasing it, so the count never drops to zero and
    // the issuer is not destroyed.
    static KRXParvelChannelTokenIssuer& issuer = *pf::make<KRXParvelChannelTokenIssuer>().leakRef();
    return issuer;
}

// Later calls return the same object, so a repeated install sets the same pointer again.
AccountManagerService& accountManagerService() {
    static AccountManagerService& service = *new AccountManagerService();
    return service;
}

}  // namespace

void installAccountServices() {
    // This account supplies its own class object, where the others here are described by
    // GXAccountClass::of.
    GXAccountManager::registerAccountClassName(VQLumoraStoreAccount::kArchiveClassName, VQLumoraStoreAccount::accountClass());
    GXAccountManager::registerAccountClassName(VQLumoraLanshareAccount::kArchiveClassName,
                                               GXAccountClass::of<VQLumoraLanshareAccount>());
    // Only a maker is stored under the name; the manager itself is made when the maker is called.
    GXAuthenticationManager::registerManagerClass("VQLumoraStoreAuthenticationManager", [] {
        return pf::Ref<GXAuthenticationManager>(pf::make<VQLumoraStoreAuthenticationManager>());
    });
    GXAuthenticationManager::registerManagerClass("VQLumoraLanshareAuthenticationManager", [] {
        return pf::Ref<GXAuthenticationManager>(pf::make<VQLumoraLanshareAuthenticationManager>());
    });
    GXAccountManager::registerAccountClassName(KRXParvelAccount::kArchiveClassName, GXAccountClass::of<KRXParvelAccount>());
    // The wireless speakers' passwords, one account per speaker.
    GXAccountManager::registerAccountClassName(VQMelviraAccount::kArchiveClassName, GXAccountClass::of<VQMelviraAccount>());
    GXAuthenticationManager::registerManagerClass("KRXParvelAuthenticationManager", [] {
        return pf::Ref<GXAuthenticationManager>(pf::make<KRXParvelAuthenticationManager>());
    });
    // The interfaces are set after the registrations, so whoever reaches the account manager
    // through them finds the classes already registered.
    GXAccountManagerInterface::setShared(&accountManagerService());
    KRXPFUserNotificationCenterInterface::setShared(&notificationCenterService());
    // A channel's script gets the cloud account only as a token of its own, once the user allowed it.
    KRXChannelTokenIssuerInterface::setShared(&channelTokenIssuer());
}

void uninstallAccountServicesForTesting() {
    // The class and manager registrations stay in place, and so do the service objects; a later
    // install points the interfaces at the same objects.
    GXAccountManagerInterface::setShared(nullptr);
    KRXPFUserNotificationCenterInterface::setShared(nullptr);
    KRXChannelTokenIssuerInterface::setShared(nullptr);
}

}  // namespace vimmera
