#pragma once

#include "mediacore/library/LMStringPool.h"
#include "mediacore/runtime/LMTypes.h"

#include <atomic>
#include <cstdint>

// A list of search criteria shared between its users. The runtime creates and retains it;
// releasing it and its contents belong to the library database.
struct SearchCriteriaList {
    uint32_t tag;  // 'SLst'
    std::atomic<int32_t> referenceCount;
    void* owner;
    LMStringPool strings;
    void* criteria;
    uint32_t criteriaCount;
};

inline constexpr uint32_t kLMSearchCriteriaListTag = LMFourCC("SLst");
