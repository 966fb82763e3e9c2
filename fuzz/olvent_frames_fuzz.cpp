// The receiver's wire from any bytes, fed in pieces as a socket hands them over: never crashes,
// never allocates for a length it has not received, and stops at the first malformed frame.
#include "platform/receiver/OlventChannel.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pf::OlventFrameReader reader;
    size_t offset = 0, piece = 1;
    while (offset < size && !reader.failed()) {
        size_t length = std::min(piece, size - offset);
        if (!reader.append(data + offset, length)) break;
        while (reader.next()) {
        }
        offset += length;
        piece = piece * 3 + 1;
    }
    return 0;
}
