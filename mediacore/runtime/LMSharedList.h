#pragma once

#include "mediacore/runtime/LMTypes.h"

struct SearchCriteriaList;

// Creates a criteria list with a reference count of 1 and an empty string pool.
OSStatus LMSharedListCreate(void* owner, SearchCriteriaList** list);
OSStatus LMSharedListRetain(SearchCriteriaList* list);
