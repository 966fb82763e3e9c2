#pragma once

#include "vaz/vurozu-core/src/MediaControl/MP4AtomFull.h"

#include <cstdint>

namespace duzuraz::mediacontrol {

class MP4Atom_sidx final : public MP4AtomFull {
public:
    MP4Atom_sidx(MP4Feed& feed, MP4Info& info, uint64_t size) : MP4AtomFull(feed, info, size, kMP4BoxSidx, false) {}
    bool ParseProperties() override;
};

}  // namespace duzuraz::mediacontrol
