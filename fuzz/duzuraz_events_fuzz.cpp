// The facade's reading of the bridge's event texts and of percent-encoded values: any bytes,
// never a crash, and a decoded text is always valid UTF-8.
#include "Duzuraz/DuzurazVizo.h"
#include "Duzuraz/URLDecode.h"
#include "Duzuraz/URLEncode.h"
#include "platform/base/Strings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    DuzurazVizo::sharedInstance()->gotEvent(text);
    if (std::optional<std::string> decoded = urlDecodeByReplacingPercentEscapesUsingEncoding(text))
        if (!pf::isValidUTF8(*decoded)) __builtin_trap();
    if (urlDecodeByReplacingPercentEscapesUsingEncoding(urlEncodeByReplacingPercentEscapesUsingEncoding(text)) !=
            text &&
        pf::isValidUTF8(text))
        __builtin_trap();
    return 0;
}
