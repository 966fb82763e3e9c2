#include "vaz/vurozu-core/src/MediaControl/MP4Atom_sidx.h"

#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Info.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Parser.h"

#include <algorithm>

namespace duzuraz::mediacontrol {

bool MP4Atom_sidx::ParseProperties() {
    info_.sidxOffset = feed_.position() - 8;
    info_.sidxSize = static_cast<uint32_t>(size_);
    uint32_t referenceId = 0, timeScale = 0;
    if (!MP4AtomFull::ParseProperties() || !feed_.ReadInt32(referenceId) || !feed_.ReadInt32(timeScale))
        return false;
    uint64_t earliest = 0, firstOffset = 0;
    if (version_ == 0) {
        uint32_t earliest32 = 0, firstOffset32 = 0;
        if (!feed_.ReadInt32(earliest32) || !feed_.ReadInt32(firstOffset32)) return false;
        earliest = earliest32;
        firstOffset = firstOffset32;
    } else if (!feed_.ReadInt64(earliest) || !feed_.ReadInt64(firstOffset)) {
        return false;
    }
    uint16_t referenceCount = 0;
    if (!feed_.Skip(2) || !feed_.ReadInt16(referenceCount)) return false;
    info_.timeScale = timeScale;
    info_.firstOffset = firstOffset;
    // Each reference is three words: a count the box cannot hold fails it before any is kept.
    if (uint64_t(referenceCount) * 12 > bodyRemaining()) return false;
    info_._sidx_index_table.reserve(info_._sidx_index_table.size() + referenceCount);
    // References are read a window's worth at a time: a header may hold 65,535 of them.
    constexpr uint32_t kBatch = MP4Feed::kWindowSize / 12;
    uint8_t words[kBatch * 12];
    for (uint32_t done = 0; done < referenceCount;) {
        uint32_t batch = std::min<uint32_t>(kBatch, referenceCount - done);
        if (!feed_.ReadArray(words, uint64_t(batch) * 12)) return false;
        for (uint32_t i = 0; i < batch; ++i) {
            const uint8_t* word = words + i * 12;
            uint32_t reference = ReadUnalignedInt32_ntoh(word);
            uint32_t sap = ReadUnalignedInt32_ntoh(word + 8);
            SidxIndexTableEntry_tag entry;
            entry.referenceType = reference >> 31;
            entry.referencedSize = reference & 0x7FFFFFFF;
            entry.subsegmentDuration = ReadUnalignedInt32_ntoh(word + 4);
            entry.startsWithSap = sap >> 31;
            entry.sapType = (sap >> 28) & 0x7;
            entry.sapDeltaTime = sap & 0x0FFFFFFF;
            info_._sidx_index_table.push_back(entry);
        }
        done += batch;
    }
    return true;
}

}  // namespace duzuraz::mediacontrol
