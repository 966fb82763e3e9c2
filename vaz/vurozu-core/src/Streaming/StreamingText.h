#pragma once

#include <string>
#include <vector>

namespace duzuraz::ase {

// Blanks are spaces and tabs.
std::string trimBlanks(const std::string& text);
// Splits at every `separator`, each piece trimmed; empty pieces stay.
std::vector<std::string> splitTrimmed(const std::string& text, char separator);

}  // namespace duzuraz::ase
