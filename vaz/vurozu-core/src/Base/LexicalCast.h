#pragma once

#include <cstdint>
#include <ios>
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>

namespace duzuraz::DURAdiroz {

namespace LexicalCastPrivate {

// Radix 0 clears the base field: numbers are written in decimal and read with the base taken
// from the text ("0x" hexadecimal, a leading "0" octal), as strtol with base 0 does.
template <int Radix>
void setup_ios_format(std::ios_base& stream) {
    static_assert(Radix == 0 || Radix == 10);
    if constexpr (Radix == 0)
        stream.unsetf(std::ios_base::basefield);
    else
        stream.setf(std::ios_base::dec, std::ios_base::basefield);
}

template <typename Target, int Radix, typename Source>
struct Helper;

// Numbers and booleans to text.
template <typename Target, int Radix, typename Source>
    requires std::is_same_v<Target, std::string> && std::is_arithmetic_v<Source>
struct Helper<Target, Radix, Source> {
    std::string operator()(const Source& value) const {
        std::ostringstream stream;
        stream.imbue(std::locale::classic());
        setup_ios_format<Radix>(stream);
        if constexpr (std::is_same_v<Source, bool>)
            stream << std::boolalpha << value;
        else
            stream << value;
        return stream.str();
    }
};

// Text to numbers: the longest number at the start counts; no number, or one out of range, is 0.
template <typename Target, int Radix>
    requires std::is_integral_v<Target> && (!std::is_same_v<Target, bool>)
struct Helper<Target, Radix, std::string> {
    Target operator()(const std::string& text) const {
        std::istringstream stream(text);
        stream.imbue(std::locale::classic());
        setup_ios_format<Radix>(stream);
        Target value{};
        stream >> value;
        if (stream.fail()) return Target{};
        return value;
    }
};

// Text to bool: a text beginning with "true", or whose leading number is 1.
template <int Radix>
struct Helper<bool, Radix, std::string> {
    bool operator()(const std::string& text) const {
        bool alphabetic = false;
        {
            std::istringstream stream(text);
            stream.imbue(std::locale::classic());
            stream >> std::boolalpha >> alphabetic;
            if (stream.fail()) alphabetic = false;
        }
        long long number = 0;
        {
            std::istringstream stream(text);
            stream.imbue(std::locale::classic());
            stream >> std::dec >> number;
            if (stream.fail()) number = 0;
        }
        return alphabetic || number == 1;
    }
};

}  // namespace LexicalCastPrivate

template <typename Target, int Radix = 0, typename Source>
Target lexicalCast(const Source& value) {
    if constexpr (std::is_convertible_v<Source, std::string> && !std::is_same_v<Source, std::string>)
        return LexicalCastPrivate::Helper<Target, Radix, std::string>()(std::string(value));
    else
        return LexicalCastPrivate::Helper<Target, Radix, Source>()(value);
}

}  // namespace duzuraz::DURAdiroz
