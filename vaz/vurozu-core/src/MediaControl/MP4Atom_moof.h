#pragma once

#include "vaz/vurozu-core/src/MediaControl/MP4AtomBasic.h"

#include <cstdint>

namespace duzuraz::mediacontrol {

class MP4Atom_moof final : public MP4AtomBasic {
public:
    MP4Atom_moof(MP4Feed& feed, MP4Info& info, uint64_t size) : MP4AtomBasic(feed, info, size, kMP4BoxMoof, false) {}
};

}  // namespace duzuraz::mediacontrol
