#pragma once

#include <optional>
#include <string>
#include <vector>

// The configuration-profile service's boolean settings: the user's value, and whether installed
// restrictions lock a setting. Kept in the service's own domain
// "com.zelto.configurationprofiles" of the current user: each setting's value under its name and
// the locked names in the array "LockedSettings". Any thread.
namespace KRXConfigurationProfileService {

inline constexpr const char* kKRXConfigurationProfileDomain = "com.zelto.configurationprofiles";
inline constexpr const char* kKRXConfigurationLockedSettingsKey = "LockedSettings";
// Whether diagnostics may be submitted.
inline constexpr const char* kKRXSettingAllowDiagnosticSubmission = "allowDiagnosticSubmission";
// Whether incoming wireless-media requests must give a pairing password.
inline constexpr const char* kKRXSettingForceOlventPairingPassword = "forceOlventPairingPassword";

// The Wi-Fi networks that installed profiles manage: the names the service lists under
// "ManagedWiFiNetworks", and the SSIDs of installed profiles' Wi-Fi payloads under
// "InstalledWiFiPayloadSSIDs". An empty or missing list is absent; entries that are no names are
// skipped.
inline constexpr const char* kKRXConfigurationManagedWiFiNetworksKey = "ManagedWiFiNetworks";
inline constexpr const char* kKRXConfigurationInstalledWiFiPayloadSSIDsKey = "InstalledWiFiPayloadSSIDs";
std::optional<std::vector<std::string>> managedWiFiNetworkNames();
std::optional<std::vector<std::string>> installedWiFiPayloadSSIDs();

// An explicit yes or no, or nullopt when nothing is set.
std::optional<bool> effectiveBoolValueForSetting(const std::string& setting);
// Written to disk at once; false when the setting is locked or the write fails.
[[nodiscard]] bool setBoolValueForSetting(bool value, const std::string& setting);
bool isSettingLockedDownByRestrictions(const std::string& setting);

}  // namespace KRXConfigurationProfileService
