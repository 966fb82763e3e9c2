#pragma once

#include "mediacore/library/LMStringPool.h"
#include "mediacore/runtime/LMTypes.h"

#include <atomic>
#include <cstdint>

class LMString;
struct SearchCriteriaList;

// One criterion of a list: a property tested with an operator against a value kept in the list's
// pool, or a whole nested list. The value length tells the kinds apart: 68 bytes is an integer
// value record, 4 with isSubList a nested list, anything else UTF-16 text (0 for empty text).
struct SearchCriterion {
    uint32_t property;  // 0 for a sub-list
    uint32_t operatorWord;  // code in bits 0-23, options above
    uint8_t isSubList;
    uint8_t reserved;
    uint8_t enabled;  // evaluation skips a criterion whose byte is 0
    uint32_t valueLength;
    union {
        uint32_t key;  // pool key, 0 for an empty text
        SearchCriteriaList* subList;  // the list holds one reference
    } value;
    uintptr_t userData;  // the evaluating caller's, 0 when added
};

// The copy of one criterion handed to readers and to the evaluation callback. The value pointer
// points into the list's pool and is valid only while the list is in access.
struct CriterionInfo {
    uint32_t property;
    uint32_t operatorWord;
    uint8_t isSubList;
    uint8_t enabled;
    uintptr_t userData;
    union {
        struct {
            const void* pointer;
            uint32_t length;
        } value;
        SearchCriteriaList* subList;
    };
};

// An integer value as stored: two bounds, each base + count x unit, in native byte order. The
// adders store count 0 and unit 1, so values are absolute unless a reader builds relative ones.
#pragma pack(push, 4)
struct SearchCriteriaIntegerValue {
    int64_t lowBase;
    int64_t lowCount;
    int64_t lowUnit;
    int64_t highBase;
    int64_t highCount;
    int64_t highUnit;
    uint8_t reserved[20];
};
#pragma pack(pop)
static_assert(sizeof(SearchCriteriaIntegerValue) == 68, "integer values are 68 bytes");

// A filter over library items: criteria combined by all or any, optionally negated, nestable.
// Counted; no lock (one thread at a time, shared by handing a reference over). The runtime
// creates and retains it (LMSharedList.h); everything else is here.
struct SearchCriteriaList {
    uint32_t tag;  // 'SLst'
    std::atomic<int32_t> referenceCount;
    int32_t accessDepth;
    uint32_t flags;  // kSearchCriteriaMatchAny, kSearchCriteriaNegate; fixed at creation
    uint32_t count;
    uint32_t capacity;
    LMStringPool strings;  // every text and integer value of the list, not counted
    SearchCriterion* criteria;
};

inline constexpr uint32_t kLMSearchCriteriaListTag = LMFourCC("SLst");
inline constexpr uint32_t kSearchCriteriaMatchAny = 0x1;
inline constexpr uint32_t kSearchCriteriaNegate = 0x2;

// Operator codes (exactly one in bits 0-23) and options.
inline constexpr uint32_t kSearchOpIs = 0x1;
inline constexpr uint32_t kSearchOpContains = 0x2;
inline constexpr uint32_t kSearchOpStartsWith = 0x4;
inline constexpr uint32_t kSearchOpEndsWith = 0x8;
inline constexpr uint32_t kSearchOpGreater = 0x10;
inline constexpr uint32_t kSearchOpGreaterOrEqual = 0x20;
inline constexpr uint32_t kSearchOpLess = 0x40;
inline constexpr uint32_t kSearchOpLessOrEqual = 0x80;
inline constexpr uint32_t kSearchOpInRange = 0x100;
inline constexpr uint32_t kSearchOpInsideRange = 0x200;
inline constexpr uint32_t kSearchOpAnyBit = 0x400;
inline constexpr uint32_t kSearchOpMasked = 0x800;
inline constexpr uint32_t kSearchOpCodeMask = 0xFFFFFF;
inline constexpr uint32_t kSearchOptIgnoreCase = 0x1000000;
inline constexpr uint32_t kSearchOptNegate = 0x2000000;
inline constexpr uint32_t kSearchOptWord = 0x4000000;
inline constexpr uint32_t kSearchOptIgnorePunctuation = 0x8000000;

// A base that stands for the current day in date properties.
inline constexpr int64_t kSearchCriteriaTodayMarker = 0x2DAE2DAE2DAE2DAE;

inline constexpr uint32_t kSearchCriteriaIntegerLength = sizeof(SearchCriteriaIntegerValue);

using SearchCriteriaCallback = OSStatus (*)(const CriterionInfo* info, void* item, uint32_t callerTag, void* argument,
                                            bool* matched);

void SearchCriteriaListRelease(SearchCriteriaList* list);
OSStatus SearchCriteriaListBeginAccess(SearchCriteriaList* list);
OSStatus SearchCriteriaListEndAccess(SearchCriteriaList* list);
OSStatus SearchCriteriaListGetFlags(SearchCriteriaList* list, uint32_t* flags);
uint32_t SearchCriteriaListGetCount(SearchCriteriaList* list);
OSStatus SearchCriteriaListGetCriterion(SearchCriteriaList* list, uint32_t index, CriterionInfo* info);
OSStatus SearchCriteriaListSetUserData(SearchCriteriaList* list, uint32_t index, uintptr_t value);
OSStatus SearchCriteriaListClearUserData(SearchCriteriaList* list);
OSStatus SearchCriteriaListAddStringCriterion(SearchCriteriaList* list, uint32_t operatorWord, uint32_t property,
                                              const UniChar* ustr);
OSStatus SearchCriteriaListAddIntegerCriterion(SearchCriteriaList* list, uint32_t operatorWord, uint32_t property,
                                               int64_t value);
OSStatus SearchCriteriaListAddBitsCriterion(SearchCriteriaList* list, uint32_t operatorWord, uint32_t property,
                                            int64_t bits);
OSStatus SearchCriteriaListAddMaskedCriterion(SearchCriteriaList* list, uint32_t operatorWord, uint32_t property,
                                              int64_t mask, int64_t expected);
OSStatus SearchCriteriaListAddSubList(SearchCriteriaList* list, uint32_t operatorWord, SearchCriteriaList* subList);
// Index -1, or any index at or past the count, appends.
OSStatus SearchCriteriaListInsertCriterion(SearchCriteriaList* list, int32_t index, const SearchCriterion* criterion);
OSStatus SearchCriteriaListGetInteger64AtIndex(SearchCriteriaList* list, uint32_t index, int64_t* value);
OSStatus SearchCriteriaListEvaluate(SearchCriteriaList* list, void* item, uint32_t callerTag,
                                    SearchCriteriaCallback callback, void* argument, bool* result);

void CriterionInfoCopyStringValue(LMString* out, const CriterionInfo* info);
int64_t CriterionInfoGetInteger64Value(const CriterionInfo* info);
OSStatus CriterionInfoCopyInteger64Value(const CriterionInfo* info, int64_t* value);
OSStatus CriterionInfoGetBooleanValue(const CriterionInfo* info, bool* value);
OSStatus CriterionInfoCopyIntegerValue(const CriterionInfo* info, SearchCriteriaIntegerValue* value);
int64_t CriterionInfoResolveLowValue(const SearchCriteriaIntegerValue* value);
int64_t CriterionInfoResolveHighValue(const SearchCriteriaIntegerValue* value);

// The value matchers a criterion callback uses. `value` is the item's, `operand` (and `high` for
// ranges) the criterion's. An error leaves the result false, whatever the options.
OSStatus LMCriteriaMatchString(uint32_t operatorWord, const UniChar* value, int64_t valueLength,
                               const UniChar* operand, int64_t operandLength, const UniChar* high,
                               int64_t highLength, bool* result);
OSStatus LMCriteriaMatchInteger64(uint32_t operatorWord, int64_t value, int64_t low, int64_t high, bool* result);
OSStatus LMCriteriaMatchBoolean(uint32_t operatorWord, int64_t value, int64_t operand, bool* result);
