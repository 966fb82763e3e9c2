#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMTrackLocation;

// Options of the field texts.
inline constexpr uint32_t kLMFieldTextSortForm = 0x1;  // sortable fields in their sort form
inline constexpr uint32_t kLMFieldTextRatingUnrated = 0x2;  // with stars: a text for no rating
inline constexpr uint32_t kLMFieldTextRatingStars = 0x10;  // ratings as star characters
// The auxiliary count's selector (not a library field).
inline constexpr uint32_t kLMFieldAuxiliaryCount = 0x232D003D;

// The display text of one field of a location and its track (empty for fields without one).
void LMTrackLocationGetFieldText(LMTrackLocation* location, uint32_t field, uint32_t options, UniChar* ustr);
