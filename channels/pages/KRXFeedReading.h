#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/Date.h"

class KRXXMLElement;

// How page elements read attribute and child texts. Channel pages are outside input: every
// reading answers a value, never fails.

// True when, after leading white space, an optional sign and leading zeros, the first character
// is Y, y, T, t or a digit from 1 to 9.
bool KRXFeedBoolValue(const std::optional<std::string>& text);
// The leading decimal number of the text; `absent` when there is no text, 0 when it has no
// leading number.
int64_t KRXFeedIntegerValue(const std::optional<std::string>& text, int64_t absent = 0);
double KRXFeedDoubleValue(const std::optional<std::string>& text, double absent = 0);
float KRXFeedFloatValue(const std::optional<std::string>& text, float absent = 0);
// The integer reading, held to the 32-bit range so that a huge number does not wrap.
int32_t KRXFeedInt32Value(const std::optional<std::string>& text, int32_t absent = 0);
// A combined date and time: "YYYY-MM-DD", "T", "hh:mm" or "hh:mm:ss" with an optional fraction,
// then "Z", "+hh:mm" or "+hhmm" (or "-"); any other text gives no date.
std::optional<pf::Date> KRXFeedDateValue(const std::optional<std::string>& text);
// Like and dislike counts of a "likeDislikeCounts" child: both kKRXFeedNoCount without it, a
// missing count inside it 0.
inline constexpr int32_t kKRXFeedNoCount = 2147483647;
std::pair<int32_t, int32_t> KRXFeedLikeDislikeCounts(const KRXXMLElement& element);
