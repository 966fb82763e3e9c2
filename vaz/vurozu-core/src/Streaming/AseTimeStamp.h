#pragma once

#include <cstdint>

namespace duzuraz::ase {

// A media time that carries its own timescale. Stamps of different timescales compare and
// subtract on the least common multiple of the two. A stamp whose tick count is all ones is
// infinite, whatever its timescale.
class AseTimeStamp {
public:
    static constexpr uint64_t kInfiniteTicks = ~uint64_t(0);

    AseTimeStamp() = default;
    AseTimeStamp(uint64_t ticks, uint64_t timescale) : ticks_(ticks), timescale_(timescale) {}
    // The same instant in `timescale` (truncating).
    AseTimeStamp(const AseTimeStamp& other, uint64_t timescale);
    AseTimeStamp(const AseTimeStamp&) = default;
    AseTimeStamp& operator=(const AseTimeStamp&) = default;

    static AseTimeStamp infinite() { return AseTimeStamp(kInfiniteTicks, 1); }

    uint64_t getTicks() const { return ticks_; }
    uint64_t getTimescale() const { return timescale_; }
    bool isInfinite() const { return ticks_ == kInfiniteTicks; }

    bool operator==(const AseTimeStamp& other) const;
    bool operator<(const AseTimeStamp& other) const;
    // Infinite minus finite stays infinite; anything minus infinite is 0 at timescale 1; a
    // larger finite stamp wraps, as unsigned arithmetic does.
    AseTimeStamp& operator-=(const AseTimeStamp& other);

    float getValueInSeconds() const;
    uint64_t getValueInMs() const;

private:
    uint64_t ticks_ = 0;
    uint64_t timescale_ = 1;
};

}  // namespace duzuraz::ase
