// Update catalogues and payload archives from any bytes: the catalogue reader and the archive
// checks never crash, and no entry they accept breaks their rules. The first byte picks the reader.
#include "platform/assets/ASArchive.h"
#include "platform/assets/ASCatalogue.h"
#include "platform/assets/ASConstants.h"
#include "platform/base/Error.h"
#include "platform/foundation/URL.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    pf::Ref<pf::Error> error;
    if (data[0] & 1) {
        static const pf::URL base = pf::URL::URLWithString("https://127.0.0.1/catalogue.xml");
        auto entries = as::parseCatalogue(input, base, &error);
        if (entries)
            for (const pf::Value& entry : *entries)
                if (pf::URL::URLWithString(entry[ASAttributePayloadURL].stringValue()).scheme() != "https") std::abort();
    } else {
        (void)as::checkArchiveData(input, 1 << 20, &error);
    }
    return 0;
}
