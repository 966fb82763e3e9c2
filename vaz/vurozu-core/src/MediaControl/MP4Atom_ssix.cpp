#include "vaz/vurozu-core/src/MediaControl/MP4Atom_ssix.h"

#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Info.h"

namespace duzuraz::mediacontrol {

bool MP4Atom_ssix::ParseProperties() {
    uint32_t subsegmentCount = 0;
    if (!MP4AtomFull::ParseProperties() || !feed_.ReadInt32(subsegmentCount)) return false;
    // Every sub-segment has at least its range count.
    if (uint64_t(subsegmentCount) * 4 > bodyRemaining()) return false;
    for (uint32_t i = 0; i < subsegmentCount; ++i) {
        uint32_t rangeCount = 0;
        if (!feed_.ReadInt32(rangeCount)) return false;
        if (uint64_t(rangeCount) * 4 > bodyRemaining()) return false;
        SsixIndexTableEntry_tag entry;
        for (uint32_t r = 0; r < rangeCount; ++r) {
            uint32_t range = 0;
            if (!feed_.ReadInt32(range)) return false;
            if (r == 0) entry.firstRangeSize = range & 0xFFFFFF;
            if (r == 1) entry.secondRangeSize = range & 0xFFFFFF;
        }
        info_._ssix_index_table.push_back(entry);
    }
    return true;
}

}  // namespace duzuraz::mediacontrol
