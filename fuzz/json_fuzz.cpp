// JSON from any bytes: reading never crashes, and what was read writes and reads back equal in
// both styles.
#include "platform/base/Check.h"
#include "platform/foundation/JSON.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto value = pf::JSONObjectWithData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value) return 0;
    for (pf::JSONWriting style : {pf::JSONWriting::Compact, pf::JSONWriting::Pretty}) {
        auto text = pf::JSONStringWithObject(*value, style);
        PF_CHECK(text);
        auto back = pf::JSONObjectWithData(*text);
        PF_CHECK(back && *back == *value);
    }
    return 0;
}
