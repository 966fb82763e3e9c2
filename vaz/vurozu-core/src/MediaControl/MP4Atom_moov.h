#pragma once

#include "vaz/vurozu-core/src/MediaControl/MP4AtomBasic.h"

#include <cstdint>

namespace duzuraz::mediacontrol {

class MP4Atom_moov final : public MP4AtomBasic {
public:
    MP4Atom_moov(MP4Feed& feed, MP4Info& info, uint64_t size) : MP4AtomBasic(feed, info, size, kMP4BoxMoov, true) {}
};

}  // namespace duzuraz::mediacontrol
