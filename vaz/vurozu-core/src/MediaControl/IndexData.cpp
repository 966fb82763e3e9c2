#include "vaz/vurozu-core/src/MediaControl/IndexData.h"

#include "vaz/vurozu-core/src/MediaControl/Buffer.h"
#include "vaz/vurozu-core/src/MediaControl/ChunkData.h"

namespace duzuraz::mediacontrol {

std::shared_ptr<IndexData> IndexData::create(Buffer& buffer, int size) {
    auto index = std::make_shared<IndexData>();
    bool ok = true;
    index->flags_ = buffer.getByte(ok);
    int blockSize = ok ? buffer.getByte(ok) : 0;
    if (!ok) return nullptr;
    // Only whole chunks inside the entry count; bytes left over after the last are not a chunk.
    int64_t chunkSize = ChunkData::kFixedSize + blockSize;
    for (int64_t position = 2; position + chunkSize <= size; position += chunkSize) {
        std::shared_ptr<ChunkData> chunk = ChunkData::create(buffer, blockSize);
        if (!chunk) return nullptr;
        index->chunks_.push_back(std::move(chunk));
    }
    return index;
}

}  // namespace duzuraz::mediacontrol
