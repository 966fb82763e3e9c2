#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct AppContext;

// A byte buffer of fixed capacity: an append that does not fit is refused whole.
struct LMBuffer {
    uint8_t* data;
    uint32_t length;
    uint32_t capacity;
};

OSStatus LMBufferAlloc(uint32_t capacity, LMBuffer* buffer);
void LMBufferFree(LMBuffer* buffer);
void LMBufferReset(LMBuffer* buffer);
OSStatus LMBufferAppendPStr(const uint8_t* pstr, LMBuffer* buffer);
OSStatus LMBufferAppendCStr(const char* cstr, LMBuffer* buffer);
OSStatus LMBufferAppendBytes(const void* bytes, uint32_t length, LMBuffer* buffer);

bool LMIsNotNull(const void* pointer);
bool LMContextLanshareActive(const AppContext* context);
