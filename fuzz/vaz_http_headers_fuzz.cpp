// Response header lines and Content-Range values from any bytes: a line with a colon splits into
// a name without one and a value trimmed at both ends; a size is -1 or a count that a "/" named.
#include "platform/base/Check.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    std::string name, value;
    const bool header = duzuraz::http::parseHeaderLine(text, size, name, value);
    PF_CHECK(header == (memchr(text, ':', size) != nullptr));
    if (header) {
        PF_CHECK(name.find(':') == std::string::npos);
        PF_CHECK(name.size() + value.size() < size);
        for (char end : {' ', '\t', '\r', '\n'}) {
            PF_CHECK(value.empty() || (value.front() != end && value.back() != end));
        }
    }
    const std::string range(text, size);
    const int64_t total = duzuraz::http::contentRangeSize(range);
    PF_CHECK(total >= -1);
    if (total > 0) PF_CHECK(range.find('/') != std::string::npos);
    return 0;
}
