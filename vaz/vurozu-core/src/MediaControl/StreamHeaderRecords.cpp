/*
 * Turns the bodies of stream header entries into records. Each create reads its fields in stored
 * order under one ok flag, and a failed read yields null instead of a partly filled record. An
 * index is the only nested one: it builds its chunks through ChunkData::create from the same
 * buffer.
 */
#include "vaz/vurozu-core/src/MediaControl/StreamHeaderRecords.h"

#include "vaz/vurozu-core/src/MediaControl/Buffer.h"

namespace duzuraz::mediacontrol {

namespace {

// 100-ns units to milliseconds.
constexpr int64_t kTicksPerMillisecond = 10000;

}  // namespace

std::shared_ptr<StreamData> StreamData::create(Buffer& buffer) {
    auto data = std::make_shared<StreamData>();
    bool ok = true;
    data->fileSize_ = buffer.getInt(ok);
    if (ok) data->fileId_ = buffer.getString(16, ok);
    if (ok) data->creationTime_ = buffer.getLong(ok) / kTicksPerMillisecond;
    if (ok) data->preroll_ = buffer.getLong(ok) / kTicksPerMillisecond;
    // Uses the preroll read just before, already in milliseconds: 300000000 stored and a preroll
    // of 2000 give 28000.
    if (ok) data->duration_ = buffer.getLong(ok) / kTicksPerMillisecond - data->preroll_;
    if (ok) data->wrapInterval_ = buffer.getLong(ok);
    if (ok) data->alignmentOffset_ = buffer.getByte(ok);
    if (ok) data->toolsVersion_ = buffer.getLong(ok);
    if (!ok) return nullptr;
    return data;
}

// The reads follow the byte layout, so swapping two of different width would shift all later
// fields.
std::shared_ptr<VideoData> VideoData::create(Buffer& buffer) {
    auto data = std::make_shared<VideoData>();
    bool ok = true;
    data->flags_ = buffer.getByte(ok);
    if (ok) data->pid_ = buffer.getShort(ok);
    if (ok) data->videoType_ = buffer.getByte(ok);
    if (ok) data->width_ = buffer.getShort(ok);
    if (ok) data->height_ = buffer.getShort(ok);
    if (ok) data->parX_ = buffer.getShort(ok);
    if (ok) data->parY_ = buffer.getShort(ok);
    if (ok) data->averageFrameTime_ = buffer.getLong(ok);
    if (ok) data->averageBitRate_ = buffer.getShort(ok);
    if (!ok) return nullptr;
    return data;
}

std::shared_ptr<AudioData> AudioData::create(Buffer& buffer) {
    auto data = std::make_shared<AudioData>();
    bool ok = true;
    data->flags_ = buffer.getByte(ok);
    if (ok) data->pid_ = buffer.getShort(ok);
    if (ok) data->audioFormat_ = buffer.getByte(ok);
    if (ok) data->channelCount_ = buffer.getByte(ok);
    if (ok) data->sampleCount_ = buffer.getInt(ok);
    if (ok) data->languageCode_ = buffer.getString(3, ok);
    if (!ok) return nullptr;
    return data;
}

// The block size comes from the index and is the same for all its chunks; at 0 no block is read
// and block_ keeps its initial value.
std::shared_ptr<ChunkData> ChunkData::create(Buffer& buffer, int blockSize) {
    auto chunk = std::make_shared<ChunkData>();
    bool ok = true;
    chunk->reserved_ = buffer.getByte(ok);
    if (ok) chunk->pts_ = buffer.getLong(ok);
    if (ok) chunk->startOffset_ = buffer.getLong(ok);
    if (ok) chunk->chunkSize_ = buffer.getInt(ok);
    if (ok && blockSize > 0) chunk->block_ = buffer.getBytes(blockSize, ok);
    if (!ok) return nullptr;
    return chunk;
}

std::shared_ptr<IndexData> IndexData::create(Buffer& buffer, int size) {
    auto index = std::make_shared<IndexData>();
    bool ok = true;
    index->flags_ = buffer.getByte(ok);
    int blockSize = ok ? buffer.getByte(ok) : 0;
    if (!ok) return nullptr;
    // Only whole chunks inside the entry count; bytes left over after the last are not a chunk.
    int64_t chunkSize = ChunkData::kFixedSize + blockSize;
    // Starts at 2 for the flags and block size bytes already read. With a chunkSize of 25 and a
    // size of 60, chunks begin at 2 and 27; a third at 52 would end at 77, so 8 bytes are left
    // over. An entry too short for one chunk gives an empty index, not null.
    for (int64_t position = 2; position + chunkSize <= size; position += chunkSize) {
        std::shared_ptr<ChunkData> chunk = ChunkData::create(buffer, blockSize);
        if (!chunk) return nullptr;
        index->chunks_.push_back(std::move(chunk));
    }
    return index;
}

}  // namespace duzuraz::mediacontrol
