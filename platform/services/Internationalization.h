#pragma once

#include "platform/base/Error.h"

#include <string>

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

}  // namespace pf
