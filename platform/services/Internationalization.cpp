#include "platform/services/Internationalization.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/prefs/PreferenceStore.h"

#include <unicode/uloc.h>

#include <map>

namespace pf {

std::string systemLanguage() {
    Value language = PreferenceStore::sharedInstance()->copyAppValue(kSystemLanguageKey,
                                                                     kPFPreferencesAnyApplication);
    if (!language.isString() || language.stringValue().empty()) return "en";
    return canonicalLanguageIdentifier(language.stringValue());
}

bool setSystemLanguage(const std::string& language, Ref<Error>* error) {
    auto store = PreferenceStore::sharedInstance();
    store->setAppValue(kSystemLanguageKey, Value(canonicalLanguageIdentifier(language)),
                       kPFPreferencesAnyApplication);
    bool stored = store->appSynchronize(kPFPreferencesAnyApplication, error);
    NotificationCenter::defaultCenter()->postNotificationNameObject(kSystemLanguageDidChangeNotification,
                                                                   nullptr);
    return stored;
}

std::string canonicalLanguageIdentifier(const std::string& name) {
    // Older resource folders are named after the language in English.
    static const std::map<std::string, std::string> legacyNames = {
        {"English", "en"}, {"French", "fr"},   {"German", "de"},    {"Spanish", "es"},
        {"Italian", "it"}, {"Japanese", "ja"}, {"Dutch", "nl"},     {"Portuguese", "pt"},
        {"Swedish", "sv"}, {"Danish", "da"},   {"Norwegian", "nb"}, {"Finnish", "fi"},
    };
    if (auto it = legacyNames.find(name); it != legacyNames.end()) return it->second;
    if (name.empty()) return name;

    UErrorCode status = U_ZERO_ERROR;
    char canonical[ULOC_FULLNAME_CAPACITY];
    uloc_canonicalize(name.c_str(), canonical, sizeof canonical, &status);
    if (U_FAILURE(status)) return name;
    char tag[ULOC_FULLNAME_CAPACITY];
    status = U_ZERO_ERROR;
    uloc_toLanguageTag(canonical, tag, sizeof tag, true, &status);
    if (U_FAILURE(status) || std::string(tag) == "und") return name;
    return tag;
}

}  // namespace pf
