#include "ui/core/theme/GXInitialsArtwork.h"

#include "platform/base/Strings.h"
#include "platform/base/Value.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXPalette.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

namespace {

// The length of the UTF-8 sequence a lead byte starts (1 for a stray continuation byte).
size_t sequenceLength(unsigned char lead) {
    // The lead byte's range gives the length: C0-DF two, E0-EF three, F0-F7 four. F8 and above
    // counts as one byte, so a scan moves on past bad input.
    if (lead >= 0xf0 && lead < 0xf8) return 4;
    if (lead >= 0xe0) return lead < 0xf0 ? 3 : 1;
    if (lead >= 0xc0) return 2;
    return 1;
}

// Hyphen, underscore and slash count as punctuation below as well, so initialsForTitle has to test
// for a word break first.
bool isWordBreak(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '-' || c == '_' || c == '/'; }
// Bytes from 0x80 up are not punctuation, which lets accented and non-Latin characters serve as
// initials.
bool isPunctuation(unsigned char c) { return c < 0x80 && !std::isalnum(c); }

// A colour of the hue (0..1) at that saturation and lightness.
PFColor* hsl(double hue, double saturation, double lightness, pf::Ref<PFColor>& keep) {
    // Each channel samples the same curve at its own shift around a hue circle of 12 steps. For
    // hue 0, saturation 0.45 and lightness 0.30, a is 0.135: red gets 0.435, green and blue 0.165.
    auto channel = [&](double shift) {
        double k = std::fmod(shift + hue * 12, 12);
        double a = saturation * std::min(lightness, 1 - lightness);
        return float(lightness - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0})));
    };
    // The raw pointer returned is valid as long as keep holds the colour.
    keep = GXCreateColorRGBA(channel(0), channel(8), channel(4), 1);
    return keep.get();
}

}  // namespace

namespace GXInitialsArtwork {

// Walks whole UTF-8 characters and takes the first usable one of a word. Punctuation at a word's
// start is passed over without ending the search, and inside a word it starts no new one: "(new)
// day" gives "ND", "don't stop" gives "DS".
std::string initialsForTitle(std::string_view title) {
    std::string initials;
    int count = 0;
    bool atWordStart = true;
    for (size_t i = 0; i < title.size() && count < 2;) {
        const auto c = static_cast<unsigned char>(title[i]);
        // Limited to what is left, in case the title ends in the middle of a character.
        const size_t length = std::min(sequenceLength(c), title.size() - i);
        if (isWordBreak(c)) {
            atWordStart = true;
        } else if (atWordStart && !isPunctuation(c)) {
            initials += title.substr(i, length);
            ++count;
            atWordStart = false;
        } else if (!isPunctuation(c)) {
            atWordStart = false;
        }
        i += length;
    }
    return pf::uppercase(initials);
}

pf::Ref<KRXImage> imageForTitle(std::string_view title, int pixelWidth, int pixelHeight) {
    if (title.empty() || pixelWidth < 1 || pixelHeight < 1 || pixelWidth > pf::Image::kMaximumSide ||
        pixelHeight > pf::Image::kMaximumSide)
        return nullptr;
    // FNV-1a of the title picks the hue: stable from run to run, unlike std::hash.
    uint32_t hash = 2166136261u;
    // The unsigned product wraps modulo 2^32, as the hash requires; the cast keeps bytes above
    // 0x7F from being sign-extended.
    for (char c : title) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    const double hue = double(hash % 360) / 360.0;
    auto bitmap = pf::GraphicsContext::bitmapContext(pixelWidth, pixelHeight, true);
    // Dark enough at both ends that the palette's text keeps its contrast on it.
    pf::Ref<PFColor> top, bottom;
    pf::Value colours = pf::Value::array();
    colours.append(pf::Value(pf::Ref<pf::Object>(pf::Ref<PFColor>(hsl(hue, 0.45, 0.30, top)))));
    // The second hue lies 0.08 further round the circle, and fmod brings it back below 1: 0.95
    // becomes 0.03.
    colours.append(pf::Value(pf::Ref<pf::Object>(pf::Ref<PFColor>(hsl(std::fmod(hue + 0.08, 1.0), 0.5, 0.16, bottom)))));
    bitmap->drawLinearGradient(colours, pf::Value(), {0, double(pixelHeight)}, {double(pixelWidth), 0});
    const std::string initials = initialsForTitle(title);
    if (!initials.empty()) {
        const double side = std::min(pixelWidth, pixelHeight);
        auto text = GXCreateColorRGBA(gxpalette::kText.red, gxpalette::kText.green, gxpalette::kText.blue, 1);
        // The font cache may scale a size for the screen: measured, and narrowed to the box.
        float points = float(side * 0.38);
        auto string = pf::AttributedString::withString(
            initials, GXTextAttributesWithFontName("HelveticaNeue-Medium", points, text.get(), 2, 3));
        const pf::Size box{double(pixelWidth), double(pixelHeight)};
        // Measured in a box four times as large, so that wrapping or truncation at the real size
        // does not hide how wide the initials are.
        pf::Size size = typographicBoundsWithConstraint(*string, {box.width * 4, box.height * 4});
        // The text may take 80% of the width and half of the shorter side. In a 200 by 300 picture
        // the start is 76 points; if that measures 200 by 90, fit is min(0.8, 1.11) and the size
        // becomes 60.8. The floor of 1 avoids a division by zero.
        const double fit = std::min(box.width * 0.8 / std::max(1.0, size.width), side * 0.5 / std::max(1.0, size.height));
        if (fit < 1) {
            points = std::max(1.0f, float(points * fit));
            string = pf::AttributedString::withString(
                initials, GXTextAttributesWithFontName("HelveticaNeue-Medium", points, text.get(), 2, 3));
            // Centring below needs the size of the new string, not of the one it replaced.
            size = typographicBoundsWithConstraint(*string, box);
        }
        // Rounding down puts the text's corner on a whole pixel.
        drawInRectContext(*string,
                          {std::floor((pixelWidth - size.width) / 2), std::floor((pixelHeight - size.height) / 2),
                           size.width, size.height},
                          *bitmap);
    }
    auto image = KRXImage::imageWithCGImageRefPreserveAlpha(bitmap->makeImage(), false);
    // The label carries the full title, since the picture shows two initials at most.
    if (image) image->setAccessibilityLabel(std::string(title));
    return image;
}

}  // namespace GXInitialsArtwork
