// Documents of a text dialog from any bytes: decoding never crashes, and what decodes is
// well-formed UTF-8 that decodes again to itself as UTF-8.
#include "platform/base/Check.h"
#include "platform/base/Strings.h"
#include "ui/controls/GXScrollingTextControl.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int64_t encoding : {kGXTextEncodingUnicode, kGXTextEncodingUTF8}) {
        auto text = GXDecodeDocumentText(data, size, encoding);
        if (!text) continue;
        PF_CHECK(pf::isValidUTF8(*text));
        auto again = GXDecodeDocumentText(reinterpret_cast<const uint8_t*>(text->data()), text->size(),
                                          kGXTextEncodingUTF8);
        PF_CHECK(again && *again == *text);
    }
    return 0;
}
