/*
 * Keeps equal-sized elements, copied byte by byte, in one resizable handle and addresses them by
 * indexes starting at 1, so 0 can mean failure. Calls first check the tag that LMArrayInit sets
 * and LMArrayDispose clears. With keepSorted, appends become inserts whose position comes from a
 * binary search; otherwise order is restored only when LMArraySort is called, and isSorted lets it
 * skip work. While the lock depth is above zero, appending, inserting and deleting do nothing.
 */
#include "mediacore/runtime/LMArray.h"

#include "mediacore/runtime/LMHandle.h"
#include "mediacore/runtime/LMMemory.h"

#include <cstring>

namespace {

constexpr uint32_t kArrayTag = LMFourCC("aray");
constexpr int32_t kGrowthStep = 65536;

bool isValid(const LMArray* array) { return array && array->tag == kArrayTag; }

// The address is worked out from the handle at each use; don't keep one across a resize. Callers
// check the index, as 0 would wrap.
uint8_t* elementAt(LMArray* array, uint32_t index) {
    return static_cast<uint8_t*>(LMHandleGetPtr(array->storage)) + size_t(index - 1) * array->elementSize;
}

// Sizes the storage for `count` elements, making the handle on the first growth.
OSStatus resize(LMArray* array, uint32_t count) {
    // Multiplied in 64 bits so that the limit test sees the true size; handle sizes are signed
    // 32-bit.
    uint64_t bytes = uint64_t(count) * array->elementSize;
    if (bytes > uint64_t(INT32_MAX)) return kLMMemFullErr;
    if (!array->storage) {
        if (bytes == 0) return kLMNoErr;
        array->storage = LMHandleCreateWithGrowth(int32_t(bytes), kGrowthStep);
        return array->storage ? kLMNoErr : kLMMemFullErr;
    }
    return LMHandleSetSize(array->storage, int32_t(bytes));
}

// Held while elements are compared or moved, so a compare procedure can't insert or delete under
// the running loop. It is a depth because such scopes can nest.
struct LockScope {
    explicit LockScope(LMArray* array) : array(array) { ++array->lockDepth; }
    ~LockScope() { --array->lockDepth; }
    LMArray* array;
};

}  // namespace

OSStatus LMArrayInit(uint32_t elementSize, LMArrayCompareProc compare, bool keepSorted, LMArray* array) {
    if (!array) return kLMParamErr;
    // Overwrites the storage field without disposing of it, so an array in use must go through
    // LMArrayDispose first.
    std::memset(array, 0, sizeof(*array));
    array->tag = kArrayTag;
    array->elementSize = elementSize;
    array->compare = compare;
    array->keepSorted = compare && keepSorted;
    array->isSorted = 1;
    return kLMNoErr;
}

uint32_t LMArrayAppend(LMArray* array, const void* element) {
    if (!isValid(array)) return 0;
    if (array->keepSorted) return LMArrayInsertItems(array, 1, 0, element);
    if (array->lockDepth > 0) return 0;
    if (resize(array, array->count + 1) != kLMNoErr) return 0;
    array->isSorted = 0;
    ++array->count;
    // A null element still adds a slot, whose bytes the caller must fill in.
    if (element) std::memcpy(elementAt(array, array->count), element, array->elementSize);
    return array->count;
}

uint32_t LMArrayInsertItems(LMArray* array, uint32_t copies, uint32_t index, const void* element) {
    if (!isValid(array) || copies == 0 || array->lockDepth > 0) return 0;
    if (array->keepSorted) {
        if (!element) return 0;
        // The search needs ordered elements, and LMArrayMoveItem may have cleared isSorted. The
        // caller's index is then ignored.
        LMArraySort(array);
        index = LMArrayBinarySearch(array, 1, kLMArrayWholeRange, element, array->compare, array->userValue);
    }
    if (index == 0) index = 1;
    if (index > array->count + 1) index = array->count + 1;
    if (uint64_t(array->count) + copies > UINT32_MAX) return 0;
    uint32_t oldCount = array->count;
    if (resize(array, oldCount + copies) != kLMNoErr) return 0;
    array->count = oldCount + copies;
    // Inserting 2 copies at index 3 of 5 moves elements 3 to 5 up to 5 to 7. The ranges overlap,
    // hence memmove.
    if (index <= oldCount)
        std::memmove(elementAt(array, index + copies), elementAt(array, index),
                     size_t(oldCount - index + 1) * array->elementSize);
    array->isSorted = array->keepSorted;
    if (element)
        for (uint32_t i = 0; i < copies; ++i) std::memcpy(elementAt(array, index + i), element, array->elementSize);
    return index;
}

void LMArrayDeleteItems(LMArray* array, uint32_t count, uint32_t index) {
    if (!isValid(array) || array->lockDepth > 0 || index == 0 || index > array->count || count == 0) return;
    if (count > array->count - index + 1) count = array->count - index + 1;
    // Deleting 2 at index 2 of 5 leaves 5 - 4 + 1 = 2 elements to close up. Removal keeps the
    // order, so isSorted stays as it was.
    uint32_t after = array->count - (index + count) + 1;
    if (after > 0) std::memmove(elementAt(array, index), elementAt(array, index + count), size_t(after) * array->elementSize);
    array->count -= count;
    // The smaller count stands even when the storage keeps its old size.
    (void)resize(array, array->count);
}

// The element ends up at index `to` itself: moving 2 to 4 turns A B C D E into A C D B E.
void LMArrayMoveItem(LMArray* array, uint32_t from, uint32_t to) {
    if (!isValid(array) || array->count < 2 || from == to || from == 0 || to == 0 || from > array->count ||
        to > array->count)
        return;
    LockScope lock(array);
    void* saved = LMMemAlloc(array->elementSize);
    if (!saved) return;
    std::memcpy(saved, elementAt(array, from), array->elementSize);
    if (from < to)
        std::memmove(elementAt(array, from), elementAt(array, from + 1), size_t(to - from) * array->elementSize);
    else
        std::memmove(elementAt(array, to + 1), elementAt(array, to), size_t(from - to) * array->elementSize);
    std::memcpy(elementAt(array, to), saved, array->elementSize);
    LMMemFree(saved);
    array->isSorted = 0;
}

void* LMArrayGetItemPtr(LMArray* array, uint32_t index) {
    if (!isValid(array) || index == 0 || index > array->count) return nullptr;
    return elementAt(array, index);
}

uint32_t LMArrayGetCount(const LMArray* array) { return isValid(array) ? array->count : 0; }

// Shell sort: insertion sorts over shrinking gaps, ending with gap 1. For 100 elements the gaps
// are 13, 4 and 1; below 18 only 1 is used. Equal elements may change their relative order.
void LMArraySort(LMArray* array) {
    if (!isValid(array) || array->isSorted || array->count < 2 || !array->compare) return;
    uint32_t count = array->count;
    uint32_t gap = 1;
    if (count >= 18) {
        gap = 4;
        while (gap < count / 9) gap = gap * 3 + 1;
    }
    auto* taken = static_cast<uint8_t*>(LMMemAlloc(array->elementSize));
    if (!taken) return;
    LockScope lock(array);
    size_t size = array->elementSize;
    for (;;) {
        for (uint32_t i = gap + 1; i <= count; ++i) {
            std::memcpy(taken, elementAt(array, i), size);
            uint32_t j = i;
            while (j > gap && array->compare(taken, elementAt(array, j - gap), array->userValue) < 0) {
                std::memcpy(elementAt(array, j), elementAt(array, j - gap), size);
                j -= gap;
            }
            std::memcpy(elementAt(array, j), taken, size);
        }
        if (gap == 1) break;
        gap /= 3;
    }
    LMMemFree(taken);
    array->isSorted = 1;
}

// Returns the index of a match, or where the key would be inserted; the result alone doesn't tell
// which. In 10, 20, 30 the key 25 gives 3 and 35 gives 4.
uint32_t LMArrayBinarySearch(LMArray* array, uint32_t low, uint32_t high, const void* key, LMArrayCompareProc compare,
                             void* userValue) {
    if (!isValid(array) || !key || !compare) return kLMArrayWholeRange;
    if (high == kLMArrayWholeRange) high = array->count;
    LockScope lock(array);
    int64_t lo = low, hi = high;
    int64_t middle = lo;
    // Starting above zero makes an empty range return `low`, so the first sorted insert goes to
    // index 1.
    int result = 1;
    while (lo <= hi) {
        middle = (lo + hi) / 2;
        result = compare(elementAt(array, uint32_t(middle)), key, userValue);
        if (result == 0) break;
        if (result < 0)
            lo = middle + 1;
        else
            hi = middle - 1;
    }
    return uint32_t(result >= 0 ? middle : middle + 1);
}

// Frees the elements but keeps the tag, element size and compare settings, so the array can be
// filled again.
OSStatus LMArrayRemoveAll(LMArray* array) {
    if (!isValid(array)) return kLMParamErr;
    LMHandleDispose(array->storage);
    array->storage = nullptr;
    array->count = 0;
    array->isSorted = 1;
    return kLMNoErr;
}

OSStatus LMArrayDispose(LMArray* array) {
    if (!isValid(array)) return kLMParamErr;
    LMHandleDispose(array->storage);
    std::memset(array, 0, sizeof(*array));
    return kLMNoErr;
}
