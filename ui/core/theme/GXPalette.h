#pragma once

#include <cmath>
#include <utility>

// The box's one palette: dark, for a screen watched from across a room. The theme's colours and
// the pictures drawn at build time (tools/drawpictures) both read it, so a change here changes
// every screen at once. Header-only and free of the platform, as the picture drawer links
// nothing of the box.
struct GXPaletteColor {
    float red, green, blue;
};

namespace gxpalette {

// Behind every screen; the upper stop of the backgrounds' gradients.
inline constexpr GXPaletteColor kBackground{0.047f, 0.063f, 0.094f};
// Below the backgrounds' gradients and behind pop-ups, shelves and list backings.
inline constexpr GXPaletteColor kPanel{0.106f, 0.133f, 0.180f};
// Text and the icons' glyphs.
inline constexpr GXPaletteColor kText{1.0f, 1.0f, 1.0f};
// The second line of a row, directions, footnotes (the value of GXColorSecondaryTextGray).
inline constexpr GXPaletteColor kSecondaryText{0.68f, 0.68f, 0.68f};
// The focused row, button and key: text in kText stands on it.
inline constexpr GXPaletteColor kHighlight{0.161f, 0.400f, 0.780f};
// The rim and halo of the focus cursor.
inline constexpr GXPaletteColor kFocusGlow{0.478f, 0.722f, 1.0f};

// One text colour on the background it stands on.
struct TextOnBackground {
    const char* text;
    GXPaletteColor foreground;
    const char* background;
    GXPaletteColor backdrop;
};

// Every text colour of the palette on every background it is drawn on: the screens' and
// pop-ups' backgrounds for both, the highlight for the focused text only (a focused row's
// second line turns kText too).
inline constexpr TextOnBackground kTextOnBackgrounds[] = {
    {"text", kText, "background", kBackground},
    {"text", kText, "panel", kPanel},
    {"text", kText, "highlight", kHighlight},
    {"secondary text", kSecondaryText, "background", kBackground},
    {"secondary text", kSecondaryText, "panel", kPanel},
};

// WCAG 2.1's relative luminance of an sRGB colour.
inline double relativeLuminance(GXPaletteColor color) {
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

// WCAG 2.1's contrast ratio (1 to 21) of two colours, whichever is lighter.
inline double contrastRatio(GXPaletteColor a, GXPaletteColor b) {
    double la = relativeLuminance(a), lb = relativeLuminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// The least contrast text keeps on its background (WCAG 2.1, level AA, normal text).
inline constexpr double kMinimumTextContrast = 4.5;

}  // namespace gxpalette
