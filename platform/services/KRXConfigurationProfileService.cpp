#include "platform/services/KRXConfigurationProfileService.h"

#include "platform/base/Value.h"
#include "platform/services/KRXPreferences.h"

namespace KRXConfigurationProfileService {
namespace {
pf::Ref<KRXPreferences> domain() { return KRXPreferences::preferencesForDomain(kKRXConfigurationProfileDomain); }
}  // namespace

std::optional<bool> effectiveBoolValueForSetting(const std::string& setting) {
    pf::Value value = domain()->objectForKey(setting);
    if (!value.isNumber()) return std::nullopt;
    return value.boolValue();
}

bool setBoolValueForSetting(bool value, const std::string& setting) {
    if (isSettingLockedDownByRestrictions(setting)) return false;
    auto preferences = domain();
    preferences->setBoolForKey(value, setting);
    return preferences->synchronize();
}

bool isSettingLockedDownByRestrictions(const std::string& setting) {
    pf::Value locked = domain()->objectForKey(kKRXConfigurationLockedSettingsKey);
    if (!locked.isArray()) return false;
    for (size_t i = 0; i < locked.count(); ++i)
        if (locked[i].isString() && locked[i].stringValue() == setting) return true;
    return false;
}

}  // namespace KRXConfigurationProfileService
