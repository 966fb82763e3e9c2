/*
 * Carves blocks from LMMemAlloc into equal elements and keeps the unused ones of each block on a
 * free list stored inside the elements themselves. Allocation takes from the first block that has
 * a free element and adds a block when none has; freeing finds the owning block by address and
 * gives back a block that has become wholly free, unless it is the only one. No function here
 * takes a lock, so callers must serialize use of one allocator. Disposal releases the blocks along
 * with any elements still in use.
 */
#include "mediacore/runtime/LMFixedAllocator.h"

#include "mediacore/runtime/LMMemory.h"

#include <cstring>

struct LMFixedAllocatorBlock {
    uint32_t tag;  // 'LxiF'
    LMFixedAllocator* owner;
    LMFixedAllocatorBlock* next;
    uint32_t elementCount;
    uint32_t freeCount;
    uint8_t* firstElement;
    uint8_t* lastElement;
    void* freeList;  // threaded through the first word of the free elements
};

namespace {

constexpr uint32_t kAllocatorTag = LMFourCC("AxiF");
constexpr uint32_t kBlockTag = LMFourCC("LxiF");

bool isValid(const LMFixedAllocator* allocator) { return allocator && allocator->tag == kAllocatorTag; }

// Rounding to 8 puts the first element at a multiple of 8 from the start of the block.
constexpr size_t headerSize() { return (sizeof(LMFixedAllocatorBlock) + 7) & ~size_t(7); }

LMFixedAllocatorBlock* newBlock(LMFixedAllocator* allocator) {
    uint32_t count = allocator->elementsPerBlock;
    size_t size = headerSize() + size_t(count) * allocator->elementSize;
    auto* block = static_cast<LMFixedAllocatorBlock*>(LMMemAlloc(size));
    if (!block) return nullptr;
    block->tag = kBlockTag;
    block->owner = allocator;
    // The count is kept per block, since LMFixedAllocatorSetBlockCount may change the allocator's
    // value while this block lives.
    block->elementCount = count;
    block->freeCount = count;
    block->firstElement = reinterpret_cast<uint8_t*>(block) + headerSize();
    // This is the start of the last element, not its end: with 4 elements of 24 bytes it is
    // firstElement + 72, hence the inclusive test in LMFixedAllocatorFree.
    block->lastElement = block->firstElement + size_t(count - 1) * allocator->elementSize;
    block->freeList = block->firstElement;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* element = block->firstElement + size_t(i) * allocator->elementSize;
        void* next = i + 1 < count ? element + allocator->elementSize : nullptr;
        std::memcpy(element, &next, sizeof next);
    }
    block->next = allocator->firstBlock;
    allocator->firstBlock = block;
    return block;
}

}  // namespace

OSStatus LMFixedAllocatorCreate(uint32_t elementSize, uint32_t elementsPerBlock, LMFixedAllocator** allocator) {
    if (!allocator) return kLMParamErr;
    *allocator = nullptr;
    auto* created = static_cast<LMFixedAllocator*>(LMMemAllocClear(sizeof(LMFixedAllocator)));
    if (!created) return kLMMemFullErr;
    created->tag = kAllocatorTag;
    // A free element has to hold the list pointer, so 8 is the least; 20 becomes 24.
    created->elementSize = elementSize <= 8 ? 8 : (elementSize + 7) & ~7u;
    // newBlock computes count - 1, so a count of 0 must not reach it.
    created->elementsPerBlock = elementsPerBlock ? elementsPerBlock : 1;
    *allocator = created;
    return kLMNoErr;
}

OSStatus LMFixedAllocatorSetBlockCount(LMFixedAllocator* allocator, uint32_t count) {
    if (!isValid(allocator) || count == 0) return kLMParamErr;
    allocator->elementsPerBlock = count;
    return kLMNoErr;
}

void* LMFixedAllocatorAlloc(LMFixedAllocator* allocator) {
    if (!isValid(allocator)) return nullptr;
    LMFixedAllocatorBlock* block = allocator->firstBlock;
    while (block && block->freeCount == 0) block = block->next;
    if (!block) block = newBlock(allocator);
    if (!block) return nullptr;
    void* element = block->freeList;
    // The link must be read before the element is zeroed, as both use the same bytes.
    std::memcpy(&block->freeList, element, sizeof(void*));
    --block->freeCount;
    std::memset(element, 0, allocator->elementSize);
    return element;
}

void LMFixedAllocatorFree(LMFixedAllocator* allocator, void* element) {
    if (!isValid(allocator) || !element) return;
    auto* at = static_cast<uint8_t*>(element);
    LMFixedAllocatorBlock** link = &allocator->firstBlock;
    // link addresses the pointer that leads to the block, so the head and later blocks are
    // unlinked in the same way.
    for (; *link; link = &(*link)->next) {
        if (at >= (*link)->firstElement && at <= (*link)->lastElement) break;
    }
    LMFixedAllocatorBlock* block = *link;
    if (!block) return;  // not one of ours: leave it alone
    ++block->freeCount;
    // Keeping a lone empty block saves a new block each time a single element is freed and taken
    // again.
    bool onlyBlock = allocator->firstBlock == block && !block->next;
    if (block->freeCount == block->elementCount && !onlyBlock) {
        *link = block->next;
        block->tag = 0;
        LMMemFree(block);
        return;
    }
    std::memcpy(element, &block->freeList, sizeof(void*));
    block->freeList = element;
}

void LMFixedAllocatorDispose(LMFixedAllocator* allocator) {
    if (!isValid(allocator)) return;
    for (LMFixedAllocatorBlock* block = allocator->firstBlock; block;) {
        LMFixedAllocatorBlock* next = block->next;
        LMMemFree(block);
        block = next;
    }
    allocator->tag = 0;
    LMMemFree(allocator);
}

uint32_t LMFixedAllocatorBlockCount(const LMFixedAllocator* allocator) {
    if (!isValid(allocator)) return 0;
    uint32_t count = 0;
    for (LMFixedAllocatorBlock* block = allocator->firstBlock; block; block = block->next) ++count;
    return count;
}
