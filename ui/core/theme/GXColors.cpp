/*
 * Makes colours in two ways: named ones, built on first use and handed out as raw pointers, and
 * fresh ones, which the caller owns through a reference. Both kinds end in GXCreateColorRGBA,
 * which takes components as fractions of 1. The two text parsers check their input and scale byte
 * values by 255 before calling it. Malformed input gives a usable colour instead of an error, so
 * callers cannot tell a bad value from a real black.
 */
#include "ui/core/theme/GXColors.h"

#include "platform/prefs/PreferenceStore.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"
#include "ui/core/theme/GXPalette.h"

#include <charconv>
#include <cctype>
#include <string>
#include <vector>

namespace {

// Named colours are leaked on purpose: callers keep raw pointers for the life of the process.
PFColor* leak(pf::Ref<PFColor> color) { return color.leakRef(); }

// Both characters must be consumed: "ff" gives 255, while "1g" stops after the 1 and gives 0
// instead of 1.
unsigned hexPair(std::string_view pair) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(pair.data(), pair.data() + pair.size(), value, 16);
    if (ec != std::errc() || end != pair.data() + pair.size()) return 0;
    return value;
}

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && isTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

// Whether the text begins "rgba(" (any case), three components of one to three digits each
// followed by a comma, then an alpha of 0 or 1, a point and digits, and ")", blanks allowed
// around each. One forward pass: the text comes from channel pages, and a matcher that recursed
// once a character would overflow the stack on a long run of digits or blanks.
bool beginsWithRGBA(std::string_view text) {
    // One cursor shared by the helpers below. skipBlanks and digits move it past what they match,
    // and take moves it only when the character is the expected one.
    size_t at = 0;
    auto skipBlanks = [&] {
        while (at < text.size() && isTrimmed(text[at])) ++at;
    };
    auto digits = [&] {
        const size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at - start;
    };
    auto take = [&](char c) {
        if (at >= text.size() || text[at] != c) return false;
        ++at;
        return true;
    };
    constexpr std::string_view opening = "rgba(";
    if (text.size() < opening.size()) return false;
    for (size_t i = 0; i < opening.size(); ++i)
        if (char(std::tolower(static_cast<unsigned char>(text[i]))) != opening[i]) return false;
    at = opening.size();
    for (int component = 0; component < 3; ++component) {
        skipBlanks();
        const size_t count = digits();
        if (count < 1 || count > 3) return false;
        skipBlanks();
        if (!take(',')) return false;
    }
    skipBlanks();
    // The point and a digit after it are required, so "0.5" and "1.0" pass while "1" and ".5" do
    // not.
    if (!take('0') && !take('1')) return false;
    if (!take('.') || digits() == 0) return false;
    skipBlanks();
    // Text after the bracket is not examined here; the caller's number parsing deals with it.
    return take(')');
}

// Trims first because from_chars does not skip leading blanks, then requires the number to fill
// the rest: "0.5" is read, "0.5)" is refused.
bool parseFloat(std::string_view text, float* out) {
    text = trim(text);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// The function-local static is built on the first call, and C++ guarantees that happens once even
// if threads race. The leaked reference keeps the pointer valid, so callers must not release it.
#define GX_NAMED_COLOR(name, r, g, b, a)                                  \
    PFColor* name() {                                                 \
        static PFColor* color = leak(GXCreateColorRGBA(r, g, b, a));  \
        return color;                                                     \
    }

GX_NAMED_COLOR(GXColorWhite, 1, 1, 1, 1)
GX_NAMED_COLOR(GXColorBlack, 0, 0, 0, 1)
GX_NAMED_COLOR(GXColorRed, 1, 0, 0, 1)
GX_NAMED_COLOR(GXColorGreen, 0, 1, 0, 1)
GX_NAMED_COLOR(GXColorBlue, 0, 0, 1, 1)
GX_NAMED_COLOR(GXColorCyan, 0, 1, 1, 1)
GX_NAMED_COLOR(GXColorYellow, 1, 1, 0, 1)
GX_NAMED_COLOR(GXColorMagenta, 1, 0, 1, 1)
GX_NAMED_COLOR(GXColorClear, 0, 0, 0, 0)
GX_NAMED_COLOR(GXColorGray10, 0.1f, 0.1f, 0.1f, 1)
GX_NAMED_COLOR(GXColorGray40, 0.4f, 0.4f, 0.4f, 1)
GX_NAMED_COLOR(GXColorGray50, 0.5f, 0.5f, 0.5f, 1)
GX_NAMED_COLOR(GXColorGray68, 0.68f, 0.68f, 0.68f, 1)
GX_NAMED_COLOR(GXColorGray90, 0.9f, 0.9f, 0.9f, 1)
GX_NAMED_COLOR(GXColorSecondaryTextGray, gxpalette::kSecondaryText.red, gxpalette::kSecondaryText.green,
               gxpalette::kSecondaryText.blue, 1)
GX_NAMED_COLOR(GXColorDividerGray, 0.4f, 0.4f, 0.4f, 1)
GX_NAMED_COLOR(GXColorTranslucentOrange, 0.9f, 0.6f, 0.3f, 0.5f)
GX_NAMED_COLOR(GXColorTranslucentGray10, 0.1f, 0.1f, 0.1f, 0.5f)

#undef GX_NAMED_COLOR

PFColor* GXColorLightGrayE9() {
    static PFColor* color = leak(GXCreateColorFromHexString("E9E9E9"));
    return color;
}

// 80 in hexadecimal is 128, so each channel is 128/255, about 0.502, and not quite the 0.5 of
// GXColorGray50.
PFColor* GXColorMidGray80() {
    static PFColor* color = leak(GXCreateColorFromHexString("808080"));
    return color;
}

PFColor* GXColorPageBackground() {
    // The preference is read only when the facade exists and reports an internal build. The two
    // colours are separate objects, so a caller that keeps the pointer keeps its colour when the
    // preference changes.
    auto* facade = KRXSettingsFacadeInterface::shared();
    if (facade && facade->runningAnInternalBuild() &&
        pf::PreferenceStore::sharedInstance()
            ->copyAppValue("NewUIColorPageBackground", kGXShellPreferenceDomain)
            .boolValue()) {
        static PFColor* highlight = leak(GXCreateColorFromHexString("663399"));
        return highlight;
    }
    return GXColorPaletteBackground();
}

PFColor* GXColorPaletteBackground() {
    static PFColor* color = leak(GXCreateColorRGBA(gxpalette::kBackground.red, gxpalette::kBackground.green,
                                                   gxpalette::kBackground.blue, 1));
    return color;
}

pf::Ref<PFColor> GXCreateColorRGBA(float red, float green, float blue, float alpha) {
    return pf::make<PFColor>(red, green, blue, alpha);
}

pf::Ref<PFColor> GXCreateColorFromHexString(std::string_view hex) {
    float red = 0, green = 0, blue = 0;
    // Any other length skips the parsing and leaves all three channels at 0, which makes opaque
    // black.
    if (hex.size() == 6) {
        red = float(hexPair(hex.substr(0, 2))) / 255.0f;
        green = float(hexPair(hex.substr(2, 2))) / 255.0f;
        blue = float(hexPair(hex.substr(4, 2))) / 255.0f;
    }
    return GXCreateColorRGBA(red, green, blue, 1);
}

pf::Ref<PFColor> GXCreateColorFromRGBAString(std::string_view text) {
    if (text.empty()) return nullptr;
    // The copy owns the characters that inner and parts point into, so it has to outlive both.
    // Text of blanks only is not empty at the check above and ends up black, not null.
    std::string trimmed(trim(text));
    if (!beginsWithRGBA(trimmed)) return GXCreateColorRGBA(0, 0, 0, 1);

    std::string_view inner = trimmed;
    // Strips by character, not as a fixed prefix, and stops at the first digit or blank. Blanks
    // left inside are trimmed by parseFloat.
    auto isWrapper = [](char c) { return std::string_view("rgbaRGBA()").find(c) != std::string_view::npos; };
    while (!inner.empty() && isWrapper(inner.front())) inner.remove_prefix(1);
    while (!inner.empty() && isWrapper(inner.back())) inner.remove_suffix(1);

    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t comma; (comma = inner.find(',', start)) != std::string_view::npos; start = comma + 1)
        parts.push_back(inner.substr(start, comma - start));
    parts.push_back(inner.substr(start));

    float components[4];
    // The check above guarantees three commas at least, but text after the bracket can add more:
    // "rgba(1,2,3,0.5),4" splits into five parts and becomes black.
    if (parts.size() != 4) return GXCreateColorRGBA(0, 0, 0, 1);
    for (size_t i = 0; i < 4; ++i) {
        if (!parseFloat(parts[i], &components[i])) return GXCreateColorRGBA(0, 0, 0, 1);
    }
    // The colour channels are scaled from 0-255 and the alpha is a fraction already: "rgba(255,
    // 128, 0, 0.5)" becomes 1, 0.502, 0 and 0.5.
    return GXCreateColorRGBA(components[0] / 255.0f, components[1] / 255.0f,
                             components[2] / 255.0f, components[3]);
}
