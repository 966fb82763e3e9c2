#include "vaz/vurozu-core/src/Base/StringFormatter.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace duzuraz::DURAdiroz {

std::string StringFormatter::sformat(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string result = sformat(format, arguments);
    va_end(arguments);
    return result;
}

std::string StringFormatter::sformat(const char* format, va_list arguments) {
    char buffer[256];
    buffer[0] = '\0';
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    if (length < static_cast<int>(sizeof buffer)) {
        va_end(copy);
        return std::string(buffer);  // also the partial text of a formatting error
    }
    std::vector<char> large(static_cast<size_t>(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, copy);
    va_end(copy);
    return std::string(large.data());
}

std::string StringFormatter::sanitize(const std::string& text) {
    const size_t end = std::strlen(text.c_str());
    std::string out;
    out.reserve(end + 1);
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            if (i + 1 < end) out += "\n\t";
        } else {
            out += text[i];
        }
    }
    out += '\n';
    return out;
}

}  // namespace duzuraz::DURAdiroz
