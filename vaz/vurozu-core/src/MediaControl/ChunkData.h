#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace duzuraz::mediacontrol {

class Buffer;

// A record of a stream header: it reads its fields in order from the buffer and is empty when
// one cannot be read; values are kept as read unless said otherwise.
// One chunk of the stream index: where it starts in the stream, its size and its time.
class ChunkData {
public:
    static constexpr int kFixedSize = 21;
    // `blockSize` opaque bytes follow the fixed fields.
    static std::shared_ptr<ChunkData> create(Buffer& buffer, int blockSize);

    int getReserved() const { return reserved_; }
    // In milliseconds.
    int64_t getPTS() const { return pts_ / 10000; }
    // In the header's 100-ns units (the name is the format's).
    int64_t getPTSInNS() const { return pts_; }
    int64_t getStartOffset() const { return startOffset_; }
    int getChunkSize() const { return chunkSize_; }
    const std::vector<uint8_t>& getBlock() const { return block_; }

private:
    int reserved_ = 0;
    int64_t pts_ = 0;
    int64_t startOffset_ = 0;
    int chunkSize_ = 0;
    std::vector<uint8_t> block_;
};

}  // namespace duzuraz::mediacontrol
