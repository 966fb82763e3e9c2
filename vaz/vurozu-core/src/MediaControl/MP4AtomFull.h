#pragma once

#include "vaz/vurozu-core/src/MediaControl/MP4AtomBasic.h"

#include <cstdint>

namespace duzuraz::mediacontrol {

class MP4AtomFull : public MP4AtomBasic {
public:
    using MP4AtomBasic::MP4AtomBasic;
    // The version and flags.
    bool ParseProperties() override;

protected:
    uint8_t version_ = 0;
    uint32_t flags_ = 0;
};

}  // namespace duzuraz::mediacontrol
