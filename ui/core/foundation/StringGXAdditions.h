#pragma once

#include <compare>
#include <string>
#include <string_view>

// Sorting for names shown in lists: an empty string sorts after a non-empty one; otherwise the
// comparison ignores case and reads digit runs as numbers ("Track 2" < "track 10"), in the
// user's locale.
std::weak_ordering customCompare(std::string_view receiver, std::string_view other);

// A playback position or length: the framework's "TrailerMinuteSecondFormat" (sign, minutes,
// seconds) below an hour, else "TrailerHourMinuteSecondFormat" (sign, hours, minutes, seconds);
// the sign is "TrailerNegativeTimeChar" for negative values. Fractions are dropped.
std::string timeStringForSeconds(double seconds);
// "<count> <label>": whole seconds below 120 ("DurationSecond" for 0 and 1, else
// "DurationSeconds"), else minutes rounded to the nearest ("DurationMinutes").
std::string timeStringWithLabelForSeconds(double seconds);
