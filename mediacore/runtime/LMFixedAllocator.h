#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

// Hands out zeroed elements of one size from blocks, so that many small records cost no
// allocation each. Sizes round up to a multiple of 8 (at least 8).
struct LMFixedAllocatorBlock;

struct LMFixedAllocator {
    uint32_t tag;  // 'AxiF'
    uint32_t elementSize;
    uint32_t elementsPerBlock;
    LMFixedAllocatorBlock* firstBlock;
};

OSStatus LMFixedAllocatorCreate(uint32_t elementSize, uint32_t elementsPerBlock, LMFixedAllocator** allocator);
// Applies to blocks made later; -50 for 0.
OSStatus LMFixedAllocatorSetBlockCount(LMFixedAllocator* allocator, uint32_t count);
void* LMFixedAllocatorAlloc(LMFixedAllocator* allocator);
void LMFixedAllocatorFree(LMFixedAllocator* allocator, void* element);
void LMFixedAllocatorDispose(LMFixedAllocator* allocator);
// Blocks currently held (for the owner's statistics and tests).
uint32_t LMFixedAllocatorBlockCount(const LMFixedAllocator* allocator);
