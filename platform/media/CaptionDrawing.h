#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/graphics/PFColor.h"

#include <cstdint>
#include <string>

namespace pf {

class GraphicsContext;

// Subtitles drawn the way the active caption-style profile asks: its font, size, text colour
// and opacity, the window box behind the caption block, the highlight box behind the characters
// and the text edge. The Settings preview and the pictures of a playing video draw through here
// alike. Draws on any thread.

// Text of relative size 1 is this many drawing units high.
inline constexpr double kCaptionBaseFontSize = 36;

// A profile's values, with the defaults of the unset ones filled in.
struct CaptionAppearance {
    std::string fontName;
    double relativeSize = 1;
    Ref<PFColor> textColor, windowColor, highlightColor;
    double textOpacity = 1, windowOpacity = 0.5, highlightOpacity = 0;
    int64_t edgeStyle = 5;
};
CaptionAppearance captionAppearanceOfProfile(const std::string& profile);

// Draws `text` as one caption line at the bottom of `rect`, centred at `textPosition` percent of
// the rectangle's width (clamped so that the line stays inside), in the active profile's style.
void drawCaption(const std::string& text, GraphicsContext& context, Rect rect, double textPosition);
// The same in a style already read, for a picture of several lines that reads the profile once.
void drawCaption(const std::string& text, const CaptionAppearance& look, GraphicsContext& context, Rect rect,
                 double textPosition);

// A cue's characters without its markup (tags dropped, character references read; a tag left
// open drops the rest); `markup` false gives the text as it is.
std::string plainCaptionText(const std::string& text, bool markup);

}  // namespace pf
