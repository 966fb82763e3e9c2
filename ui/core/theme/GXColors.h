#pragma once

#include "platform/base/Object.h"
#include "platform/graphics/PFColor.h"

#include <string_view>

// The framework's named colours: each is made once and shared for the life of the process.
PFColor* GXColorWhite();
PFColor* GXColorBlack();
PFColor* GXColorRed();
PFColor* GXColorGreen();
PFColor* GXColorBlue();
PFColor* GXColorCyan();
PFColor* GXColorYellow();
PFColor* GXColorMagenta();
PFColor* GXColorClear();
PFColor* GXColorGray10();
PFColor* GXColorGray40();
PFColor* GXColorGray50();
PFColor* GXColorGray68();
PFColor* GXColorGray90();
PFColor* GXColorSecondaryTextGray();
PFColor* GXColorDividerGray();
PFColor* GXColorTranslucentOrange();
PFColor* GXColorTranslucentGray10();
PFColor* GXColorLightGrayE9();
PFColor* GXColorMidGray80();
// The palette's background (ui/core/theme/GXPalette.h), or on an internal build with
// "NewUIColorPageBackground" of the shell's domain set, a purple that makes screens still using
// the page background easy to spot. Decided on every call.
PFColor* GXColorPageBackground();
// The palette's background, whatever the build.
PFColor* GXColorPaletteBackground();
inline constexpr const char* kGXShellPreferenceDomain = "com.zelto.dorvane";

// New colours, not cached.
pf::Ref<PFColor> GXCreateColorRGBA(float red, float green, float blue, float alpha);
// Six hexadecimal digits "RRGGBB"; any other length, or a pair that is not hexadecimal, reads
// as 0. Alpha is 1. Never null.
pf::Ref<PFColor> GXCreateColorFromHexString(std::string_view hex);
// "rgba(R, G, B, A)" with 1-3 digit components and an alpha such as 0.5; null for empty text,
// opaque black for anything malformed.
pf::Ref<PFColor> GXCreateColorFromRGBAString(std::string_view text);
