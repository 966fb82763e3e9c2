#pragma once

#include <string>

namespace duzuraz::zud {

// Percent-encoding of one query key or value.
class UrlEncoder {
public:
    // Letters, digits and - _ . ! ~ * ' ( ) stay; every other byte becomes "%" and two
    // upper-case hexadecimal digits.
    static std::string encode(const std::string& text);
};

}  // namespace duzuraz::zud
