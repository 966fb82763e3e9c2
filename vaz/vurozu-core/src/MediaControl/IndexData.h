#pragma once

#include <memory>
#include <vector>

namespace duzuraz::mediacontrol {

class Buffer;
class ChunkData;

// A record of a stream header: it reads its fields in order from the buffer and is empty when
// one cannot be read; values are kept as read unless said otherwise.
// The stream's index of chunks.
class IndexData {
public:
    // `size` is the entry's: chunks are read while one fits whole in it.
    static std::shared_ptr<IndexData> create(Buffer& buffer, int size);

    int getFlags() const { return flags_; }
    const std::vector<std::shared_ptr<const ChunkData>>& getChunks() const { return chunks_; }

private:
    int flags_ = 0;
    std::vector<std::shared_ptr<const ChunkData>> chunks_;
};

}  // namespace duzuraz::mediacontrol
