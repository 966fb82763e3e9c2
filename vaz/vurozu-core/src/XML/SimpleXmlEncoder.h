#pragma once

#include <string>

namespace duzuraz::xml {

class SimpleXmlEncoder {
public:
    // Text for an XML attribute or element: the five special characters as entity references,
    // every non-ASCII character as one decimal character reference, bytes XML cannot carry
    // dropped and broken UTF-8 as U+FFFD.
    static std::string encode(const std::string& text);
};

}  // namespace duzuraz::xml
