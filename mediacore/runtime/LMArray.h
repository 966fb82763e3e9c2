#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMHandleRecord;

// Fixed-size elements in one growable handle, addressed from 1, optionally kept sorted by a
// compare function. Not locked: the owner serialises access.
using LMArrayCompareProc = int (*)(const void* a, const void* b, void* userValue);

struct LMArray {
    uint32_t tag;  // 'aray'
    uint32_t elementSize;
    uint32_t count;
    // Raised while an operation walks or reshapes the storage, so that a compare function cannot
    // change the array under a sort or search.
    uint32_t lockDepth;
    LMHandleRecord* storage;
    LMArrayCompareProc compare;
    void* userValue;
    uint8_t keepSorted;
    uint8_t isSorted;
};

inline constexpr uint32_t kLMArrayWholeRange = 0x7FFFFFFF;

OSStatus LMArrayInit(uint32_t elementSize, LMArrayCompareProc compare, bool keepSorted, LMArray* array);
// The new element's index; 0 on refusal or failure.
uint32_t LMArrayAppend(LMArray* array, const void* element);
// The index of the first new element; 0 on refusal or failure. A keep-sorted array places one
// element at its sorted position and ignores `index`.
uint32_t LMArrayInsertItems(LMArray* array, uint32_t copies, uint32_t index, const void* element);
void LMArrayDeleteItems(LMArray* array, uint32_t count, uint32_t index);
void LMArrayMoveItem(LMArray* array, uint32_t from, uint32_t to);
// Valid until the next change; null for 0 or an index above the count.
void* LMArrayGetItemPtr(LMArray* array, uint32_t index);
uint32_t LMArrayGetCount(const LMArray* array);
void LMArraySort(LMArray* array);
// The index of an equal element, or where `key` would be inserted. `high` of kLMArrayWholeRange
// means the count.
uint32_t LMArrayBinarySearch(LMArray* array, uint32_t low, uint32_t high, const void* key, LMArrayCompareProc compare,
                             void* userValue);
OSStatus LMArrayRemoveAll(LMArray* array);
OSStatus LMArrayDispose(LMArray* array);
