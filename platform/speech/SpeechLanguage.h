#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pf {

// The speech locale of the user's language settings in "ll-RR" form ("en" gives "en-US", "pt-BR"
// stays), made from pf::systemLanguage() with the likely region; none when there is no region.
std::optional<std::string> speechLanguageOfUserSettings();

// Whether a language code has the shape [A-Za-z]{2,3}(-[A-Za-z0-9]{2,8}){0,3}. Codes come from
// outside (settings, pages) and name voice files, so nothing else reaches an engine.
bool isWellFormedSpeechLanguageCode(std::string_view code);

}  // namespace pf
