#pragma once

#include "platform/base/Value.h"

#include <algorithm>
#include <cstdint>

namespace vtest {

// A well-formed 128-byte EDID base block: maker "SAM", product 0x1234, week 12 of 2020, monitor
// name "Lounge TV", checksum right.
inline pf::Bytes makeTestEDID() {
    pf::Bytes edid(128, 0);
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(header, header + 8, edid.begin());
    edid[8] = 0x4C, edid[9] = 0x2D;    // "SAM"
    edid[10] = 0x34, edid[11] = 0x12;  // product 0x1234
    edid[16] = 12, edid[17] = 30;      // week 12 of 2020
    const uint8_t name[] = {0, 0, 0, 0xFC, 0, 'L', 'o', 'u', 'n', 'g', 'e', ' ', 'T', 'V', 0x0A, ' ', ' ', ' '};
    std::copy(name, name + 18, edid.begin() + 54);
    uint8_t sum = 0;
    for (size_t i = 0; i < 127; ++i) sum = uint8_t(sum + edid[i]);
    edid[127] = uint8_t(0x100 - sum);
    return edid;
}

}  // namespace vtest
