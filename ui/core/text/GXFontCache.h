#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Value.h"
#include "ui/core/foundation/GXSingleton.h"

#include <string>

namespace pf {
class AttributedString;
class Font;
}  // namespace pf

// Turns the face and design point size of text attributes into real fonts sized for the
// display: a design size is carried to the screen by matching the font's bounding-box height,
// scaled by display height / 720. Fonts are kept per face and size until the display changes.
// Main thread.
class GXFontCache final : public GXSingleton<GXFontCache> {
public:
    static constexpr const char* kFallbackFontName = "HelveticaNeue";

    explicit GXFontCache(SingletonKey);

    pf::Size displaySize() const { return _displaySize; }
    // A new size drops every cached font; an equal size changes nothing.
    void setDisplaySize(pf::Size size);

    // A copy with "PFFont" set on every run whose attributes yield a font.
    pf::Ref<pf::AttributedString> addRealFontsToAttributedString(const pf::AttributedString& string);
    // The first font, stepping by 2 points, whose bounding box reaches the target height; it
    // never goes below 1 point.
    pf::Ref<pf::Font> createFontForRowHeightFontName(float targetHeight, const std::string& face);
    // Null when the attributes name no face or size, or no usable font exists.
    pf::Ref<pf::Font> _createFontForAttributes(const pf::Value& attributes);

    size_t cachedFontCount() const { return _cache.count(); }

private:
    ~GXFontCache() override;

    pf::Size _displaySize;
    pf::Value _cache;
};
