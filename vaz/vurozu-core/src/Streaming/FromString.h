#pragma once

#include <ios>
#include <locale>
#include <sstream>
#include <string>

namespace duzuraz::ase {

// Reads a number from the start of `text` with `manipulator` applied (std::dec, std::hex);
// whatever follows the number is not looked at ("80/" reads 80). Empty text fails.
template <typename T>
bool fromString(T& out, const std::string& text, std::ios_base& (*manipulator)(std::ios_base&)) {
    if (text.empty()) return false;
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    stream >> manipulator >> out;
    return !stream.fail() && !stream.bad();
}

}  // namespace duzuraz::ase
