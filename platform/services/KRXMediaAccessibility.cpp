#include "platform/services/KRXMediaAccessibility.h"

#include "platform/base/UUID.h"
#include "platform/services/KRXPreferences.h"

namespace KRXMediaAccessibility {
namespace {

pf::Ref<KRXPreferences> domain() { return KRXPreferences::preferencesForDomain(kKRXMediaAccessibilityDomain); }

std::optional<bool> storedBool(const char* key) {
    pf::Value value = domain()->objectForKey(key);
    if (!value.isNumber()) return std::nullopt;
    return value.boolValue();
}

void store(const pf::Value& value, const char* key) {
    auto preferences = domain();
    preferences->setObjectForKey(value, key);
    // The renderer re-reads the file; a failed write leaves its old state, which is all it can do.
    (void)preferences->synchronize();
}

}  // namespace

std::optional<bool> prefersSDH() { return storedBool(kKRXPrefersSDHKey); }
void setPrefersSDH(bool prefers) { store(pf::Value(prefers), kKRXPrefersSDHKey); }
std::optional<bool> prefersVideoDescriptions() { return storedBool(kKRXPrefersVideoDescriptionsKey); }
void setPrefersVideoDescriptions(bool prefers) { store(pf::Value(prefers), kKRXPrefersVideoDescriptionsKey); }

pf::Value preferredCaptionLanguages() {
    pf::Value value = domain()->objectForKey(kKRXPreferredCaptionLanguagesKey);
    return value.isArray() ? value : pf::Value::array();
}

void setPreferredCaptionLanguages(const pf::Value& languages) {
    store(languages.isArray() ? languages : pf::Value::array(), kKRXPreferredCaptionLanguagesKey);
}

std::optional<CaptionDisplayType> captionDisplayType() {
    pf::Value value = domain()->objectForKey(kKRXCaptionDisplayTypeKey);
    if (!value.isInteger() || value.intValue() < 0 || value.intValue() > 2) return std::nullopt;
    return CaptionDisplayType(value.intValue());
}

void setCaptionDisplayType(CaptionDisplayType type) { store(pf::Value(int64_t(type)), kKRXCaptionDisplayTypeKey); }

std::optional<std::string> selectedCaptionLanguage() { return domain()->stringForKey(kKRXSelectedCaptionLanguageKey); }

void addSelectedCaptionLanguage(const std::string& code) {
    pf::Value languages = pf::Value::array({pf::Value(code)});
    pf::Value previous = preferredCaptionLanguages();
    for (size_t i = 0; i < previous.count(); ++i)
        if (previous[i] != pf::Value(code)) languages.append(previous[i]);
    auto preferences = domain();
    preferences->setObjectForKey(languages, kKRXPreferredCaptionLanguagesKey);
    preferences->setObjectForKey(pf::Value(code), kKRXSelectedCaptionLanguageKey);
    (void)preferences->synchronize();  // as in store()
}

// MARK: Caption-style profiles

namespace {

constexpr const char* kNameKey = "Name";
constexpr const char* kOrderKey = "Order";
constexpr const char* kBackgroundOpacityKey = "BackgroundOpacity";
constexpr const char* kWindowOpacityKey = "WindowOpacity";

pf::Value storedProfiles() {
    pf::Value profiles = domain()->objectForKey(kKRXCaptionProfilesKey);
    return profiles.isDictionary() ? profiles : pf::Value::dictionary();
}

pf::Value storedProfile(const std::string& profile) {
    const pf::Value& entry = storedProfiles()[profile];
    return entry.isDictionary() ? entry : pf::Value();
}

void setProfileValue(const std::string& profile, const char* key, const pf::Value& value) {
    pf::Value profiles = storedProfiles();
    pf::Value entry = profiles[profile];
    if (!entry.isDictionary()) return;
    entry.setObjectForKey(value, key);
    profiles.setObjectForKey(entry, profile);
    store(profiles, kKRXCaptionProfilesKey);
}

std::optional<double> number(const std::string& profile, const char* key) {
    const pf::Value& value = storedProfile(profile)[key];
    if (!value.isNumber()) return std::nullopt;
    return value.doubleValue();
}

}  // namespace

std::vector<std::string> captionProfileIdentifiers() {
    std::vector<std::string> identifiers{kKRXDefaultCaptionProfile};
    for (const auto& [identifier, entry] : storedProfiles().dictionaryValue())
        if (entry.isDictionary() && identifier != kKRXDefaultCaptionProfile) identifiers.push_back(identifier);
    return identifiers;
}

bool captionProfileExists(const std::string& profile) {
    return profile == kKRXDefaultCaptionProfile || !storedProfile(profile).isNull();
}

std::string createCaptionProfile() {
    const std::string identifier = pf::UUID::random().UUIDString();
    pf::Value profiles = storedProfiles();
    profiles.setObjectForKey(pf::Value::dictionary(), identifier);
    store(profiles, kKRXCaptionProfilesKey);
    return identifier;
}

bool removeCaptionProfile(const std::string& profile) {
    if (profile == kKRXDefaultCaptionProfile || storedProfile(profile).isNull()) return false;
    pf::Value profiles = storedProfiles();
    profiles.removeObjectForKey(profile);
    auto preferences = domain();
    preferences->setObjectForKey(profiles, kKRXCaptionProfilesKey);
    if (preferences->stringForKey(kKRXActiveCaptionProfileKey) == profile)
        preferences->setObjectForKey(pf::Value(), kKRXActiveCaptionProfileKey);
    (void)preferences->synchronize();  // as in store()
    return true;
}

bool captionProfileIsEditable(const std::string& profile) {
    return profile != kKRXDefaultCaptionProfile && !storedProfile(profile).isNull();
}

std::string captionProfileName(const std::string& profile) {
    if (profile == kKRXDefaultCaptionProfile) return "Default";
    return storedProfile(profile)[kNameKey].stringValue();
}

std::optional<double> captionProfileOrder(const std::string& profile) {
    if (profile == kKRXDefaultCaptionProfile) return 0.0;
    return number(profile, kOrderKey);
}

std::optional<double> captionProfileBackgroundOpacity(const std::string& profile) {
    return number(profile, kBackgroundOpacityKey);
}

std::optional<double> captionProfileWindowOpacity(const std::string& profile) { return number(profile, kWindowOpacityKey); }

void setCaptionProfileName(const std::string& profile, const std::string& name) {
    setProfileValue(profile, kNameKey, pf::Value(name));
}

void setCaptionProfileOrder(const std::string& profile, double order) {
    setProfileValue(profile, kOrderKey, pf::Value(order));
}

void setCaptionProfileBackgroundOpacity(const std::string& profile, double opacity) {
    setProfileValue(profile, kBackgroundOpacityKey, pf::Value(opacity));
}

void setCaptionProfileWindowOpacity(const std::string& profile, double opacity) {
    setProfileValue(profile, kWindowOpacityKey, pf::Value(opacity));
}

std::string activeCaptionProfile() {
    std::optional<std::string> active = domain()->stringForKey(kKRXActiveCaptionProfileKey);
    return active && captionProfileExists(*active) ? *active : std::string(kKRXDefaultCaptionProfile);
}

void setActiveCaptionProfile(const std::string& profile) {
    if (!captionProfileExists(profile)) return;
    store(pf::Value(profile), kKRXActiveCaptionProfileKey);
}

}  // namespace KRXMediaAccessibility
