#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

// A growable block of memory. The data pointer comes first, so a handle read once gives its
// block. With a growth step the capacity grows ahead of the size (doubling below the step, then
// a step at a time) and shrinks only when the slack passes the step.
struct LMHandleRecord {
    void* data;
    uint32_t tag;  // 'MemH'
    int32_t size;
    int32_t capacity;
    int32_t growthStep;  // 0: the capacity always equals the size
};
using LMHandle = LMHandleRecord*;

LMHandle LMHandleCreate(int32_t size);
LMHandle LMHandleCreateWithGrowth(int32_t size, int32_t growthStep);
void* LMHandleGetPtr(LMHandle handle);
int32_t LMHandleGetSize(LMHandle handle);
OSStatus LMHandleSetSize(LMHandle handle, int32_t size);
// A null *handle gets a new handle of `delta` bytes; otherwise the size changes by delta.
OSStatus LMHandleGrow(LMHandle* handle, int32_t delta);
OSStatus LMHandleAppendZeros(LMHandle* handle, int32_t delta);
void LMHandleDispose(LMHandle handle);
