// Character references from any bytes: decoding never crashes, never grows the text (a
// reference is never shorter than the character it stands for), and keeps valid UTF-8 valid.
#include "platform/base/Check.h"
#include "platform/base/HTMLEntities.h"
#include "platform/base/Strings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string decoded = pf::stringByDecodingHTMLEntities(text);
    PF_CHECK(decoded.size() <= text.size());
    if (pf::isValidUTF8(text)) PF_CHECK(pf::isValidUTF8(decoded));
    return 0;
}
