/*
 * Builds reference-counted criteria lists in cleared LMMemory storage and adds references to them,
 * using the tag set at creation to recognise a list later.
 */
#include "mediacore/runtime/LMSharedList.h"

#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMMemory.h"

#include <new>

OSStatus LMSharedListCreate(uint32_t flags, SearchCriteriaList** list) {
    if (!list) return kLMParamErr;
    *list = nullptr;
    void* storage = LMMemAllocClear(sizeof(SearchCriteriaList));
    if (!storage) return kLMMemFullErr;
    auto* created = new (storage) SearchCriteriaList();
    OSStatus status = LMStringPoolInit(&created->strings, 0);
    if (status != kLMNoErr) {
        // Placement new leaves destruction to this code, so the destructor runs by hand before the
        // storage is freed.
        created->~SearchCriteriaList();
        LMMemFree(storage);
        return status;
    }
    created->flags = flags;
    created->tag = kLMSearchCriteriaListTag;
    created->referenceCount.store(1);
    *list = created;
    return kLMNoErr;
}

OSStatus LMSharedListRetain(SearchCriteriaList* list) {
    // The tag is read through the pointer, so the list must still be allocated.
    if (!list || list->tag != kLMSearchCriteriaListTag) return kLMParamErr;
    list->referenceCount.fetch_add(1);
    return kLMNoErr;
}
