#pragma once

#include "mediacore/runtime/LMTypes.h"

struct SearchCriteriaList;

// Creates a criteria list with a reference count of 1, an empty string pool and its flags word
// (match any, negate), which stays as given for the list's life.
OSStatus LMSharedListCreate(uint32_t flags, SearchCriteriaList** list);
OSStatus LMSharedListRetain(SearchCriteriaList* list);
