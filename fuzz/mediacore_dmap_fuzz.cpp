// Received DMAP bytes (a pairing reply, a request body) walked element by element through the
// content buffer's readers, descending into every value that itself parses as elements.
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/sharing/ShContentBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

static void walk(const uint8_t* data, size_t size, int depth) {
    if (size == 0 || depth > 8) return;
    void* block = LMMemAlloc(size);
    if (!block) return;
    std::memcpy(block, data, size);
    ShContentBuffer buffer(block, uint32_t(size), false);
    while (buffer.cursor() < size) {
        (void)buffer.readUInt32();
        uint32_t length = buffer.readUInt32();
        if (buffer.cursor() > size) break;
        uint64_t value = 0;
        if (buffer.readValue(length, &value) != 0) continue;
        uint64_t read = 0;
        uint8_t* bytes = buffer.readBytes(length, &read);
        if (!bytes) break;
        if (read >= 8) walk(bytes, size_t(read), depth + 1);
        LMMemFree(bytes);
        if (read < length) break;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    walk(data, size, 0);
    ShContentBuffer copy;
    copy.appendBytes(data, uint32_t(size));
    if (copy.compress() == 0) (void)copy.copyPFData();
    return 0;
}
