/*
 * Reads one stream index entry, giving null if a field is cut short.
 */
#include "vaz/vurozu-core/src/MediaControl/ChunkData.h"

#include "vaz/vurozu-core/src/MediaControl/Buffer.h"

namespace duzuraz::mediacontrol {

std::shared_ptr<ChunkData> ChunkData::create(Buffer& buffer, int blockSize) {
    auto chunk = std::make_shared<ChunkData>();
    bool ok = true;
    // The fixed fields take 1 + 8 + 8 + 4 = 21 bytes, `kFixedSize`; a block size of 0 or less adds
    // nothing.
    chunk->reserved_ = buffer.getByte(ok);
    if (ok) chunk->pts_ = buffer.getLong(ok);
    if (ok) chunk->startOffset_ = buffer.getLong(ok);
    if (ok) chunk->chunkSize_ = buffer.getInt(ok);
    if (ok && blockSize > 0) chunk->block_ = buffer.getBytes(blockSize, ok);
    if (!ok) return nullptr;
    return chunk;
}

}  // namespace duzuraz::mediacontrol
