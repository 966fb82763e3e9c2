#include "platform/services/KRXMediaAccessibility.h"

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

}  // namespace KRXMediaAccessibility
