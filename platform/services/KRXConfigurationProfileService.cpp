/*
 * Answers settings questions from one preference domain, opened afresh through domain() for each
 * call, so no state is kept here. The readers check the stored type first and report a missing or
 * mistyped value as absent. The one writer consults the locked names before it changes anything.
 */
#include "platform/services/KRXConfigurationProfileService.h"

#include "platform/base/Value.h"
#include "platform/services/KRXPreferences.h"

namespace KRXConfigurationProfileService {
namespace {
pf::Ref<KRXPreferences> domain() { return KRXPreferences::preferencesForDomain(kKRXConfigurationProfileDomain); }

// Entries that are not strings or are empty are dropped: ["", 5, "Home"] gives {"Home"}, while
// ["", 5] gives nullopt.
std::optional<std::vector<std::string>> nameList(const char* key) {
    pf::Value list = domain()->objectForKey(key);
    if (!list.isArray()) return std::nullopt;
    std::vector<std::string> names;
    for (size_t i = 0; i < list.count(); ++i)
        if (list[i].isString() && !list[i].stringValue().empty()) names.push_back(list[i].stringValue());
    if (names.empty()) return std::nullopt;
    return names;
}
}  // namespace

std::optional<std::vector<std::string>> managedWiFiNetworkNames() {
    return nameList(kKRXConfigurationManagedWiFiNetworksKey);
}

std::optional<std::vector<std::string>> installedWiFiPayloadSSIDs() {
    return nameList(kKRXConfigurationInstalledWiFiPayloadSSIDsKey);
}

std::optional<bool> effectiveBoolValueForSetting(const std::string& setting) {
    pf::Value value = domain()->objectForKey(setting);
    if (!value.isNumber()) return std::nullopt;
    return value.boolValue();
}

bool setBoolValueForSetting(bool value, const std::string& setting) {
    if (isSettingLockedDownByRestrictions(setting)) return false;
    auto preferences = domain();
    preferences->setBoolForKey(value, setting);
    // The result is that of the write to disk, so true means the value was kept.
    return preferences->synchronize();
}

bool isSettingLockedDownByRestrictions(const std::string& setting) {
    pf::Value locked = domain()->objectForKey(kKRXConfigurationLockedSettingsKey);
    if (!locked.isArray()) return false;
    for (size_t i = 0; i < locked.count(); ++i)
        if (locked[i].isString() && locked[i].stringValue() == setting) return true;
    return false;
}

int effectiveValueForUIProfileInstallation() {
    std::optional<bool> allowed = effectiveBoolValueForSetting(kKRXSettingAllowUIConfigurationProfileInstallation);
    // An unset optional does not equal false: unset and true both give 1, and an explicit false
    // gives 2.
    return allowed == false ? kKRXSettingValueNo : kKRXSettingValueYes;
}

}  // namespace KRXConfigurationProfileService
