#pragma once

#include "platform/base/Date.h"
#include "platform/base/Error.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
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

// The configuration profiles of the box, kept under the box root in
// "var/db/ConfigurationProfiles" (folders 0700): "Installed/" (one property list per profile,
// named by its UUID), "Queue/" (profile data waiting to be installed, oldest name first),
// "Stored/1" (the data the device-management service stored for the set-up) and
// "CloudConfiguration.plist" (present on a supervised box). Profile data is a property list
// (PayloadUUID, PayloadContent; a Wi-Fi payload carries SSID_STR) signed as CMS SignedData; it is
// installed only when the signature verifies against a certificate in
// "etc/ConfigurationProfiles/Anchors/" (PEM files) under the box root. Installing updates the
// installed SSIDs and the managed networks above and announces the list's change system-wide.
inline constexpr const char* kKRXProfileListChangedNotification = "com.zelto.configurationprofiles.profileListChanged";
inline constexpr const char* kKRXProfileQueuedNotification = "com.zelto.configurationprofiles.profileQueued";
inline constexpr const char* kKRXConfigurationProfileErrorDomain = "KRXConfigurationProfileErrorDomain";
inline constexpr int64_t kKRXProfileErrorUnsigned = 1;   // no signature that verifies
inline constexpr int64_t kKRXProfileErrorMalformed = 2;  // no property list with a usable UUID
inline constexpr int64_t kKRXProfileErrorWrite = 3;
// Filter flag of the installed profiles (the only kind kept here).
inline constexpr int kKRXProfileFilterInstalled = 1;
// The purpose of the profile stored for the first-run set-up.
inline constexpr int kKRXStoredProfilePurposeSetup = 1;

// The installation of profiles from the user interface: allowed unless the setting below is an
// explicit no, whose effective value is then kKRXSettingValueNo.
inline constexpr const char* kKRXSettingAllowUIConfigurationProfileInstallation = "allowUIConfigurationProfileInstallation";
inline constexpr int kKRXSettingValueYes = 1;
inline constexpr int kKRXSettingValueNo = 2;
int effectiveValueForUIProfileInstallation();

// What the profile data says (PayloadDisplayName, PayloadRemovalDisallowed, PayloadDescription,
// PayloadOrganization; a payload's PayloadRequiresRestart), with what the service recorded at
// install: the verified signer's common name and the install date.
struct Profile {
    std::string uuid;
    std::vector<std::string> wiFiSSIDs;
    std::string displayName;  // the UUID when the profile names itself not
    bool locked = false;
    std::optional<std::string> signerSummary;  // none for a profile that is not signed
    std::optional<std::string> description;
    std::optional<std::string> organization;
    pf::Date installDate;
    // One line per payload type, in the order first met: the type's payload display names (or
    // the type itself), joined by ", ".
    std::vector<std::string> payloadSummaries;
    bool needsRestart = false;
};

std::string profilesFolder();
// In UUID order.
std::vector<Profile> installedProfiles(int filterFlags);
// `installedUUID`, when given, receives the installed profile's UUID.
[[nodiscard]] bool installProfileData(const pf::Bytes& data, pf::Ref<pf::Error>* error,
                                      std::string* installedUUID = nullptr);
// Parses and verifies without installing; none (and the error install would give) otherwise.
std::optional<Profile> inspectProfileData(const pf::Bytes& data, pf::Ref<pf::Error>* error);
std::optional<Profile> profileWithUUID(const std::string& uuid);
// Announces the list's change like an install; false when no such profile is installed or it
// could not be removed.
[[nodiscard]] bool removeProfileWithUUID(const std::string& uuid, pf::Ref<pf::Error>* error = nullptr);
// Takes the oldest profile data off the installation queue; none when it is empty.
std::optional<pf::Bytes> takeHeadOfInstallationQueue();
// The cloud configuration's details, or null on a box that is not supervised.
pf::Value cloudConfigurationDetails();
// Whether the device record says a cloud configuration is there to fetch.
bool deviceRecordHasCloudConfiguration();
// The stored data of the purpose (none when nothing is stored), told on a thread of its own.
using StoredProfileCompletion = std::function<void(std::optional<pf::Bytes> data)>;
void retrieveStoredProfileDataForPurpose(int purpose, StoredProfileCompletion completion);
[[nodiscard]] bool markStoredProfileInstalledForPurpose(int purpose);
bool isStoredProfileInstalledForPurpose(int purpose);
// Recorded for the device-management service.
[[nodiscard]] bool setupAssistantDidFinish();

}  // namespace KRXConfigurationProfileService
