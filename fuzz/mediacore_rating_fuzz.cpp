// Rating texts come from media files' metadata: any bytes parse without a crash, the label stays
// within its 255 units (at most four bytes each), and the system is always one the tables know.
#include "mediacore/library/LMContentRatings.h"
#include "mediacore/library/LMLibraryServices.h"
#include "platform/base/Check.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t system = 0, kind = 0, rank = 0;
    pf::Value label;
    LMContentRatingParse(text.c_str(), &system, &kind, &rank, &label);
    PF_CHECK(label.isString() && label.stringValue().size() <= 255 * 4);
    PF_CHECK(kind == kLMRatingKindMovie || kind == kLMRatingKindTV);
    PF_CHECK(system >= 1 && system <= 140);
    return 0;
}
