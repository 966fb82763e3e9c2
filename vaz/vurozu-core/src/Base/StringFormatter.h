#pragma once

#include <cstdarg>
#include <string>

namespace duzuraz::DURAdiroz {

class StringFormatter {
public:
    static std::string sformat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static std::string sformat(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));
    // For log lines: continuation lines start with a tab and the text ends with exactly one line
    // feed.
    static std::string sanitize(const std::string& text);
};

}  // namespace duzuraz::DURAdiroz
