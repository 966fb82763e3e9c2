#pragma once

#include <string>

namespace pf {

// The box's system language, as a canonical language identifier ("en", "fr", "pt-BR").
// "en" until one is set.
std::string systemLanguage();
void setSystemLanguage(const std::string& language);

// The canonical language identifier of a localization or language name: "French" and "fr"
// give "fr", "en_GB" gives "en-GB", "zh-Hans" stays "zh-Hans". Unknown text is returned as given.
std::string canonicalLanguageIdentifier(const std::string& name);

}  // namespace pf
