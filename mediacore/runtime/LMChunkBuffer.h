#pragma once

#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

// A growable byte store made of a list of chunks. Appends are gathered in a 128 KiB
// write-combining block, so the many small writes of a response cost one copy each; the
// gathered bytes are written into the chunks before anything other than another append.
struct LMChunkBuffer {
    uint32_t tag;  // 'bmem'
    uint64_t capacity;
    uint64_t length;
    uint64_t growthStep;  // 0 until the first growth
    uint8_t* combiningBlock;
    uint64_t pending;  // bytes in the combining block, belonging right after `length`
    LMDListHead chunks;
};

inline constexpr uint64_t kLMChunkBufferCombiningSize = 131072;

OSStatus LMChunkBufferInit(LMChunkBuffer* buffer);
OSStatus LMChunkBufferDispose(LMChunkBuffer* buffer);
uint64_t LMChunkBufferGetLength(LMChunkBuffer* buffer);
OSStatus LMChunkBufferFlush(LMChunkBuffer* buffer);
OSStatus LMChunkBufferSetLength(LMChunkBuffer* buffer, uint64_t length);
// Hands a ready block to an empty buffer as its first chunk, without copying; a caller-owned
// block is not freed by the buffer.
OSStatus LMChunkBufferAddBlock(LMChunkBuffer* buffer, void* data, uint64_t blockSize, uint64_t validBytes,
                               bool callerOwned);
OSStatus LMChunkBufferWrite(LMChunkBuffer* buffer, uint64_t offset, const void* source, uint64_t length,
                            uint64_t* written);
// A read that passes the end copies what there is and answers -39.
OSStatus LMChunkBufferRead(LMChunkBuffer* buffer, uint64_t offset, void* destination, uint64_t length,
                           uint64_t* read);
