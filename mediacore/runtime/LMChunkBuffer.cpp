/*
 * Stores bytes in a linked list of chunks, so growth adds a chunk and leaves the stored bytes
 * where they are. Appends at the logical end, which is length plus pending, collect in the
 * combining block. Flush moves them into the chunks through writeToChunks, which grows the list
 * when needed and copies through walk. Reads, length changes, disposal and writes that cannot be
 * combined flush first, so that chunk offsets then cover the whole content.
 */
#include "mediacore/runtime/LMChunkBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kBufferTag = LMFourCC("bmem");
constexpr uint64_t kFirstStep = 4096;
constexpr uint64_t kMaxStep = 1048576;

// The list pointers are cast straight to Chunk pointers, so link has to stay the first member.
struct Chunk {
    LMDListNode link;
    uint8_t* data;
    uint64_t size;
    bool callerOwned;
};

bool isValid(const LMChunkBuffer* buffer) { return buffer && buffer->tag == kBufferTag; }

Chunk* first(LMChunkBuffer* buffer) { return reinterpret_cast<Chunk*>(buffer->chunks.first); }
Chunk* next(Chunk* chunk) { return reinterpret_cast<Chunk*>(chunk->link.next); }

void freeChunks(LMChunkBuffer* buffer) {
    for (Chunk* chunk = first(buffer); chunk;) {
        Chunk* following = next(chunk);
        if (!chunk->callerOwned) LMMemFree(chunk->data);
        LMMemFree(chunk);
        chunk = following;
    }
    LMDListInit(&buffer->chunks);
}

// Appends one chunk so that the capacity reaches `target`.
OSStatus growTo(LMChunkBuffer* buffer, uint64_t target) {
    if (target <= buffer->capacity) return kLMNoErr;
    // The steps run 4096, 32768, 262144 and then 1048576, where the cap holds them. A larger
    // shortfall wins: with a capacity and last step of 4096 and a target of 50000, the new chunk
    // takes 45904 bytes, not 32768.
    uint64_t step = buffer->growthStep == 0 ? kFirstStep : std::min(buffer->growthStep * 8, kMaxStep);
    uint64_t size = std::max(step, target - buffer->capacity);
    auto* chunk = static_cast<Chunk*>(LMMemAllocClear(sizeof(Chunk)));
    if (!chunk) return kLMMemFullErr;
    chunk->data = static_cast<uint8_t*>(LMMemAlloc(size));
    if (!chunk->data) {
        LMMemFree(chunk);
        return kLMMemFullErr;
    }
    chunk->size = size;
    LMDListAppend(&buffer->chunks, chunk);
    buffer->capacity += size;
    buffer->growthStep = step;
    return kLMNoErr;
}

// Copies between the caller's bytes and the chunks, starting at `offset` (inside the length).
template <typename Copy> OSStatus walk(LMChunkBuffer* buffer, uint64_t offset, uint64_t length, Copy copy) {
    Chunk* chunk = first(buffer);
    // An offset equal to the chunk's size belongs to the next chunk. With chunks of 4096 and 32768
    // bytes, 200 bytes at offset 4000 are copied as 96 in the first and 104 from the start of the
    // second.
    while (chunk && offset >= chunk->size) {
        offset -= chunk->size;
        chunk = next(chunk);
    }
    uint64_t done = 0;
    while (done < length) {
        if (!chunk) return kLMIOErr;
        uint64_t take = std::min(length - done, chunk->size - offset);
        copy(chunk->data + offset, done, take);
        done += take;
        offset = 0;
        chunk = next(chunk);
    }
    return kLMNoErr;
}

OSStatus writeToChunks(LMChunkBuffer* buffer, uint64_t offset, const uint8_t* source, uint64_t length,
                       uint64_t* written) {
    // Starting past the end is refused, so a write cannot leave a gap. Writing 30 bytes at offset
    // 90 of 100 overwrites 10 and raises the length to 120.
    if (offset > buffer->length) return kLMParamErr;
    if (offset + length > buffer->length) {
        OSStatus status = growTo(buffer, offset + length);
        if (status) return status;
        buffer->length = offset + length;
    }
    uint64_t copied = 0;
    OSStatus status = walk(buffer, offset, length, [&](uint8_t* at, uint64_t done, uint64_t take) {
        std::memcpy(at, source + done, take);
        copied += take;
    });
    if (written) *written = copied;
    return status;
}

}  // namespace

OSStatus LMChunkBufferInit(LMChunkBuffer* buffer) {
    if (!buffer) return kLMParamErr;
    std::memset(buffer, 0, sizeof *buffer);
    buffer->tag = kBufferTag;
    // Without the block the buffer still works, writing every append straight into the chunks.
    buffer->combiningBlock = static_cast<uint8_t*>(LMMemAlloc(kLMChunkBufferCombiningSize));
    return kLMNoErr;
}

OSStatus LMChunkBufferFlush(LMChunkBuffer* buffer) {
    if (!isValid(buffer)) return kLMParamErr;
    if (buffer->pending == 0) return kLMNoErr;
    uint64_t pending = buffer->pending;
    buffer->pending = 0;
    OSStatus status = writeToChunks(buffer, buffer->length, buffer->combiningBlock, pending, nullptr);
    // On failure the gathered bytes stay gathered rather than being lost.
    if (status) buffer->pending = pending;
    return status;
}

OSStatus LMChunkBufferDispose(LMChunkBuffer* buffer) {
    if (!isValid(buffer)) return kLMParamErr;
    // With a caller-owned block that still has room, this flush puts gathered bytes into memory
    // that outlives the buffer. Everything is released below whatever the status.
    OSStatus status = LMChunkBufferFlush(buffer);
    freeChunks(buffer);
    LMMemFree(buffer->combiningBlock);
    std::memset(buffer, 0, sizeof *buffer);
    return status;
}

uint64_t LMChunkBufferGetLength(LMChunkBuffer* buffer) {
    return isValid(buffer) ? buffer->length + buffer->pending : 0;
}

OSStatus LMChunkBufferSetLength(LMChunkBuffer* buffer, uint64_t length) {
    if (!isValid(buffer)) return kLMParamErr;
    // Gathered bytes belong right after length, so they must be in the chunks before length moves.
    // With 100 stored and 20 gathered, cutting to 50 without this flush would still report 70.
    OSStatus status = LMChunkBufferFlush(buffer);
    if (status) return status;
    if (length == 0) {
        freeChunks(buffer);
        buffer->capacity = buffer->length = buffer->pending = 0;
        return kLMNoErr;
    }
    if (length > buffer->capacity) {
        status = growTo(buffer, length);
        if (status) return status;
    }
    buffer->length = length;
    return kLMNoErr;
}

OSStatus LMChunkBufferAddBlock(LMChunkBuffer* buffer, void* data, uint64_t blockSize, uint64_t validBytes,
                               bool callerOwned) {
    if (!isValid(buffer) || !data || validBytes > blockSize) return kLMParamErr;
    if (buffer->chunks.first || buffer->pending) return kLMParamErr;
    auto* chunk = static_cast<Chunk*>(LMMemAllocClear(sizeof(Chunk)));
    if (!chunk) return kLMMemFullErr;
    chunk->data = static_cast<uint8_t*>(data);
    chunk->size = blockSize;
    // A block that is not caller-owned is later released with LMMemFree, so it must come from the
    // matching allocator.
    chunk->callerOwned = callerOwned;
    LMDListAppend(&buffer->chunks, chunk);
    buffer->capacity += blockSize;
    buffer->length += validBytes;
    return kLMNoErr;
}

OSStatus LMChunkBufferWrite(LMChunkBuffer* buffer, uint64_t offset, const void* source, uint64_t length,
                            uint64_t* written) {
    if (written) *written = 0;
    if (!isValid(buffer)) return kLMParamErr;
    if (length == 0) return kLMNoErr;
    if (!source) return kLMParamErr;
    // An append is gathered only if it leaves the combining block short of full. With 131000 bytes
    // pending, 100 more would make 131100, over 131072, so the block is flushed and the new bytes
    // go straight into the chunks.
    if (buffer->combiningBlock && offset == buffer->length + buffer->pending &&
        buffer->pending + length < kLMChunkBufferCombiningSize) {
        std::memcpy(buffer->combiningBlock + buffer->pending, source, length);
        buffer->pending += length;
        if (written) *written = length;
        return kLMNoErr;
    }
    OSStatus status = LMChunkBufferFlush(buffer);
    if (status) return status;
    return writeToChunks(buffer, offset, static_cast<const uint8_t*>(source), length, written);
}

OSStatus LMChunkBufferRead(LMChunkBuffer* buffer, uint64_t offset, void* destination, uint64_t length,
                           uint64_t* read) {
    if (read) *read = 0;
    if (!isValid(buffer)) return kLMParamErr;
    if (length == 0) return kLMNoErr;
    if (!destination) return kLMParamErr;
    OSStatus status = LMChunkBufferFlush(buffer);
    if (status) return status;
    if (offset > buffer->length) return kLMParamErr;
    // Reading 20 bytes at offset 90 of 100 copies 10 and answers kLMEOFErr; reading at offset 100
    // copies none, with the same answer.
    uint64_t available = std::min(length, buffer->length - offset);
    uint64_t copied = 0;
    auto* out = static_cast<uint8_t*>(destination);
    status = walk(buffer, offset, available, [&](uint8_t* at, uint64_t done, uint64_t take) {
        std::memcpy(out + done, at, take);
        copied += take;
    });
    if (read) *read = copied;
    if (status) return status;
    return available < length ? kLMEOFErr : kLMNoErr;
}
