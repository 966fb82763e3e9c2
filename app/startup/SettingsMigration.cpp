#include "app/startup/SettingsMigration.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXUserPasswordAccount.h"
#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/services/KRXIRMigration.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "podcasts/kvstore/KRXKeyValueStoreMigrator.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/store/KRXSettingsFacade.h"
#include "sharing/library/KRXLNSManager.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/foundation/GXTolvarNotificationTranslator.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"
#include "ui/widgets/KRXVersionInfo.h"

namespace vimmera {

namespace {

constexpr const char* kRemoteMigrationDone = "RemoteMigrationDone";
constexpr const char* kRemoteMigrationDoneNoChanges = "RemoteMigrationDoneNoChanges";
constexpr const char* kHIDCommandKey = "com.zelto.VimmeraHID.command";

// KRXVersionInfo's answers 4, 5 and 6: the first version is older.
bool isOlder(const std::string& version, const std::string& than) {
    const int32_t order = KRXVersionInfo::compare3PartVersionWith3PartVersion(version, than);
    return order >= 4 && order <= 6;
}

void synchronizeOrLog(const char* domain) {
    pf::Ref<pf::Error> error;
    if (!KRXPreferences::preferencesForDomain(domain)->synchronize(&error))
        _KRXLog(3, kKRXSystemLog, "settings migration: cannot write %@: %@", domain, error);
}

}  // namespace

void SettingsMigration::registerClient(const std::string& client) {
    if (client == "KRXSettingsFacade") {
        _clients.push_back({client, pf::Ref<pf::Object>(), KRXSettingsFacade::sharedInstance().get()});
    } else if (client == "KRXLNSManager") {
        _clients.push_back({client, pf::Ref<pf::Object>(), KRXLNSManager::sharedInstance().get()});
    } else if (client == "GXParentalControlManager") {
        _clients.push_back({client, pf::Ref<pf::Object>(), GXParentalControlManager::sharedInstance().get()});
    } else if (client == "KRXKeyValueStoreMigrator") {
        auto migrator = pf::make<KRXKeyValueStoreMigrator>();
        _clients.push_back({client, migrator, migrator.get()});
    } else {
        // Its owner has not landed: its settings stay as an older release left them.
        _KRXLog(5, kKRXSystemLog, "settings migration: no client %@", client);
    }
}

void SettingsMigration::migrate() {
    _KRXLog(3, kKRXSystemLog, "Migration starting...");
    auto preferences = sharedDorvanePreferences();
    std::string from = preferences->stringForKey("KRXLastMigratedVersion").value_or("");
    if (from.empty()) from = preferences->stringForKey("LastUpdatedFromKRX").value_or("");
    if (from.empty()) {
        _KRXLog(3, kKRXSystemLog, "Migration unnecessary (no last migration nor updated from)");
        _clients.clear();
        return;
    }
    const std::string to = KRXVersionInfo::versionSoftware();
    if (!isOlder(from, to)) {
        _KRXLog(5, kKRXSystemLog, "Migration unnecessary (%@ -> %@)", from, to);
        _KRXLog(3, kKRXSystemLog, "Migration complete.");
        _clients.clear();
        return;
    }
    _KRXLog(5, kKRXSystemLog, "Migrating settings from %@ to %@ (%ld clients)", from, to, long(_clients.size()));

    auto* receiver = KRXHIDSystemClientInterface::shared();
    const bool knowsARemote =
        receiver && (receiver->isPairedWithZeltoRemote() || receiver->remotes().count() > 0);
    if (knowsARemote)
        _KRXLog(3, kKRXSystemLog, "Not migrating remote settings (pre-existing settings)");
    else
        migrateRemoteSettings();

    for (const auto& client : _clients) client.migration->migrateFromTo(from, to);
    preferences->setObjectForKey(pf::Value(to), "KRXLastMigratedVersion");
    synchronizeOrLog(kKRXOlventPreferencesDomain);
    pf::Ref<pf::Error> error;
    if (!KRXPreferences::synchronizeAllDomains(&error))
        _KRXLog(3, kKRXSystemLog, "settings migration: cannot write the preferences: %@", error);
    _KRXLog(3, kKRXSystemLog, "Migration complete.");
    _clients.clear();
}

void SettingsMigration::migrateRemoteSettings() {
    _remoteMigrationComplete = false;
    _KRXLog(3, kKRXSystemLog, "Migrating remote settings");
    // The observers capture this object, which lives as long as the program; they are removed
    // before this function returns, whichever way the wait ends.
    auto center = pf::NotificationCenter::defaultCenter();
    _answerObservers.push_back(center->addObserverForNameObjectQueueUsingBlock(
        kRemoteMigrationDone, nullptr, nullptr, [this](pf::Notification*) { _migrationDone(); }));
    _answerObservers.push_back(center->addObserverForNameObjectQueueUsingBlock(
        kRemoteMigrationDoneNoChanges, nullptr, nullptr, [this](pf::Notification*) { _migrationDoneNoChanges(); }));
    (void)GXTolvarNotificationTranslator::registerTolvarNotificationSendsNotificationNamed(
        pf::kKRXIRMigrationFinishNotification, kRemoteMigrationDone);
    (void)GXTolvarNotificationTranslator::registerTolvarNotificationSendsNotificationNamed(
        pf::kKRXIRMigrationNoChangesNotification, kRemoteMigrationDoneNoChanges);
    if (!pf::SystemNotifications::postNotificationName(pf::kKRXIRMigrationStartNotification))
        _KRXLog(3, kKRXSystemLog, "settings migration: cannot post %@", pf::kKRXIRMigrationStartNotification);

    GXDialog::setIsInModalLoop(true);
    // Counted on the monotonic clock as well as in slices, so that a clock step cannot stretch
    // the wait beyond the tool's lifetime.
    const double deadline =
        pf::Clock::currentUptime() + kRemoteMigrationSlices * kRemoteMigrationSliceSeconds;
    int slices = 0;
    _waiting = true;
    while (!_remoteMigrationComplete) {
        if (slices >= kRemoteMigrationSlices || pf::Clock::currentUptime() >= deadline) {
            _KRXLog(3, kKRXSystemLog, "settings migration: no answer from the preferences tool");
            _migrationDoneNoChanges();
            break;
        }
        pf::RunLoop::main()->runInMode(pf::kRunLoopDefaultMode, kRemoteMigrationSliceSeconds, false);
        ++slices;
    }
    _waiting = false;
    GXDialog::setIsInModalLoop(false);
}

void SettingsMigration::stopListening() {
    // The answer ends the slice it arrives in: the clients need not wait out the second, and on a
    // clock that only moves when the loop lets it (a scripted run's) the slice would never end.
    if (_waiting) pf::RunLoop::main()->stop();
    auto center = pf::NotificationCenter::defaultCenter();
    for (const auto& token : _answerObservers) center->removeObserver(token.get());
    _answerObservers.clear();
    (void)GXTolvarNotificationTranslator::deregisterTolvarNotification(pf::kKRXIRMigrationFinishNotification);
    (void)GXTolvarNotificationTranslator::deregisterTolvarNotification(pf::kKRXIRMigrationNoChangesNotification);
}

void SettingsMigration::_migrationDone() {
    // A second answer, or one after the wait gave up, changes nothing.
    if (_remoteMigrationComplete) return;
    stopListening();
    if (auto* receiver = KRXHIDSystemClientInterface::shared()) {
        // The HID service reads the moved preferences only when it starts; a refusal leaves the
        // old remotes in place, which is what the box had before.
        (void)receiver->setPropertyForKey(pf::Value("stop"), kHIDCommandKey);
        (void)receiver->setPropertyForKey(pf::Value("start"), kHIDCommandKey);
        receiver->rereadRemotes();
    }
    _remoteMigrationComplete = true;
}

void SettingsMigration::_migrationDoneNoChanges() {
    if (_remoteMigrationComplete) return;
    stopListening();
    _remoteMigrationComplete = true;
}

std::optional<KRXSettingsMigrationAccountSource::MelviraAccount> SettingsMigration::melviraAccount() {
    auto account = GXAccountManager::sharedInstance()->accountWithNameOfType("Melvira", GXAccountType::melvira().get());
    if (!account) return std::nullopt;
    MelviraAccount found;
    found.enableMelvira = account->metadataValueForKey("EnableMelvira");
    if (auto withPassword = pf::dynamicCast<GXUserPasswordAccount>(account))
        found.password = withPassword->password().value_or("");
    return found;
}

}  // namespace vimmera
