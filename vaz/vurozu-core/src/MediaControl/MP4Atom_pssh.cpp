#include "vaz/vurozu-core/src/MediaControl/MP4Atom_pssh.h"

#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"

namespace duzuraz::mediacontrol {

bool MP4Atom_pssh::ParseProperties() {
    uint32_t dataSize = 0;
    return MP4AtomFull::ParseProperties() && feed_.Skip(16) && feed_.ReadInt32(dataSize) && feed_.Skip(dataSize);
}

}  // namespace duzuraz::mediacontrol
