/*
 * Draws random numbers from a source that can be replaced at run time, or from LMRandom when none
 * is set, and reduces them to an index.
 */
#include "mediacore/library/LMRandomIndex.h"

#include "mediacore/runtime/LMSystemInfo.h"
#include "mediacore/runtime/LMUpTime.h"

#include <atomic>

namespace {
std::atomic<LMRandomSource> randomSource{nullptr};
}  // namespace

uint32_t LMRandomIndex(uint32_t count) {
    if (count == 0) return 0;
    uint32_t random = LMRandomIndexNextRandom();
    // Unsigned arithmetic wraps, which is what mixing the two numbers wants.
    uint32_t mixed = uint32_t(uint64_t(LMUpTimeMicroseconds())) + random;
    return mixed % count;
}

void LMSetRandomIndexSource(LMRandomSource source) { randomSource.store(source); }

uint32_t LMRandomIndexNextRandom() {
    // Loaded once, so that the pointer tested is the one called.
    LMRandomSource source = randomSource.load();
    return source ? source() : LMRandom();
}
