#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstring>
#include <string>

namespace mctest {

// A UStr255 made from a UTF-16 literal, and read back.
struct UStr {
    UStr255 units{};
    explicit UStr(std::u16string_view text = u"") {
        units[0] = UniChar(text.size());
        std::memcpy(units + 1, text.data(), text.size() * sizeof(UniChar));
    }
    operator UniChar*() { return units; }
    std::u16string text() const { return std::u16string(reinterpret_cast<const char16_t*>(units + 1), units[0]); }
};

inline const UniChar* u(const char16_t* s) { return reinterpret_cast<const UniChar*>(s); }

}  // namespace mctest
