#pragma once

#include <cstddef>
#include <cstdint>

// In-place quicksorts of the library (insertion below 17 elements). Neither is stable: callers
// that need ties kept in order end their comparator with a tie-break. Both scans stay inside
// the range whatever the comparator answers, so a faulty comparator gives a wrong order, never
// a read outside the array.
using LMSortComparator = int (*)(const void* a, const void* b, void* userData);

// Elements are the pointers themselves: the comparator receives them as they are.
void LMSortPointers(void** elements, size_t count, LMSortComparator comparator, void* userData);
// Elements are 8 bytes: the comparator receives pointers to them.
void LMSortPairs(void* elements, size_t count, LMSortComparator comparator, void* userData);

// Orders 8-byte pairs by their first 32-bit word, unsigned ascending.
int LMComparePairKeys(const void* a, const void* b, void* userData = nullptr);
// Five 32-bit words each.
bool LMRecord5Equal(const void* a, const void* b);
