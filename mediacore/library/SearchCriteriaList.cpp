/*
 * Keeps a nestable filter whose criteria hold either a key into the list's own string pool or a
 * counted pointer to a nested list. The adders check the operator and end in InsertCriterion,
 * which owns the growth of the array. Reading a criterion needs an open access, because value
 * pointers lead into the pool, and no value can be added while one is open. Evaluate opens access
 * itself, passes enabled criteria to the caller's callback, recurses into nested lists and folds
 * the answers into one.
 */
#include "mediacore/library/SearchCriteriaList.h"

#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMSharedList.h"
#include "mediacore/runtime/LMString.h"

#include <cstring>

namespace {

bool isValid(const SearchCriteriaList* list) { return list && list->tag == kLMSearchCriteriaListTag; }

SearchCriterion* criterionAt(SearchCriteriaList* list, uint32_t index) {
    return index < list->count ? &list->criteria[index] : nullptr;
}

// Depth-first search in which a list reaches itself, so adding a list to itself is caught too.
// With B already inside A, adding A to B asks reaches(A, B), finds B and is refused. The recursion
// ends because AddSubList lets no cycle in.
bool reaches(SearchCriteriaList* from, const SearchCriteriaList* target) {
    if (from == target) return true;
    for (uint32_t i = 0; i < from->count; ++i)
        if (from->criteria[i].isSubList && reaches(from->criteria[i].value.subList, target)) return true;
    return false;
}

// Stores a value in the pool and appends its criterion; the pool refuses while the list is in
// access, since its storage may move under readers' pointers.
OSStatus appendValue(SearchCriteriaList* list, uint32_t operatorWord, uint32_t property, const void* bytes,
                     uint32_t length) {
    if (list->accessDepth > 0) return kLMParamErr;
    SearchCriterion criterion{};
    criterion.property = property;
    criterion.operatorWord = operatorWord;
    criterion.enabled = 1;
    criterion.valueLength = length;
    if (length > 0) {
        OSStatus status = LMStringPoolAddBytes(&list->strings, bytes, int32_t(length), &criterion.value.key);
        if (status != kLMNoErr) return status;
    }
    OSStatus status = SearchCriteriaListInsertCriterion(list, -1, &criterion);
    // The criterion did not get in, so nothing would release its pool entry later; give it back
    // here.
    if (status != kLMNoErr && length > 0) (void)LMStringPoolRelease(&list->strings, criterion.value.key);
    return status;
}

// Each bound is stored as base + 0 x 1, so a 5 resolves to 5. What the two bounds mean depends on
// the operator.
OSStatus appendInteger(SearchCriteriaList* list, uint32_t operatorWord, uint32_t property, int64_t low, int64_t high) {
    SearchCriteriaIntegerValue value{};
    value.lowBase = low;
    value.lowUnit = 1;
    value.highBase = high;
    value.highUnit = 1;
    return appendValue(list, operatorWord, property, &value, sizeof value);
}

// The exact length tells an integer record from other values. The record is copied out, so it
// outlives the access and the pool bytes need no particular alignment.
bool readInteger(const CriterionInfo* info, SearchCriteriaIntegerValue* value) {
    if (!info || info->isSubList || info->value.length != kSearchCriteriaIntegerLength || !info->value.pointer)
        return false;
    std::memcpy(value, info->value.pointer, sizeof *value);
    return true;
}

}  // namespace

void SearchCriteriaListRelease(SearchCriteriaList* list) {
    if (!isValid(list) || list->referenceCount.load() <= 0) return;
    if (list->referenceCount.fetch_sub(1) != 1) return;
    // Nested lists go first, as their pointers live in the array freed next. Each loses just the
    // one reference this list held, so one still used elsewhere lives on.
    for (uint32_t i = 0; i < list->count; ++i)
        if (list->criteria[i].isSubList) SearchCriteriaListRelease(list->criteria[i].value.subList);
    LMMemFree(list->criteria);
    (void)LMStringPoolDispose(&list->strings);
    list->~SearchCriteriaList();
    std::memset(static_cast<void*>(list), 0, sizeof *list);
    LMMemFree(list);
}

OSStatus SearchCriteriaListBeginAccess(SearchCriteriaList* list) {
    if (!isValid(list)) return kLMParamErr;
    // Only the outermost opening reaches the pool and the nested lists: two calls on a parent
    // raise its own depth by 2 but a sub-list's by 1. EndAccess mirrors this when the depth
    // returns to 0.
    if (list->accessDepth++ == 0) {
        (void)LMStringPoolBeginAccess(&list->strings);
        for (uint32_t i = 0; i < list->count; ++i)
            if (list->criteria[i].isSubList) (void)SearchCriteriaListBeginAccess(list->criteria[i].value.subList);
    }
    return kLMNoErr;
}

OSStatus SearchCriteriaListEndAccess(SearchCriteriaList* list) {
    if (!isValid(list) || list->accessDepth <= 0) return kLMParamErr;
    if (--list->accessDepth == 0) {
        (void)LMStringPoolEndAccess(&list->strings);
        for (uint32_t i = 0; i < list->count; ++i)
            if (list->criteria[i].isSubList) (void)SearchCriteriaListEndAccess(list->criteria[i].value.subList);
    }
    return kLMNoErr;
}

OSStatus SearchCriteriaListGetFlags(SearchCriteriaList* list, uint32_t* flags) {
    if (!isValid(list) || !flags) return kLMParamErr;
    *flags = list->flags;
    return kLMNoErr;
}

uint32_t SearchCriteriaListGetCount(SearchCriteriaList* list) { return isValid(list) ? list->count : 0; }

OSStatus SearchCriteriaListGetCriterion(SearchCriteriaList* list, uint32_t index, CriterionInfo* info) {
    if (!isValid(list) || !info || list->accessDepth <= 0) return kLMParamErr;
    SearchCriterion* criterion = criterionAt(list, index);
    if (!criterion) return kLMParamErr;
    std::memset(info, 0, sizeof *info);
    info->property = criterion->property;
    info->operatorWord = criterion->operatorWord;
    info->isSubList = criterion->isSubList;
    info->enabled = criterion->enabled;
    info->userData = criterion->userData;
    if (criterion->isSubList) {
        info->subList = criterion->value.subList;
        return kLMNoErr;
    }
    info->value.length = criterion->valueLength;
    if (criterion->valueLength == 0) {
        // Empty text has no pool entry, so the pointer leads to the criterion itself: not null,
        // with length 0. An insertion may move the array it points into.
        info->value.pointer = &criterion->value;
        return kLMNoErr;
    }
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    OSStatus status = LMStringPoolGetBytesPtr(&list->strings, criterion->value.key, &bytes, &length);
    if (status != kLMNoErr) return status;
    info->value.pointer = bytes;
    return kLMNoErr;
}

OSStatus SearchCriteriaListSetUserData(SearchCriteriaList* list, uint32_t index, uintptr_t value) {
    if (!isValid(list)) return kLMParamErr;
    SearchCriterion* criterion = criterionAt(list, index);
    if (!criterion) return kLMParamErr;
    criterion->userData = value;
    return kLMNoErr;
}

OSStatus SearchCriteriaListClearUserData(SearchCriteriaList* list) {
    if (!isValid(list)) return kLMParamErr;
    for (uint32_t i = 0; i < list->count; ++i) {
        list->criteria[i].userData = 0;
        if (list->criteria[i].isSubList) (void)SearchCriteriaListClearUserData(list->criteria[i].value.subList);
    }
    return kLMNoErr;
}

OSStatus SearchCriteriaListAddStringCriterion(SearchCriteriaList* list, uint32_t operatorWord, uint32_t property,
                                              const UniChar* ustr) {
    if (!isValid(list) || !ustr || !(operatorWord & 0xF)) return kLMParamErr;
    // The first unit is the text's length in units, not bytes. A length of 300 is cut to 255 and
    // stored as 510 bytes, the most CriterionInfoCopyStringValue accepts.
    uint32_t length = ustr[0] > 255 ? 255 : ustr[0];
    return appendValue(list, operatorWord, property, ustr + 1, length * sizeof(UniChar));
}

OSStatus SearchCriteriaListAddIntegerCriterion(SearchCriteriaList* list, uint32_t operatorWord, uint32_t property,
                                               int64_t value) {
    // 0xFF1 admits equality and the codes from greater (0x10) to masked (0x800); an operator with
    // only contains, starts with or ends with is turned away.
    if (!isValid(list) || !(operatorWord & 0xFF1)) return kLMParamErr;
    return appendInteger(list, operatorWord, property, value, value);
}

OSStatus SearchCriteriaListAddBitsCriterion(SearchCriteriaList* list, uint32_t operatorWord, uint32_t property,
                                            int64_t bits) {
    if (!isValid(list) || !(operatorWord & 0xFF1) || !(operatorWord & kSearchOpAnyBit)) return kLMParamErr;
    return appendInteger(list, operatorWord, property, bits, bits);
}

OSStatus SearchCriteriaListAddMaskedCriterion(SearchCriteriaList* list, uint32_t operatorWord, uint32_t property,
                                              int64_t mask, int64_t expected) {
    if (!isValid(list) || !(operatorWord & 0xFF1) || !(operatorWord & kSearchOpMasked)) return kLMParamErr;
    // The mask travels as the low bound and the expected value as the high one, so a reader must
    // resolve both.
    return appendInteger(list, operatorWord, property, mask, expected);
}

OSStatus SearchCriteriaListAddSubList(SearchCriteriaList* list, uint32_t operatorWord, SearchCriteriaList* subList) {
    if (!isValid(list) || !isValid(subList) || !(operatorWord & kSearchOpIs)) return kLMParamErr;
    // A list nested in itself would make every walk endless.
    if (reaches(subList, list)) return kLMParamErr;
    SearchCriterion criterion{};
    criterion.operatorWord = operatorWord;
    criterion.isSubList = 1;
    criterion.enabled = 1;
    criterion.valueLength = 4;
    criterion.value.subList = subList;
    // Inserted before it is retained: when the array can't grow, the error leaves the sub-list's
    // count untouched.
    OSStatus status = SearchCriteriaListInsertCriterion(list, -1, &criterion);
    if (status != kLMNoErr) return status;
    (void)LMSharedListRetain(subList);
    // Keep the nested access balanced when the list is already open.
    if (list->accessDepth > 0) (void)SearchCriteriaListBeginAccess(subList);
    return kLMNoErr;
}

// Stores the criterion as given, without retaining a sub-list or checking a pool key. The caller
// must settle both, since SearchCriteriaListRelease gives back one reference for each sub-list it
// finds. Growth replaces the array, so pointers into it do not survive an insertion.
OSStatus SearchCriteriaListInsertCriterion(SearchCriteriaList* list, int32_t index, const SearchCriterion* criterion) {
    if (!isValid(list) || !criterion) return kLMParamErr;
    if (list->count == list->capacity) {
        auto* grown = static_cast<SearchCriterion*>(LMMemAllocClear((list->count + 3) * sizeof(SearchCriterion)));
        if (!grown) return kLMMemFullErr;
        if (list->count) std::memcpy(grown, list->criteria, list->count * sizeof(SearchCriterion));
        LMMemFree(list->criteria);
        list->criteria = grown;
        list->capacity += 3;
    }
    // The unsigned cast turns -1 into the largest index, so it appends like any index past the
    // end. With 4 criteria, index 1 moves the last 3 up by one and -1 moves none.
    uint32_t at = uint32_t(index) < list->count ? uint32_t(index) : list->count;
    std::memmove(&list->criteria[at + 1], &list->criteria[at], (list->count - at) * sizeof(SearchCriterion));
    list->criteria[at] = *criterion;
    ++list->count;
    return kLMNoErr;
}

OSStatus SearchCriteriaListGetInteger64AtIndex(SearchCriteriaList* list, uint32_t index, int64_t* value) {
    if (!isValid(list) || !value) return kLMParamErr;
    OSStatus status = SearchCriteriaListBeginAccess(list);
    if (status != kLMNoErr) return status;
    CriterionInfo info;
    status = SearchCriteriaListGetCriterion(list, index, &info);
    if (status == kLMNoErr) status = CriterionInfoCopyInteger64Value(&info, value);
    (void)SearchCriteriaListEndAccess(list);
    return status;
}

// Folds the answers in order and stops once one settles the outcome: the first true for any, the
// first false for all. With any and negate, the answers false, true stop at the second and give
// false. A list with no enabled criterion answers false, or true when negated. After an error the
// result holds what the last step left, without the negation.
OSStatus SearchCriteriaListEvaluate(SearchCriteriaList* list, void* item, uint32_t callerTag,
                                    SearchCriteriaCallback callback, void* argument, bool* result) {
    if (!isValid(list) || !item || !callerTag || !callback || !result) return kLMParamErr;
    OSStatus status = SearchCriteriaListBeginAccess(list);
    if (status != kLMNoErr) return status;
    *result = false;
    const bool any = list->flags & kSearchCriteriaMatchAny;
    for (uint32_t i = 0; i < list->count; ++i) {
        CriterionInfo info;
        status = SearchCriteriaListGetCriterion(list, i, &info);
        // Going on skips the test at the loop's end; otherwise the starting false would end an all
        // list before its first real answer.
        if (status == kLMNoErr && !info.enabled) continue;
        if (status == kLMNoErr)
            status = info.isSubList ? SearchCriteriaListEvaluate(info.subList, item, callerTag, callback, argument, result)
                                    : callback(&info, item, callerTag, argument, result);
        if (status != kLMNoErr) {
            (void)SearchCriteriaListEndAccess(list);
            return status;
        }
        if (*result == any) break;
    }
    if (list->flags & kSearchCriteriaNegate) *result = !*result;
    (void)SearchCriteriaListEndAccess(list);
    return kLMNoErr;
}

void CriterionInfoCopyStringValue(LMString* out, const CriterionInfo* info) {
    if (!out) return;
    if (!info || info->isSubList || !info->value.pointer || info->value.length > 510) {
        out->clear();
        return;
    }
    out->setUniChars(static_cast<const UniChar*>(info->value.pointer), info->value.length / sizeof(UniChar));
}

// Returns 0 both for a stored 0 and for a criterion that holds no integer;
// CriterionInfoCopyInteger64Value tells the two apart by its status.
int64_t CriterionInfoGetInteger64Value(const CriterionInfo* info) {
    SearchCriteriaIntegerValue value;
    return readInteger(info, &value) ? value.lowBase : 0;
}

OSStatus CriterionInfoCopyInteger64Value(const CriterionInfo* info, int64_t* out) {
    SearchCriteriaIntegerValue value;
    if (!out || !readInteger(info, &value)) return kLMParamErr;
    *out = value.lowBase;
    return kLMNoErr;
}

OSStatus CriterionInfoGetBooleanValue(const CriterionInfo* info, bool* out) {
    SearchCriteriaIntegerValue value;
    if (!out || !readInteger(info, &value)) return kLMParamErr;
    *out = value.lowBase != 0;
    return kLMNoErr;
}

OSStatus CriterionInfoCopyIntegerValue(const CriterionInfo* info, SearchCriteriaIntegerValue* out) {
    if (!out || !readInteger(info, out)) return kLMParamErr;
    return kLMNoErr;
}

// Wrapping arithmetic, as two's complement would give.
int64_t CriterionInfoResolveLowValue(const SearchCriteriaIntegerValue* value) {
    if (!value) return 0;
    // A base of 100 with count -2 and unit 7 gives 86, as the wrapped product acts as -14. Signed
    // overflow would be undefined, hence the unsigned types.
    return int64_t(uint64_t(value->lowBase) + uint64_t(value->lowCount) * uint64_t(value->lowUnit));
}

int64_t CriterionInfoResolveHighValue(const SearchCriteriaIntegerValue* value) {
    if (!value) return 0;
    return int64_t(uint64_t(value->highBase) + uint64_t(value->highCount) * uint64_t(value->highUnit));
}
