/*
 * Creates, shares and copies lists of command entries under a reference count. A new list or copy
 * starts with one reference for its caller, and the release that drops the last one frees the
 * entries and the list.
 */
#include "mediacore/library/LMCommandList.h"

#include "mediacore/runtime/LMMemory.h"

#include <cstring>

namespace {
// The tag is set at the end of creation and cleared on the last release.
bool isLive(const LMCommandList* list) { return list && list->tag == kLMCommandListTag && list->referenceCount > 0; }
}  // namespace

OSStatus LMCommandListCreate(uint32_t kind, LMCommandList** out) {
    if (!out) return kLMParamErr;
    *out = nullptr;
    if (kind == 0) return kLMParamErr;
    auto* list = static_cast<LMCommandList*>(LMMemAllocClear(sizeof(LMCommandList)));
    if (!list) return kLMMemFullErr;
    // No reference exists yet, so a failure here frees the raw memory directly.
    if (OSStatus status = LMArrayInit(sizeof(LMCommandEntry), nullptr, false, &list->entries)) {
        LMMemFree(list);
        return status;
    }
    list->tag = kLMCommandListTag;
    list->kind = kind;
    list->referenceCount = 1;
    *out = list;
    return kLMNoErr;
}

OSStatus LMCommandListRetain(LMCommandList* list) {
    if (!isLive(list)) return kLMParamErr;
    ++list->referenceCount;
    return kLMNoErr;
}

void LMCommandListRelease(LMCommandList* list) {
    if (!isLive(list)) return;
    if (--list->referenceCount > 0) return;
    (void)LMArrayDispose(&list->entries);
    list->tag = 0;
    LMMemFree(list);
}

// Builds a separate list of the same kind. Until every entry is appended the caller's pointer
// stays null, and a failure releases the partial copy.
OSStatus LMCommandListCopy(LMCommandList* list, LMCommandList** out) {
    if (!out) return kLMParamErr;
    *out = nullptr;
    if (!isLive(list) || list->kind == 0) return kLMParamErr;
    LMCommandList* copy = nullptr;
    if (OSStatus status = LMCommandListCreate(list->kind, &copy)) return status;
    // Array items are numbered from 1.
    for (uint32_t i = 1; i <= LMArrayGetCount(&list->entries); ++i) {
        const void* entry = LMArrayGetItemPtr(&list->entries, i);
        if (!entry || LMArrayAppend(&copy->entries, entry) == 0) {
            LMCommandListRelease(copy);
            return kLMMemFullErr;
        }
        if (!isLive(list)) {
            LMCommandListRelease(copy);
            return kLMParamErr;
        }
    }
    *out = copy;
    return kLMNoErr;
}
