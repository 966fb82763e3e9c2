#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMStream;

// A block buffer in front of a memory stream, so that many small reads and writes cost no
// stream command each. Not locked: the owner serialises access.
struct LMBufferedStream {
    uint32_t tag;  // 'buff'
    uint8_t closing;
    uint8_t reading;  // 1: the buffer holds bytes read ahead; 0: bytes not yet written
    uint8_t readOnly;
    LMStream* stream;
    uint32_t bufferSize;  // 0 without a buffer
    uint8_t* start;
    // Reading: the next unread byte and the end of the valid bytes. Writing: the end of the
    // pending bytes and the end of the buffer.
    uint8_t* current;
    uint8_t* limit;
    uint64_t streamPosition;  // the underlying stream's position, cached
};

inline constexpr uint32_t kLMBufferedStreamDefaultSize = 131072;
inline constexpr OSStatus kLMShortWriteErr = -34;
inline constexpr OSStatus kLMWriteProtectedErr = -61;

// Read-only, over the caller's bytes, without a buffer.
OSStatus LMBufferedStreamOpenMemory(LMBufferedStream* record, const void* bytes, uint64_t length);
// Writable, over a new memory stream; a size of 0 means kLMBufferedStreamDefaultSize.
OSStatus LMBufferedStreamCreate(LMBufferedStream* record, uint32_t bufferSize);
OSStatus LMBufferedStreamRead(LMBufferedStream* record, uint32_t* count, void* destination);
OSStatus LMBufferedStreamWrite(LMBufferedStream* record, uint32_t* count, const void* source);
OSStatus LMBufferedStreamGetPosition(LMBufferedStream* record, uint64_t* position);
OSStatus LMBufferedStreamSetPosition(LMBufferedStream* record, uint64_t position);
OSStatus LMBufferedStreamGetLength(LMBufferedStream* record, uint64_t* length);
OSStatus LMBufferedStreamSetLength(LMBufferedStream* record, uint64_t length);
// Writes what is pending and gives everything back; the status is the final flush's.
OSStatus LMBufferedStreamClose(LMBufferedStream* record);
bool LMBufferedStreamIsValid(const LMBufferedStream* record);
