#pragma once

#include "platform/base/Object.h"
#include "ui/core/theme/GXRGBAColor.h"

#include <string_view>

// The framework's named colours: each is made once and shared for the life of the process.
GXRGBAColor* GXColorWhite();
GXRGBAColor* GXColorBlack();
GXRGBAColor* GXColorRed();
GXRGBAColor* GXColorGreen();
GXRGBAColor* GXColorBlue();
GXRGBAColor* GXColorCyan();
GXRGBAColor* GXColorYellow();
GXRGBAColor* GXColorMagenta();
GXRGBAColor* GXColorClear();
GXRGBAColor* GXColorGray10();
GXRGBAColor* GXColorGray40();
GXRGBAColor* GXColorGray50();
GXRGBAColor* GXColorGray68();
GXRGBAColor* GXColorGray90();
GXRGBAColor* GXColorSecondaryTextGray();
GXRGBAColor* GXColorDividerGray();
GXRGBAColor* GXColorTranslucentOrange();
GXRGBAColor* GXColorTranslucentGray10();
GXRGBAColor* GXColorLightGrayE9();
GXRGBAColor* GXColorMidGray80();
// Black, or on an internal build with "NewUIColorPageBackground" of the shell's domain set, a
// purple that makes screens still using the page background easy to spot. Decided on every call.
GXRGBAColor* GXColorPageBackground();
inline constexpr const char* kGXShellPreferenceDomain = "com.zelto.dorvane";

// New colours, not cached.
pf::Ref<GXRGBAColor> GXCreateColorRGBA(float red, float green, float blue, float alpha);
// Six hexadecimal digits "RRGGBB"; any other length, or a pair that is not hexadecimal, reads
// as 0. Alpha is 1. Never null.
pf::Ref<GXRGBAColor> GXCreateColorFromHexString(std::string_view hex);
// "rgba(R, G, B, A)" with 1-3 digit components and an alpha such as 0.5; null for empty text,
// opaque black for anything malformed.
pf::Ref<GXRGBAColor> GXCreateColorFromRGBAString(std::string_view text);
