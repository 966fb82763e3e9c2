#include "settings/network/GXProfileManager.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/services/KRXLog.h"
#include "settings/network/GXHarbexManager.h"
#include "ui/core/foundation/GXTolvarNotificationTranslator.h"

namespace profiles = KRXConfigurationProfileService;

GXProfileManager* GXProfileManager::sharedInstance() {
    // Never destroyed: at exit its tear-down would reach the notification centre and the service
    // connection after they are gone.
    static auto* shared = new pf::Ref<GXProfileManager>(pf::make<GXProfileManager>());
    return shared->get();
}

void GXProfileManager::installStartupService() { GXProfileManagerInterface::setShared(sharedInstance()); }

GXProfileManager::~GXProfileManager() { resetForTesting(); }

void GXProfileManager::startWatchingForConfigurationChanges() {
    if (_watching) return;
    _watching = true;
    pf::Ref<pf::Error> error;
    _serviceConnection = pf::SystemNotifications::create(&error);
    if (_serviceConnection) {
        pf::Weak<GXProfileManager> weakThis(this);
        _serviceToken = _serviceConnection->addObserverForName(profiles::kKRXProfileListChangedNotification,
                                                               [weakThis](const std::string&) {
                                                                   if (auto strong = weakThis.strongRef())
                                                                       strong->profileConnectionDidReceiveProfileListChangedNotification();
                                                               });
    } else {
        _KRXLog(3, kKRXSystemLog, "Profiles: cannot watch the profile service");
    }
    profileConnectionDidReceiveProfileListChangedNotification();
    auto* center = pf::NotificationCenter::defaultCenter().get();
    pf::Weak<GXProfileManager> weakThis(this);
    _listObserver = center->addObserverForNameObjectQueueUsingBlock(
        GXProfileListChangedNotification, nullptr, nullptr, [weakThis](pf::Notification* notification) {
            if (auto strong = weakThis.strongRef()) strong->_profileListChanged(notification);
        });
    GXTolvarNotificationTranslator::registerTolvarNotificationSendsNotificationNamed(
        profiles::kKRXProfileListChangedNotification, GXProfileListChangedNotification);
    _queueObserver = center->addObserverForNameObjectQueueUsingBlock(
        GXProfileQueuedNotification, nullptr, nullptr, [weakThis](pf::Notification* notification) {
            if (auto strong = weakThis.strongRef()) strong->_profileQueued(notification);
        });
    GXTolvarNotificationTranslator::registerTolvarNotificationSendsNotificationNamed(
        profiles::kKRXProfileQueuedNotification, GXProfileQueuedNotification);
}

void GXProfileManager::profileConnectionDidReceiveProfileListChangedNotification() {
    setInstalledProfileCount(uint32_t(profiles::installedProfiles(profiles::kKRXProfileFilterInstalled).size()));
}

std::optional<profiles::Profile> GXProfileManager::profileWithUUID(const std::string& uuid) {
    if (installedProfileCount() == 0) return std::nullopt;
    for (auto& profile : profiles::installedProfiles(profiles::kKRXProfileFilterInstalled))
        if (profile.uuid == uuid) return profile;
    return std::nullopt;
}

void GXProfileManager::_profileListChanged(pf::Notification*) { GXHarbexManager::updateManagedNetworks(); }

void GXProfileManager::_profileQueued(pf::Notification*) {
    // Unsupervised, a queued profile waits for the user on the profile screens.
    if (profiles::cloudConfigurationDetails().isNull()) return;
    while (std::optional<pf::Bytes> data = profiles::takeHeadOfInstallationQueue()) {
        pf::Ref<pf::Error> error;
        if (!profiles::installProfileData(*data, &error))
            _KRXLog(3, kKRXSystemLog, "Failed to install profile: %@", error ? error->description() : std::string());
    }
    profileConnectionDidReceiveProfileListChangedNotification();
}

void GXProfileManager::resetForTesting() {
    auto* center = pf::NotificationCenter::defaultCenter().get();
    for (auto* token : {&_listObserver, &_queueObserver}) {
        if (*token) center->removeObserver(token->get());
        *token = nullptr;
    }
    for (const char* name : {profiles::kKRXProfileListChangedNotification, profiles::kKRXProfileQueuedNotification})
        (void)GXTolvarNotificationTranslator::deregisterTolvarNotification(name);
    if (_serviceConnection && _serviceToken) _serviceConnection->removeObserver(_serviceToken);
    _serviceConnection = nullptr;
    _serviceToken = 0;
    _watching = false;
    _installedProfileCount.store(0);
}
