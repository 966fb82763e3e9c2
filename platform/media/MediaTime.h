#pragma once

#include "platform/base/Value.h"

#include <cstdint>
#include <optional>

namespace pf {

// A rational media time: value / timescale seconds, with flags saying whether it is a number at
// all. Times of different timescales compare and add exactly where the values allow.
struct MediaTime {
    static constexpr uint32_t kFlagValid = 1;
    static constexpr uint32_t kFlagHasBeenRounded = 2;
    static constexpr uint32_t kFlagPositiveInfinity = 4;
    static constexpr uint32_t kFlagNegativeInfinity = 8;
    static constexpr uint32_t kFlagIndefinite = 16;
    static constexpr int32_t kDefaultTimescale = 1000;

    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;

    static MediaTime make(int64_t value, int32_t timescale);
    // Rounded to the nearest step of the timescale; NaN gives the invalid time, infinities the
    // infinite times.
    static MediaTime makeWithSeconds(double seconds, int32_t timescale = kDefaultTimescale);
    // The players' form of a position: milliseconds, halves away from zero, timescale 1000 and
    // no rounded flag, so equal positions compare equal however they were reached.
    static MediaTime makeWithPlaybackSeconds(double seconds);
    static MediaTime invalid() { return {}; }
    static MediaTime zero() { return make(0, 1); }
    static MediaTime positiveInfinity() { return {0, 0, kFlagValid | kFlagPositiveInfinity, 0}; }
    static MediaTime negativeInfinity() { return {0, 0, kFlagValid | kFlagNegativeInfinity, 0}; }
    static MediaTime indefinite() { return {0, 0, kFlagValid | kFlagIndefinite, 0}; }

    bool isValid() const { return flags & kFlagValid; }
    // Valid and neither infinite nor indefinite.
    bool isNumeric() const { return (flags & 29) == 1; }
    bool isPositiveInfinity() const { return isValid() && (flags & kFlagPositiveInfinity); }
    bool isNegativeInfinity() const { return isValid() && (flags & kFlagNegativeInfinity); }
    bool isIndefinite() const { return isValid() && (flags & kFlagIndefinite); }
    // NaN for an invalid or indefinite time, ±infinity for the infinite ones.
    double seconds() const;

    // -1, 0 or 1. Invalid times sort before everything and equal each other; indefinite after
    // every number and before positive infinity.
    static int compare(const MediaTime& a, const MediaTime& b);
    MediaTime operator+(const MediaTime& other) const;
    MediaTime operator-(const MediaTime& other) const;
    bool operator==(const MediaTime& o) const { return compare(*this, o) == 0; }
    bool operator!=(const MediaTime& o) const { return compare(*this, o) != 0; }
    bool operator<(const MediaTime& o) const { return compare(*this, o) < 0; }
    bool operator<=(const MediaTime& o) const { return compare(*this, o) <= 0; }
    bool operator>(const MediaTime& o) const { return compare(*this, o) > 0; }
    bool operator>=(const MediaTime& o) const { return compare(*this, o) >= 0; }

    // {"value", "timescale", "flags", "epoch"}, the form times take in dictionaries and across
    // processes.
    Value dictionaryRepresentation() const;
    // The invalid time when the dictionary lacks the value or the timescale, or they are not
    // numbers.
    static MediaTime makeFromDictionary(const Value& dictionary);
};

struct MediaTimeRange {
    MediaTime start;
    MediaTime duration;

    static MediaTimeRange make(MediaTime start, MediaTime duration) { return {start, duration}; }
    static MediaTimeRange zero() { return {MediaTime::zero(), MediaTime::zero()}; }
    static MediaTimeRange invalid() { return {}; }

    // Both times valid, a duration of epoch 0 that is not negative.
    bool isValid() const;
    bool isEmpty() const;
    MediaTime end() const { return start + duration; }
    bool containsTime(const MediaTime& time) const;
    // The empty range at zero when they do not meet.
    MediaTimeRange intersection(const MediaTimeRange& other) const;
    MediaTimeRange unionWith(const MediaTimeRange& other) const;
    bool operator==(const MediaTimeRange& o) const { return start == o.start && duration == o.duration; }

    // {"start": time dictionary, "duration": time dictionary}.
    Value dictionaryRepresentation() const;
    static MediaTimeRange makeFromDictionary(const Value& dictionary);
};

}  // namespace pf
