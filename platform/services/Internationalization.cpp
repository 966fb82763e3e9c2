/*
 * Reads and stores the box's language and country in the global preferences, and wraps ICU for
 * identifiers, names and matching. Language names pass through canonicalLanguageIdentifier()
 * before ICU builds a locale from them, so legacy folder names and underscore spellings are
 * treated alike. Where ICU fails, the functions fall back to their input, to English or to an
 * empty result instead of reporting an error.
 */
#include "platform/services/Internationalization.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"
#include "platform/prefs/PreferenceStore.h"

#include <unicode/localematcher.h>
#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <algorithm>

#include <map>

namespace pf {

// The stored value is canonicalised again on reading, so an entry that holds "French" still gives
// "fr". A missing, empty or non-string entry gives "en".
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

// Tries the table of English names first, then lets ICU turn the text into a locale id and that id
// into a language tag. "en_GB" is not in the table, stays "en_GB" as a locale id and becomes the
// tag "en-GB". When ICU fails the text comes back unchanged, so the result alone does not tell a
// caller whether it was understood.
std::string canonicalLanguageIdentifier(const std::string& name) {
    // Older resource folders are named after the language in English.
    static const std::map<std::string, std::string> legacyNames = {
        {"English", "en"}, {"French", "fr"},   {"German", "de"},    {"Spanish", "es"},
        {"Italian", "it"}, {"Japanese", "ja"}, {"Dutch", "nl"},     {"Portuguese", "pt"},
        {"Swedish", "sv"}, {"Danish", "da"},   {"Norwegian", "nb"}, {"Finnish", "fi"},
    };
    // The match is exact and case-sensitive: "french" is not found here and goes on to ICU as an
    // identifier.
    if (auto it = legacyNames.find(name); it != legacyNames.end()) return it->second;
    if (name.empty()) return name;

    UErrorCode status = U_ZERO_ERROR;
    char canonical[ULOC_FULLNAME_CAPACITY];
    uloc_canonicalize(name.c_str(), canonical, sizeof canonical, &status);
    if (U_FAILURE(status)) return name;
    char tag[ULOC_FULLNAME_CAPACITY];
    status = U_ZERO_ERROR;
    // Strict conversion makes ICU fail on a part that has no place in a tag instead of dropping
    // it. "und" is the tag of a locale without a language, and counts as not understood.
    uloc_toLanguageTag(canonical, tag, sizeof tag, true, &status);
    if (U_FAILURE(status) || std::string(tag) == "und") return name;
    return tag;
}

// The result is put together from the language and script parts alone, and a script is kept only
// when it is written out: "zh-Hant-TW" gives "zh-Hant" but "zh-TW" gives "zh". Variants and
// extensions go along with the region.
std::string languageIdentifierWithoutRegion(const std::string& name) {
    std::string canonical = canonicalLanguageIdentifier(name);
    UErrorCode status = U_ZERO_ERROR;
    char id[ULOC_FULLNAME_CAPACITY];
    uloc_forLanguageTag(canonical.c_str(), id, sizeof id, nullptr, &status);
    if (U_FAILURE(status)) return canonical;
    char language[ULOC_LANG_CAPACITY], script[ULOC_SCRIPT_CAPACITY];
    // ICU functions do nothing when handed a failed status, so it is reset before each call.
    status = U_ZERO_ERROR;
    int32_t languageLength = uloc_getLanguage(id, language, sizeof language, &status);
    if (U_FAILURE(status) || languageLength <= 0) return canonical;
    status = U_ZERO_ERROR;
    int32_t scriptLength = uloc_getScript(id, script, sizeof script, &status);
    std::string result(language, size_t(languageLength));
    if (U_SUCCESS(status) && scriptLength > 0) result += "-" + std::string(script, size_t(scriptLength));
    return result;
}

// The ways out without a name return `language` as it was passed, not its canonical tag. A caller
// that passes a canonical identifier can therefore spot a missing name by comparing the result
// with it.
std::string displayNameOfLanguage(const std::string& language, const std::string& displayLanguage) {
    std::string tag = canonicalLanguageIdentifier(language);
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    if (U_FAILURE(status) || std::string(locale.getLanguage()).empty()) return language;
    status = U_ZERO_ERROR;
    icu::Locale in = icu::Locale::forLanguageTag(canonicalLanguageIdentifier(displayLanguage), status);
    if (U_FAILURE(status)) in = icu::Locale::getEnglish();
    icu::UnicodeString name;
    locale.getDisplayName(in, name);
    std::string text;
    name.toUTF8String(text);
    // ICU answers the code itself for a language it has no name for.
    if (text.empty() || text == locale.getLanguage()) return language;
    return text;
}

LocaleMatcher::LocaleMatcher(std::vector<std::string> available) : _available(std::move(available)) {}

// With "French" and "en" available, the preferred "fr-CA" and "fr" both match "French", which is
// listed once and in that spelling. The result follows the order of the preferred list.
std::vector<std::string> LocaleMatcher::bestMatchesForPreferredLanguages(const std::vector<std::string>& preferred) const {
    std::vector<icu::Locale> supported;
    std::vector<size_t> indexOfSupported;  // into _available, for the entries ICU could read
    for (size_t i = 0; i < _available.size(); ++i) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale locale = icu::Locale::forLanguageTag(canonicalLanguageIdentifier(_available[i]), status);
        if (U_FAILURE(status) || std::string(locale.getLanguage()).empty()) continue;
        supported.push_back(locale);
        indexOfSupported.push_back(i);
    }
    std::vector<std::string> matches;
    if (supported.empty()) return matches;
    UErrorCode status = U_ZERO_ERROR;
    icu::LocaleMatcher::Builder builder;
    // With no default locale set, a language that has no acceptable match comes back with a
    // negative index and is skipped below.
    builder.setSupportedLocales(supported.begin(), supported.end()).setNoDefaultLocale();
    icu::LocaleMatcher matcher = builder.build(status);
    if (U_FAILURE(status)) return matches;
    for (const std::string& language : preferred) {
        status = U_ZERO_ERROR;
        icu::Locale desired = icu::Locale::forLanguageTag(canonicalLanguageIdentifier(language), status);
        if (U_FAILURE(status) || std::string(desired.getLanguage()).empty()) continue;
        status = U_ZERO_ERROR;
        icu::LocaleMatcher::Result result = matcher.getBestMatchResult(desired, status);
        int32_t index = result.getSupportedIndex();
        if (U_FAILURE(status) || index < 0) continue;
        // ICU's index counts only the entries it was given. If _available[0] could not be read and
        // _available[1] could, index 0 stands for _available[1].
        const std::string& match = _available[indexOfSupported[size_t(index)]];
        if (std::find(matches.begin(), matches.end(), match) == matches.end()) matches.push_back(match);
    }
    return matches;
}

std::map<std::string, std::string> systemLanguageKeysAndDisplayNames() {
    std::map<std::string, std::string> languages;
    std::string path = Bundle::mainBundle()->pathForResourceOfType(kSystemLanguagesResource, "plist");
    if (path.empty()) return languages;
    Ref<Error> error;
    Value list = propertyListWithContentsOfFile(path, &error);
    if (error || !list.isDictionary() || !list["Languages"].isArray()) {
        _KRXLog(3, kKRXSystemLog, "Languages: cannot read %@", path);
        return languages;
    }
    for (const Value& key : list["Languages"].arrayValue()) {
        if (!key.isString() || key.stringValue().empty()) continue;
        std::string language = canonicalLanguageIdentifier(key.stringValue());
        std::string name = displayNameOfLanguage(language, language);
        // displayNameOfLanguage() hands back its argument when ICU has no name, so equal texts
        // mean the key is left out.
        if (name == language) continue;
        languages[key.stringValue()] = name;
    }
    return languages;
}

std::vector<std::string> isoCountryCodes() {
    std::vector<std::string> codes;
    for (const char* const* code = uloc_getISOCountries(); code && *code; ++code) codes.emplace_back(*code);
    return codes;
}

std::optional<std::string> displayNameOfCountry(const std::string& countryCode, const std::string& displayLanguage) {
    if (countryCode.size() != 2) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale in = icu::Locale::forLanguageTag(canonicalLanguageIdentifier(displayLanguage), status);
    if (U_FAILURE(status)) in = icu::Locale::getEnglish();
    icu::Locale country("", countryCode.c_str());
    icu::UnicodeString name;
    country.getDisplayCountry(in, name);
    std::string text;
    name.toUTF8String(text);
    // ICU answers the code itself for a country it has no name for.
    if (text.empty() || text == countryCode) return std::nullopt;
    return text;
}

std::string systemCountryCode() {
    Value code = PreferenceStore::sharedInstance()->copyAppValue(kSystemCountryCodeKey, kPFPreferencesAnyApplication);
    if (!code.isString() || code.stringValue().empty()) return "US";
    return code.stringValue();
}

// The code must match an entry of ICU's upper-case list exactly, so "us" is refused, and the
// refusal comes before the preferences are touched. `error` may be null.
bool setSystemCountryCode(const std::string& countryCode, Ref<Error>* error) {
    auto codes = isoCountryCodes();
    if (std::find(codes.begin(), codes.end(), countryCode) == codes.end()) {
        if (error) *error = Error::errorWithDomainCodeUserInfo("PFInternationalizationErrorDomain", 1,
                                                               Value::dictionary({{"countryCode", countryCode}}));
        return false;
    }
    auto store = PreferenceStore::sharedInstance();
    store->setAppValue(kSystemCountryCodeKey, Value(countryCode), kPFPreferencesAnyApplication);
    return store->appSynchronize(kPFPreferencesAnyApplication, error);
}

}  // namespace pf
