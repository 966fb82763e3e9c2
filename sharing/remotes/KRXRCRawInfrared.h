#pragma once

#include <cstdint>

// The usage page and usage on which the infrared receiver passes on the codes of other remotes
// raw: a 32-bit code as the value and a 64-bit signature of the remote's kind.
inline constexpr uint16_t kKRXRawInfraredPage = 0xFF01;
inline constexpr uint16_t kKRXRawInfraredUsage = 0xC0;
