/*
 * Converts, compares and subtracts media times of different timescales with integer arithmetic.
 * The comparisons and the subtraction take a shortcut when the timescales match; otherwise they
 * bring both stamps to the least common multiple through the converting constructor. Infinite
 * stamps are sorted out before any scaling, since their tick count is a marker and not a quantity.
 */
#include "vaz/vurozu-core/src/Streaming/AseTimeStamp.h"

namespace duzuraz::ase {

namespace {

uint64_t gcd(uint64_t a, uint64_t b) {
    while (b != 0) {
        uint64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Needs at least one non-zero argument, and a product that fits in 64 bits, because the
// multiplication comes first.
uint64_t lcm(uint64_t a, uint64_t b) { return a * b / gcd(a, b); }

}  // namespace

AseTimeStamp::AseTimeStamp(const AseTimeStamp& other, uint64_t timescale) {
    if (other.isInfinite()) {
        ticks_ = kInfiniteTicks;
        timescale_ = 1;
        return;
    }
    uint64_t common = lcm(timescale, other.timescale_);
    // 1001 ticks at 30000 become 33 at 1000: the common scale is 30000, so 1001 * 1 / 30, rounded
    // down.
    ticks_ = other.ticks_ * (common / other.timescale_) / (common / timescale);
    timescale_ = timescale;
}

bool AseTimeStamp::operator==(const AseTimeStamp& other) const {
    if (isInfinite() || other.isInfinite()) return isInfinite() && other.isInfinite();
    if (timescale_ == other.timescale_) return ticks_ == other.ticks_;
    uint64_t common = lcm(timescale_, other.timescale_);
    return AseTimeStamp(*this, common).ticks_ == AseTimeStamp(other, common).ticks_;
}

bool AseTimeStamp::operator<(const AseTimeStamp& other) const {
    // Infinite is not less than infinite either, which keeps the ordering strict.
    if (isInfinite()) return false;
    if (other.isInfinite()) return true;
    if (timescale_ == other.timescale_) return ticks_ < other.ticks_;
    uint64_t common = lcm(timescale_, other.timescale_);
    return AseTimeStamp(*this, common).ticks_ < AseTimeStamp(other, common).ticks_;
}

AseTimeStamp& AseTimeStamp::operator-=(const AseTimeStamp& other) {
    if (other.isInfinite()) {
        ticks_ = 0;
        timescale_ = 1;
        return *this;
    }
    if (isInfinite()) return *this;
    if (timescale_ == other.timescale_) {
        ticks_ -= other.ticks_;
        return *this;
    }
    // 5 ticks at 2 minus 1 tick at 3 gives 15 - 2 = 13 ticks at 6; the result keeps the common
    // timescale.
    uint64_t common = lcm(timescale_, other.timescale_);
    if (common != timescale_) {
        ticks_ = ticks_ * common / timescale_;
        timescale_ = common;
    }
    ticks_ -= AseTimeStamp(other, common).ticks_;
    return *this;
}

float AseTimeStamp::getValueInSeconds() const {
    return static_cast<float>(ticks_) / static_cast<float>(timescale_);
}

uint64_t AseTimeStamp::getValueInMs() const { return ticks_ * 1000 / timescale_; }

}  // namespace duzuraz::ase
