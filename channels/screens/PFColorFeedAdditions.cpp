/*
 * Turns "#RRGGBB" or "#RGB" into an opaque colour, taking one or two hex digits for each channel
 * and scaling the value to 0 to 1. Any other length or character gives null.
 */
#include "channels/screens/PFColorFeedAdditions.h"

#include "platform/graphics/PFColor.h"

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

pf::Ref<PFColor> colorWithRGBHexString(std::string_view text) {
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 4)) return nullptr;
    const size_t width = text.size() == 7 ? 2 : 1;
    double channels[3];
    for (size_t i = 0; i < 3; ++i) {
        int value = 0;
        for (size_t d = 0; d < width; ++d) {
            // In "#336699" the second channel reads positions 3 and 4: 6 * 16 + 6 = 102, and 102 /
            // 255 = 0.4.
            const int digit = hexDigit(text[1 + i * width + d]);
            if (digit < 0) return nullptr;
            value = value * 16 + digit;
        }
        // One digit stands for both of a two-digit part: "#f80" is "#ff8800".
        if (width == 1) value *= 17;
        channels[i] = value / 255.0;
    }
    return PFColor::colorWithRGBA(channels[0], channels[1], channels[2], 1.0);
}
