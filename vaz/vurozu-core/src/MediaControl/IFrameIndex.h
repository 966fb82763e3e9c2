#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace duzuraz::mediacontrol {

class Buffer;

// Where a stream's I-frame index lies: a stream header entry of 15 bytes.
class IFrameIndexOffsetObject {
public:
    static constexpr uint32_t kSize = 15;
    // Reads within `length` bytes of the buffer; empty when the record does not fit them.
    static std::shared_ptr<IFrameIndexOffsetObject> create(Buffer& buffer, uint32_t length);

    uint8_t flags = 0;
    uint16_t pid = 0;
    uint64_t startOffset = 0;
    uint32_t indexSize = 0;

    std::string description() const;
};

// One I-frame of the I-frame data: the chunk it was read from (counted from 0) and where its
// packets lie.
class IFrameIndexObject {
public:
    IFrameIndexObject(uint32_t chunk, uint32_t ptsOffset, uint32_t packetOffset, uint16_t numPackets)
        : chunk(chunk), ptsOffset(ptsOffset), packetOffset(packetOffset), numPackets(numPackets) {}

    uint32_t chunk;
    uint32_t ptsOffset;
    uint32_t packetOffset;
    uint16_t numPackets;

    std::string description() const;
};

// A stream's I-frames for trick play: chunks, each a count and that many 10-byte entries.
class IFrameData {
public:
    // Reads within `length` bytes of the buffer; empty when an announced chunk or entry does
    // not fit them.
    static std::shared_ptr<IFrameData> create(Buffer& buffer, uint32_t length);

    uint8_t flags = 0;
    uint16_t entryCount = 0;
    std::vector<IFrameIndexObject> iFrameIndexObjects;
};

}  // namespace duzuraz::mediacontrol
