#include "mediacore/runtime/LMHandle.h"

#include "mediacore/runtime/LMMemory.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kHandleTag = LMFourCC("MemH");

bool isValid(LMHandle handle) { return handle && handle->tag == kHandleTag; }

int32_t capacityFor(const LMHandleRecord& handle, int32_t size) {
    int32_t step = handle.growthStep;
    int32_t capacity = handle.capacity;
    if (step == 0) return size;
    if (capacity < size) {
        int64_t grown = int64_t(capacity) + std::min<int64_t>(step, std::max<int64_t>(capacity, int64_t(size) - capacity));
        return int32_t(std::max<int64_t>(size, grown));
    }
    return capacity - size > step ? size : capacity;
}

OSStatus changeSize(LMHandle handle, int64_t newSize, bool zeroFill) {
    if (newSize < 0 || newSize > INT32_MAX) return kLMParamErr;
    int32_t oldSize = handle->size;
    OSStatus status = LMHandleSetSize(handle, int32_t(newSize));
    if (status == kLMNoErr && zeroFill && newSize > oldSize)
        std::memset(static_cast<uint8_t*>(handle->data) + oldSize, 0, size_t(newSize - oldSize));
    return status;
}

OSStatus grow(LMHandle* handle, int32_t delta, bool zeroFill) {
    if (!handle) return kLMParamErr;
    if (!*handle) {
        if (delta < 0) return kLMMemFullErr;
        LMHandle created = LMHandleCreate(delta);
        if (!created) return kLMMemFullErr;
        if (zeroFill && created->data) std::memset(created->data, 0, size_t(delta));
        *handle = created;
        return kLMNoErr;
    }
    if (!isValid(*handle)) return kLMParamErr;
    int64_t newSize = int64_t((*handle)->size) + delta;
    if (delta < 0 && newSize < 0) return kLMParamErr;
    return changeSize(*handle, newSize, zeroFill);
}

}  // namespace

LMHandle LMHandleCreate(int32_t size) { return LMHandleCreateWithGrowth(size, 0); }

LMHandle LMHandleCreateWithGrowth(int32_t size, int32_t growthStep) {
    if (size < 0 || growthStep < 0) return nullptr;
    auto* handle = static_cast<LMHandle>(LMMemAllocClear(sizeof(LMHandleRecord)));
    if (!handle) return nullptr;
    if (size > 0) {
        handle->data = LMMemAlloc(size_t(size));
        if (!handle->data) {
            LMMemFree(handle);
            return nullptr;
        }
    }
    handle->tag = kHandleTag;
    handle->size = size;
    handle->capacity = size;
    handle->growthStep = growthStep;
    return handle;
}

void* LMHandleGetPtr(LMHandle handle) { return isValid(handle) ? handle->data : nullptr; }
int32_t LMHandleGetSize(LMHandle handle) { return isValid(handle) ? handle->size : 0; }

OSStatus LMHandleSetSize(LMHandle handle, int32_t size) {
    if (!isValid(handle) || size < 0) return kLMParamErr;
    int32_t capacity = capacityFor(*handle, size);
    if (capacity != handle->capacity) {
        if (capacity == 0) {
            LMMemFree(handle->data);
            handle->data = nullptr;
        } else {
            void* block = LMMemRealloc(handle->data, size_t(capacity));
            if (!block && capacity != size) {
                capacity = size;
                block = LMMemRealloc(handle->data, size_t(capacity));
            }
            if (!block) return kLMMemFullErr;
            handle->data = block;
        }
        handle->capacity = capacity;
    }
    handle->size = size;
    return kLMNoErr;
}

OSStatus LMHandleGrow(LMHandle* handle, int32_t delta) { return grow(handle, delta, false); }
OSStatus LMHandleAppendZeros(LMHandle* handle, int32_t delta) { return grow(handle, delta, true); }

void LMHandleDispose(LMHandle handle) {
    if (!isValid(handle)) return;
    LMMemFree(handle->data);
    handle->tag = 0;
    LMMemFree(handle);
}
