// An rc-core device's "protocols" text, read from sysfs, and the scan records that follow it.
#include "platform/hid/EvdevScanDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const void* newline = std::memchr(data, '\n', size);
    size_t textLength = newline ? size_t(static_cast<const uint8_t*>(newline) - data) : size;
    pf::EvdevScanDecoder decoder(std::string_view(text, textLength));
    for (size_t i = textLength + 1; i + sizeof(input_event) <= size; i += sizeof(input_event)) {
        input_event record;
        std::memcpy(&record, data + i, sizeof record);
        (void)decoder.feed(record);
    }
    return 0;
}
