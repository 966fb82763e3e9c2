#include "settings/store/KRXSettingsFacade.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXSettingsMigrationAccountSource.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <filesystem>

namespace {

pf::Ref<KRXPreferences> mainDomain() { return sharedDorvanePreferences(); }

void synchronizeOrLog(KRXPreferences& domain) {
    pf::Ref<pf::Error> error;
    if (!domain.synchronize(&error))
        _KRXLog(3, kKRXSystemLog, "Failed to write %@: %@", domain.domain(), error ? error->description() : "");
}

bool isOlder(const std::string& version, const std::string& than) {
    const int32_t order = KRXVersionInfo::compare3PartVersionWith3PartVersion(version, than);
    return order >= 4 && order <= 6;
}

// The domains whose keys an old playback-management list may clear. The list came from a
// preference file, so it may name any domain; only the shell's own are its to clear.
bool mayClearPlaybackManagementDomain(const std::string& domain) { return domain == "com.zelto.dorvane"; }

constexpr const char* kOldMediaLibrary = "/private/var/mobile/Media/Lumora_Control";

// The old media library's folder when it is a real folder reached without following a link on
// the way; "" otherwise, so that a link planted there never leads the removal elsewhere.
std::string oldMediaLibraryFolder() {
    const std::string path = pf::boxPath(kOldMediaLibrary);
    if (path.empty()) return {};
    auto attributes = pf::attributesOfItem(path);
    if (!attributes || !attributes->isDirectory || attributes->isSymbolicLink) return {};
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(pf::boxRoot(), error);
    if (error) return {};
    const std::string expected = (root / std::string(kOldMediaLibrary).substr(1)).string();
    if (pf::resolvedPathInsideFolder(path, root.string()) != expected) return {};
    return path;
}

}  // namespace

void KRXSettingsFacade::migrateFromTo(const std::string& fromVersion, const std::string&) {
    // Other processes may have written either domain; their values must be seen first.
    synchronizeOrLog(*KRXPreferences::preferencesForDomain(kKRXOlventPreferencesDomain));
    synchronizeOrLog(*mainDomain());
    if (isOlder(fromVersion, "5.1.0")) _migrateToMorwenFrom(fromVersion);
    if (isOlder(fromVersion, "6.0.0")) _migrateToDunmarraFrom(fromVersion);
    if (isOlder(fromVersion, "7.0.0")) _migrateToTyrrellFrom(fromVersion);
}

void KRXSettingsFacade::_migrateToMorwenFrom(const std::string&) {
    auto* source = KRXSettingsMigrationAccountSource::shared();
    std::optional<KRXSettingsMigrationAccountSource::MelviraAccount> account;
    if (source) account = source->melviraAccount();
    if (!account) return;
    auto olvent = KRXPreferences::preferencesForDomain(kKRXOlventPreferencesDomain);
    if (olvent->objectForKey("enabled").isNull()) {
        const bool enabled = account->enableMelvira.boolValue();
        _KRXLog(5, kKRXSystemLog, "Migrating Melvira enabled: %d", int(enabled));
        setMelviraIsEnabled(enabled);
    }
    if (melviraPassword().empty() && !account->password.empty()) {
        _KRXLog(5, kKRXSystemLog, "Migrating Melvira password");
        setMelviraPassword(account->password);
    }
}

void KRXSettingsFacade::_migrateToDunmarraFrom(const std::string&) {
    setScreenSaverAllowedOverMusic(true);
    _KRXLog(5, kKRXSystemLog, "Re-enabling saver over music during migration.");
    auto domain = mainDomain();
    if (!domain->objectForKey("SoundCheck").isNull()) {
        const bool soundCheck = domain->boolForKeyDefaultValue("SoundCheck", false);
        _KRXLog(5, kKRXSystemLog, "Migrating Sound check enabled: %d", int(soundCheck));
        setMusicUseSoundCheck(soundCheck);
    }
    bool hasMode = false;
    const int64_t captioningMode = domain->integerForKeyKeyExists("ClosedCaptioningMode", &hasMode);
    if (hasMode) {
        setPreferSDHOverRegularSubtitles(captioningMode != 0);
        if (captioningMode != 0) setSubtitleRenderMode(2);
        domain->setObjectForKey(pf::Value(), "ClosedCaptioningMode");
        synchronizeOrLog(*domain);
    }
    const std::string library = oldMediaLibraryFolder();
    pf::Ref<pf::Error> error;
    if (!library.empty() && !pf::removeItem(library, &error))
        _KRXLog(3, kKRXSystemLog, "Failed to remove media library: %@", error);
}

void KRXSettingsFacade::_migrateToTyrrellFrom(const std::string&) {
    auto domain = mainDomain();
    if (!domain->objectForKey("LegacyFotorillEnabled").isNull()) {
        const bool legacy = domain->boolForKeyDefaultValue("LegacyFotorillEnabled", false);
        domain->setObjectForKey(pf::Value(legacy ? "Legacy" : "None"), "MyCloudPhotosType");
        domain->setObjectForKey(pf::Value(), "LegacyFotorillEnabled");
    }
    const bool keepManual = KRXDevice::runningAnInternalBuild() &&
                            domain->boolForKeyDefaultValue("KRXPlaybackManagementSettingsFullManual", false);
    const pf::Value management = domain->objectForKey("KRXPlaybackManagementSettings");
    if (!keepManual && management.isDictionary()) {
        const pf::Value defaults = management["defaults"];
        if (defaults.isDictionary()) {
            for (const auto& [name, keys] : defaults.dictionaryValue()) {
                if (!keys.isDictionary()) continue;
                if (!mayClearPlaybackManagementDomain(name)) {
                    _KRXLog(3, kKRXSystemLog, "settings migration: not clearing %@", name);
                    continue;
                }
                auto target = KRXPreferences::preferencesForDomain(name);
                for (const auto& entry : keys.dictionaryValue()) target->setObjectForKey(pf::Value(), entry.first);
                synchronizeOrLog(*target);
            }
        }
    }
    domain->setObjectForKey(pf::Value(), "KRXPlaybackManagementSettings");
}
