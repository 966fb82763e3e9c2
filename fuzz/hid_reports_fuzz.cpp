// The receiver's hidraw descriptor and input records: the first two bytes (little-endian) split the input into a
// descriptor and the records that follow it, each record prefixed by its length.
#include "platform/hid/HidrawReportDecoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t descriptorLength = std::min<size_t>(size_t(data[0]) | size_t(data[1]) << 8, size - 2);
    std::span<const uint8_t> descriptor(data + 2, descriptorLength);
    auto decoder = pf::HidrawReportDecoder::fromDescriptor(descriptor);
    if (!decoder) return 0;
    size_t i = 2 + descriptorLength;
    while (i < size) {
        size_t length = std::min<size_t>(data[i], size - i - 1);
        ++i;
        (void)decoder->decode(std::span<const uint8_t>(data + i, length), 0);
        i += length;
    }
    return 0;
}
