#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <string>
#include <string_view>

// Strings as the media core's library sees them.

// A string made from a media core string of at most 255 UTF-16 units (null for null).
pf::Value stringWithUStr255(const UniChar* ustr);
// The text's first 255 UTF-16 units: what the media core keeps of a string.
std::u16string lumoraUnits(std::string_view text);
// -1, 0 or 1 by the library's collation, both strings cut to 255 units. Uses the shared media
// core context when it exists (never makes one, so that it may run on any thread).
int lumoraCompare(std::string_view a, std::string_view b);
