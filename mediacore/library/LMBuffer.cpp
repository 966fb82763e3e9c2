/*
 * Manages a byte buffer that never grows: the string appends both go through LMBufferAppendBytes,
 * which does the bounds check. Two small predicates follow.
 */
#include "mediacore/library/LMBuffer.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/runtime/LMMemory.h"

#include <cstring>

OSStatus LMBufferAlloc(uint32_t capacity, LMBuffer* buffer) {
    if (!buffer) return kLMParamErr;
    *buffer = {};
    // Capacity 0 still gets one byte, so data is non-null and empty appends succeed.
    buffer->data = static_cast<uint8_t*>(LMMemAllocClear(capacity ? capacity : 1));
    if (!buffer->data) return kLMMemFullErr;
    buffer->capacity = capacity;
    return kLMNoErr;
}

void LMBufferFree(LMBuffer* buffer) {
    if (!buffer || !buffer->data) return;
    LMMemFree(buffer->data);
    // Makes a second free harmless and later appends fail with kLMParamErr.
    buffer->data = nullptr;
}

void LMBufferReset(LMBuffer* buffer) {
    if (buffer) buffer->length = 0;
}

OSStatus LMBufferAppendBytes(const void* bytes, uint32_t length, LMBuffer* buffer) {
    if (!buffer || !buffer->data || (!bytes && length)) return kLMParamErr;
    // Added in 64 bits so the sum cannot wrap. With 8 of 10 bytes used, 2 more fit; 3 are refused
    // and the length stays 8.
    if (uint64_t(buffer->length) + length > buffer->capacity) return kLMMemFullErr;
    if (length) std::memcpy(buffer->data + buffer->length, bytes, length);
    buffer->length += length;
    return kLMNoErr;
}

OSStatus LMBufferAppendPStr(const uint8_t* pstr, LMBuffer* buffer) {
    if (!pstr) return kLMParamErr;
    return LMBufferAppendBytes(pstr + 1, pstr[0], buffer);
}

// The closing zero is not copied.
OSStatus LMBufferAppendCStr(const char* cstr, LMBuffer* buffer) {
    if (!cstr) return kLMParamErr;
    return LMBufferAppendBytes(cstr, uint32_t(std::strlen(cstr)), buffer);
}

bool LMIsNotNull(const void* pointer) { return pointer != nullptr; }

bool LMContextLanshareActive(const AppContext* context) {
    return context && LMContextLanshareAllowed(context) && context->lanshareGroupID[0] != 0;
}
