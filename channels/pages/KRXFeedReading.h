#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
