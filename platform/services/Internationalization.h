#pragma once

#include "platform/base/Error.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// The box's system language, as a canonical language identifier ("en", "fr", "pt-BR"): the
// "SystemLanguage" entry of the global preferences, "en" until one is set.
inline constexpr const char* kSystemLanguageKey = "SystemLanguage";
std::string systemLanguage();
// Posted on the default centre, on the setting thread, after the system language was stored.
inline constexpr const char* kSystemLanguageDidChangeNotification = "PFSystemLanguageDidChangeNotification";
// Stores the language in the global preferences, on disk at once, and announces it.
[[nodiscard]] bool setSystemLanguage(const std::string& language, Ref<Error>* error = nullptr);

// The canonical language identifier of a localization or language name: "French" and "fr"
// give "fr", "en_GB" gives "en-GB", "zh-Hans" stays "zh-Hans". Unknown text is returned as given.
std::string canonicalLanguageIdentifier(const std::string& name);

// The canonical identifier with its region left out: "fr-CA" and "fr_CA" give "fr", "zh-Hant-TW"
// gives "zh-Hant". Text that names no language is returned canonicalised as far as it goes.
std::string languageIdentifierWithoutRegion(const std::string& name);

// The name of a language (a language identifier) in the language `displayLanguage`: "fr" in
// "en" is "French". The identifier itself when the language has no name there.
std::string displayNameOfLanguage(const std::string& language, const std::string& displayLanguage);

// Which of a list of available languages suit a list of preferred ones: for each preferred
// language in turn its closest acceptable available one, each at most once, in the available
// list's spelling. A preferred language without an acceptable match adds nothing.
class LocaleMatcher {
public:
    explicit LocaleMatcher(std::vector<std::string> available);
    std::vector<std::string> bestMatchesForPreferredLanguages(const std::vector<std::string>& preferred) const;

private:
    std::vector<std::string> _available;
};

// The languages the box offers, by key (the English name of the language, "French"): each key of
// the main bundle's "SystemLanguages.plist" ("Languages") with the language's name in its own
// language ("français"). A key whose language has no name there is left out; without the file
// the map is empty.
inline constexpr const char* kSystemLanguagesResource = "SystemLanguages";
std::map<std::string, std::string> systemLanguageKeysAndDisplayNames();

// The ISO 3166 two-letter country codes the locale service knows, in its order.
std::vector<std::string> isoCountryCodes();
// A country's name in the language `displayLanguage` ("DE" in "en" is "Germany"); nullopt when
// there is none.
std::optional<std::string> displayNameOfCountry(const std::string& countryCode, const std::string& displayLanguage);

// The box's country or region, an ISO code: the "SystemCountryCode" entry of the global
// preferences, "US" until one is set.
inline constexpr const char* kSystemCountryCodeKey = "SystemCountryCode";
std::string systemCountryCode();
// Stores a code isoCountryCodes() lists, on disk at once; any other is refused with an error.
[[nodiscard]] bool setSystemCountryCode(const std::string& countryCode, Ref<Error>* error = nullptr);

}  // namespace pf
