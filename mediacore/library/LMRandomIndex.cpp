#include "mediacore/library/LMRandomIndex.h"

#include "mediacore/runtime/LMSystemInfo.h"
#include "mediacore/runtime/LMUpTime.h"

#include <atomic>

namespace {
std::atomic<LMRandomSource> randomSource{nullptr};
}  // namespace

uint32_t LMRandomIndex(uint32_t count) {
    if (count == 0) return 0;
    LMRandomSource source = randomSource.load();
    uint32_t random = source ? source() : LMRandom();
    // Unsigned arithmetic wraps, which is what mixing the two numbers wants.
    uint32_t mixed = uint32_t(uint64_t(LMUpTimeMicroseconds())) + random;
    return mixed % count;
}

void LMSetRandomIndexSource(LMRandomSource source) { randomSource.store(source); }
