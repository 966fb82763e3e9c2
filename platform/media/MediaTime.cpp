/*
 * Does arithmetic and ordering on times held as an integer value over a timescale, and on ranges
 * made of a start and a duration. Invalid, indefinite and infinite times go through the same
 * functions as numeric ones, so the special kinds are settled before value or timescale is used in
 * a calculation. Rounding is recorded in a flag that sums pass on. Ranges are worked out with the
 * time operators, and both types convert to and from dictionaries.
 */
#include "platform/media/MediaTime.h"

#include <cmath>
#include <limits>

namespace pf {

namespace {

// value × to / from, rounded to nearest; `exact` tells whether nothing was lost.
int64_t rescale(int64_t value, int32_t from, int32_t to, bool* exact) {
    // A 64-bit value times a 32-bit scale always fits in 128 bits, so only the final quotient
    // needs clamping.
    __int128 scaled = __int128(value) * to;
    __int128 quotient = scaled / from;
    __int128 remainder = scaled % from;
    *exact = remainder == 0;
    // Division truncates toward zero, so a remainder of half or more moves the quotient one step
    // outward, ties included: -1 from scale 2 to scale 1 gives quotient 0, remainder -1, and ends
    // as -1.
    if (remainder != 0 && (remainder < 0 ? -remainder : remainder) * 2 >= from)
        quotient += (scaled < 0) ? -1 : 1;
    if (quotient > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    if (quotient < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
    return int64_t(quotient);
}

// Rank of the non-numeric kinds in the order times sort in.
int rank(const MediaTime& t) {
    if (!t.isValid()) return 0;
    if (t.isNegativeInfinity()) return 1;
    if (t.isNumeric()) return 2;
    if (t.isIndefinite()) return 3;
    return 4;  // positive infinity
}

}  // namespace

MediaTime MediaTime::make(int64_t value, int32_t timescale) {
    if (timescale <= 0) return invalid();
    return {value, timescale, kFlagValid, 0};
}

MediaTime MediaTime::makeWithSeconds(double seconds, int32_t timescale) {
    if (std::isnan(seconds) || timescale <= 0) return invalid();
    if (std::isinf(seconds)) return seconds > 0 ? positiveInfinity() : negativeInfinity();
    double scaled = std::round(seconds * timescale);
    // The limit sits just below 2^63, about 9.22e18, because converting a double beyond the
    // int64_t range is undefined.
    if (scaled >= 9.2e18) return positiveInfinity();
    if (scaled <= -9.2e18) return negativeInfinity();
    MediaTime t = make(int64_t(scaled), timescale);
    // For example, 0.001 s at timescale 600 is 0.6, stored as 1 and marked as rounded.
    if (scaled != seconds * timescale) t.flags |= kFlagHasBeenRounded;
    return t;
}

MediaTime MediaTime::makeWithPlaybackSeconds(double seconds) {
    MediaTime t = makeWithSeconds(seconds, kDefaultTimescale);
    // Without this, operator+ would carry the mark into every sum made with this time.
    t.flags &= ~kFlagHasBeenRounded;
    return t;
}

double MediaTime::seconds() const {
    if (!isValid() || isIndefinite()) return std::numeric_limits<double>::quiet_NaN();
    if (isPositiveInfinity()) return std::numeric_limits<double>::infinity();
    if (isNegativeInfinity()) return -std::numeric_limits<double>::infinity();
    return double(value) / double(timescale);
}

int MediaTime::compare(const MediaTime& a, const MediaTime& b) {
    // Different kinds are ordered by rank alone, and two times of the same non-numeric kind are
    // equal. Epoch and flags other than the kind play no part.
    int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra != 2) return 0;
    // Cross-multiplying avoids division and rounding: 1/2 and 300/600 both give 600, so they are
    // equal. This relies on positive timescales.
    __int128 left = __int128(a.value) * b.timescale;
    __int128 right = __int128(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

MediaTime MediaTime::operator+(const MediaTime& other) const {
    if (!isValid() || !other.isValid()) return invalid();
    bool infinite = isPositiveInfinity() || isNegativeInfinity();
    bool otherInfinite = other.isPositiveInfinity() || other.isNegativeInfinity();
    // Opposite infinities have no meaningful sum. Infinity is tested before indefinite, so
    // infinity plus indefinite stays infinite.
    if (infinite && otherInfinite) return isPositiveInfinity() == other.isPositiveInfinity() ? *this : invalid();
    if (infinite) return *this;
    if (otherInfinite) return other;
    if (isIndefinite() || other.isIndefinite()) return indefinite();
    // The finer scale wins, so at most one operand is rounded. 1/2 + 1/3 uses scale 3: 1/2 becomes
    // 2/3, and the sum is 3/3, marked as rounded.
    int32_t scale = std::max(timescale, other.timescale);
    bool exactA = true, exactB = true;
    int64_t a = rescale(value, timescale, scale, &exactA);
    int64_t b = rescale(other.value, other.timescale, scale, &exactB);
    MediaTime sum = make(a + b, scale);
    if (!exactA || !exactB || ((flags | other.flags) & kFlagHasBeenRounded)) sum.flags |= kFlagHasBeenRounded;
    return sum;
}

MediaTime MediaTime::operator-(const MediaTime& other) const {
    MediaTime negated = other;
    // Infinities are swapped for their opposites, so subtracting an infinity from itself ends as
    // invalid in operator+. Invalid and indefinite times pass through unchanged for operator+ to
    // handle.
    if (other.isPositiveInfinity()) negated = negativeInfinity();
    else if (other.isNegativeInfinity()) negated = positiveInfinity();
    else if (other.isNumeric()) negated.value = -other.value;
    return *this + negated;
}

Value MediaTime::dictionaryRepresentation() const {
    return Value::dictionary({{"value", value},
                              {"timescale", int64_t(timescale)},
                              {"flags", int64_t(flags)},
                              {"epoch", epoch}});
}

MediaTime MediaTime::makeFromDictionary(const Value& d) {
    const Value& v = d["value"];
    const Value& scale = d["timescale"];
    const Value& f = d["flags"];
    if (!v.isNumber() || !scale.isNumber() || !f.isNumber()) return invalid();
    int64_t timescale = scale.intValue();
    // Checked while still 64 bits wide, since narrowing first could turn a bad timescale into a
    // plausible one. Zero passes here because only numeric times need a timescale.
    if (timescale < 0 || timescale > std::numeric_limits<int32_t>::max()) return invalid();
    MediaTime t{v.intValue(), int32_t(timescale), uint32_t(f.intValue()), d["epoch"].intValue()};
    // A numeric time needs a timescale to mean anything.
    if (t.isNumeric() && t.timescale == 0) return invalid();
    return t;
}

bool MediaTimeRange::isValid() const {
    // A zero, indefinite or positive infinite duration is still valid.
    return start.isValid() && duration.isValid() && duration.epoch == 0 &&
           !(duration.isNumeric() && duration.value < 0) && !duration.isNegativeInfinity();
}

bool MediaTimeRange::isEmpty() const {
    return !isValid() || (duration.isNumeric() && duration.value == 0);
}

bool MediaTimeRange::containsTime(const MediaTime& time) const {
    if (!isValid() || isEmpty()) return false;
    // The end is excluded: a range from 2 s to 5 s contains 2 but not 5, so adjoining ranges never
    // share a time.
    return time >= start && time < end();
}

MediaTimeRange MediaTimeRange::intersection(const MediaTimeRange& other) const {
    if (!isValid() || !other.isValid()) return zero();
    MediaTime s = std::max(start, other.start);
    MediaTime e = std::min(end(), other.end());
    // Ranges that merely touch have no overlap. For 0 to 10 and 5 to 15, s is 5 and e is 10,
    // giving start 5, duration 5.
    if (e <= s) return zero();
    return {s, e - s};
}

MediaTimeRange MediaTimeRange::unionWith(const MediaTimeRange& other) const {
    // Empty ranges are ignored so that their start cannot stretch the result.
    if (!isValid() || isEmpty()) return other;
    if (!other.isValid() || other.isEmpty()) return *this;
    MediaTime s = std::min(start, other.start);
    MediaTime e = std::max(end(), other.end());
    // Any gap between the two is covered as well: 0 to 2 with 5 to 6 gives 0 to 6.
    return {s, e - s};
}

Value MediaTimeRange::dictionaryRepresentation() const {
    return Value::dictionary({{"start", start.dictionaryRepresentation()},
                              {"duration", duration.dictionaryRepresentation()}});
}

MediaTimeRange MediaTimeRange::makeFromDictionary(const Value& d) {
    // A malformed half comes back as an invalid time, which makes the whole range fail isValid.
    return {MediaTime::makeFromDictionary(d["start"]), MediaTime::makeFromDictionary(d["duration"])};
}

}  // namespace pf
