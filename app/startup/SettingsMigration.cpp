#include "app/startup/SettingsMigration.h"

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "podcasts/kvstore/KRXKeyValueStoreMigrator.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/store/KRXSettingsFacade.h"
#include "sharing/library/KRXLNSManager.h"
#include "ui/widgets/KRXVersionInfo.h"

namespace vimmera {

namespace {

// KRXVersionInfo's answers 4, 5 and 6: the first version is older.
bool isOlder(const std::string& version, const std::string& than) {
    const int32_t order = KRXVersionInfo::compare3PartVersionWith3PartVersion(version, than);
    return order >= 4 && order <= 6;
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
    // The infrared remote's preferences are the preferences tool's to move; no such tool runs on
    // this box, so they stay where they are.
    for (const auto& client : _clients) client.migration->migrateFromTo(from, to);
    preferences->setObjectForKey(pf::Value(to), "KRXLastMigratedVersion");
    pf::Ref<pf::Error> error;
    if (!KRXPreferences::synchronizeAllDomains(&error))
        _KRXLog(3, kKRXSystemLog, "settings migration: cannot write the preferences: %@", error);
    _KRXLog(3, kKRXSystemLog, "Migration complete.");
    _clients.clear();
}

}  // namespace vimmera
