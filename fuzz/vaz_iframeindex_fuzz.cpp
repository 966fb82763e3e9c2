// I-frame records from any bytes and any section length: a record that reads used no byte past
// the section or the input, and its entries fit the bytes they came from.
#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/MediaControl/Buffer.h"
#include "vaz/vurozu-core/src/MediaControl/IFrameIndex.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace duzuraz::mediacontrol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 1 << 20) return 0;
    uint32_t length = 0;
    std::memcpy(&length, data, 4);
    // A copy of exactly the rest's length, so that the sanitizer sees any read past it.
    const std::vector<uint8_t> bytes(data + 4, data + size);
    const int available = static_cast<int>(bytes.size());

    Buffer offsets(bytes.data(), available);
    if (auto record = IFrameIndexOffsetObject::create(offsets, length)) {
        PF_CHECK(offsets.getIndex() == 15 && length >= 15);
        (void)record->description();
    }

    Buffer frames(bytes.data(), available);
    if (auto record = IFrameData::create(frames, length)) {
        PF_CHECK(static_cast<uint32_t>(frames.getIndex()) <= length && frames.getIndex() <= available);
        PF_CHECK(3 + record->entryCount + record->iFrameIndexObjects.size() * 10 ==
                 static_cast<size_t>(frames.getIndex()));
        for (const auto& frame : record->iFrameIndexObjects) {
            PF_CHECK(frame.chunk < record->entryCount);
            (void)frame.description();
        }
    }
    return 0;
}
