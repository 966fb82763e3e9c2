// The media core's readers of network text, from any bytes: the first byte picks the reader, the
// rest is its input. None may crash, read past its input or write past its output.
#include "mediacore/net/LMCookies.h"
#include "mediacore/net/LMGzip.h"
#include "mediacore/net/LMHTTPRawGet.h"
#include "mediacore/net/LMNetUtilities.h"
#include "mediacore/net/LMStream.h"
#include "mediacore/net/LMURLCacheEntry.h"
#include "mediacore/net/LMURLParse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t which = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* cText = text.c_str();  // the C readers stop at the first NUL, as on the wire
    switch (which % 9) {
    case 0: {
        LMURLComponents components{};
        LMURLParse(cText, &components);
        break;
    }
    case 1: {
        char method[16], target[1024], version[16];
        size_t headerOffset, headerLength, bodyOffset, bodyLength;
        (void)LMHTTPParseRequestText(text.data(), text.size(), method, sizeof method, target, sizeof target,
                                     version, sizeof version, &headerOffset, &headerLength, &bodyOffset,
                                     &bodyLength);
        break;
    }
    case 2: {
        LMHTTPStatusRecord status{};
        LMHTTPParseStatusLine(cText, &status);
        std::string value;
        (void)LMHTTPHeaderGetValueText(cText, "Content-Length", &value);
        break;
    }
    case 3: {
        double when = 0;
        (void)LMDateParse(cText, &when);
        break;
    }
    case 4: {
        std::vector<uint8_t> out(text.size());
        (void)LMBase64Decode(text.data(), uint32_t(text.size()), out.data(), uint32_t(out.size()), which & 0x10);
        break;
    }
    case 5:
        (void)LMGunzipData(nullptr, pf::Value::data(text.data(), text.size()));
        break;
    case 6: {
        void* block = nullptr;
        size_t length = 0;
        if (LMInflateRaw(text.data(), text.size(), &block, &length, 0) == 0) free(block);
        break;
    }
    case 7:
        (void)LMCookieSplitHeaderValue(text);
        break;
    default:
        (void)LMURLCacheMaxAgeFromHeaders(pf::Value::dictionary({{"Cache-Control", text}, {"Expires", text}}));
        break;
    }
    return 0;
}
