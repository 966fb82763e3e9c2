#pragma once

#include <cstdint>
#include <vector>

namespace duzuraz::mediacontrol {

// One reference of a segment index box.
struct SidxIndexTableEntry_tag {
    uint32_t referenceType = 0;
    uint32_t referencedSize = 0;
    uint32_t subsegmentDuration = 0;
    uint32_t startsWithSap = 0;
    uint32_t sapType = 0;
    uint32_t sapDeltaTime = 0;
};

// The sizes of the first two byte ranges of one sub-segment (levels dropped).
struct SsixIndexTableEntry_tag {
    uint32_t firstRangeSize = 0;
    uint32_t secondRangeSize = 0;
};

// What the HLS playlists need of a fragmented MP4 stream header.
class MP4Info {
public:
    MP4Info() = default;
    virtual ~MP4Info() = default;
    virtual void Cleanup();

    // Feed position when the parse ended.
    uint32_t bytesConsumed = 0;
    std::vector<SidxIndexTableEntry_tag> _sidx_index_table;
    std::vector<SsixIndexTableEntry_tag> _ssix_index_table;
    uint32_t timeScale = 0;
    uint64_t firstOffset = 0;
    uint64_t sidxOffset = 0;
    uint32_t sidxSize = 0;
    uint64_t moovOffset = 0;
    uint64_t moovSize = 0;
    // The last moof box met.
    uint64_t moofOffset = 0;
    bool wantSsix = false;
};

}  // namespace duzuraz::mediacontrol
