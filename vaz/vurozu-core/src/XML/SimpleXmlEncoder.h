#pragma once

#include <string>

namespace duzuraz::xml {

class SimpleXmlEncoder {
public:
    // Text for an XML attribute or element: the five special characters as entity references,
    // every non-ASCII character as one decimal character reference. ASCII control bytes XML cannot
    // carry are dropped, and a decoded character it cannot carry is U+FFFD. A stray continuation
    // byte is dropped, and a sequence cut short by the end of the text ends it.
    static std::string encode(const std::string& text);
};

}  // namespace duzuraz::xml
