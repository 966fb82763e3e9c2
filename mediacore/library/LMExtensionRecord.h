#pragma once

#include "mediacore/runtime/LMFixedAllocator.h"

#include <cstring>

// Extension records start as a shared all-zero default whose allocated bit (0x1 of `flags`) is
// clear; the first write takes a zeroed record of the item pool in its place.
template <typename Record>
bool LMEnsureExtensionRecord(LMFixedAllocator* pool, Record*& record) {
    if (record->flags & 0x1) return true;
    auto* fresh = static_cast<Record*>(LMFixedAllocatorAlloc(pool));
    if (!fresh) return false;
    std::memset(static_cast<void*>(fresh), 0, sizeof(Record));
    fresh->flags = 0x1;
    record = fresh;
    return true;
}
