#pragma once

#include "platform/base/Object.h"

#include <string_view>

class PFColor;

// Colours of channel pages: "#RRGGBB", or "#RGB" whose digits are the channel values themselves
// (0 to 15, not widened), each divided by 255, opaque. Null for any other text.
pf::Ref<PFColor> colorWithRGBHexString(std::string_view text);
