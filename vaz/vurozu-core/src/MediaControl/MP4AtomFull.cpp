#include "vaz/vurozu-core/src/MediaControl/MP4AtomFull.h"

#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"

namespace duzuraz::mediacontrol {

bool MP4AtomFull::ParseProperties() {
    uint8_t version = 0;
    uint32_t flags = 0;
    if (!feed_.ReadInt8(version) || !feed_.ReadInt24(flags)) return false;
    version_ = version;
    flags_ = flags;
    return true;
}

}  // namespace duzuraz::mediacontrol
