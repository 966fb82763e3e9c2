#pragma once

#include "platform/base/Value.h"

#include <cstdint>
#include <string>

class PFColor;

// Keys of a text-attribute dictionary (a pf::Value dictionary shared by its users).
inline constexpr const char* GXFontNameKey = "GXFontName";
inline constexpr const char* GXFontPointSizeKey = "GXFontPointSize";
inline constexpr const char* PFForegroundColorKey = "PFForegroundColor";
inline constexpr const char* GXTextAlignmentKey = "GXTextAlignmentKey";
inline constexpr const char* GXLineBreakModeKey = "GXLineBreakModeKey";
// A size, stored as {"width": w, "height": h}.
inline constexpr const char* GXShadowOffsetKey = "GXShadowOffset";
inline constexpr const char* GXShadowColorKey = "GXShadowColor";
inline constexpr const char* GXShadowBlurAmountKey = "GXShadowBlurAmountKey";

// Stored alignments.
inline constexpr int64_t kGXStoredTextAlignmentLeft = 0;
inline constexpr int64_t kGXStoredTextAlignmentRight = 1;
inline constexpr int64_t kGXStoredTextAlignmentCenter = 2;
inline constexpr int64_t kGXStoredTextAlignmentJustified = 3;

// Stored line-break modes (the text library's numbering).
inline constexpr int64_t kGXStoredLineBreakWordWrap = 0;
inline constexpr int64_t kGXStoredLineBreakCharacterWrap = 1;
inline constexpr int64_t kGXStoredLineBreakClip = 2;
inline constexpr int64_t kGXStoredLineBreakTruncateHead = 3;
inline constexpr int64_t kGXStoredLineBreakTruncateTail = 4;
inline constexpr int64_t kGXStoredLineBreakTruncateMiddle = 5;

// Face of a font-style number: 1 Light, 2 Medium, 3 Italic, 4 LightItalic, 5 MediumItalic,
// 6 Bold, anything else the regular face.
std::string GXFontNameForStyle(int style);

// Alignment codes 1, 2 and 3 are kept; anything else is left.
int64_t GXTextAlignmentToPFText(int alignment);
// Line-break codes: 1 word wrap, 2 head, 3 tail, 4 middle truncation; anything else clips.
int64_t GXLineBreakModeToPFText(int lineBreakMode);

// A dictionary with face, size, colour (white when null), converted alignment and line-break
// mode, and no shadow (blur 0, zero offset).
pf::Value GXTextAttributesWithFontName(const std::string& fontName, float pointSize,
                                       const PFColor* color, int alignment, int lineBreakMode);
pf::Value GXTextAttributesForFontStyle(float pointSize, int style, const PFColor* color,
                                       int alignment, int lineBreakMode);
pf::Value GXShadowlessTextAttributesForFontStyle(float pointSize, int style,
                                                 const PFColor* color, int alignment,
                                                 int lineBreakMode);
