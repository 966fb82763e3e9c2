/*
 * Builds text-attribute dictionaries from small integer codes for style, alignment and line break.
 * The style code picks a font name, the other two codes are translated to the stored numbering,
 * and the builders that take a style end in the one that takes a font name. Unknown codes fall
 * back to a default instead of failing.
 */
#include "ui/core/theme/GXTextAttributes.h"

#include "ui/core/theme/GXColors.h"

namespace {

pf::Value zeroSize() { return pf::Value::dictionary({{"width", 0.0}, {"height", 0.0}}); }

}  // namespace

std::string GXFontNameForStyle(int style) {
    switch (style) {
    case 1: return "HelveticaNeue-Light";
    case 2: return "HelveticaNeue-Medium";
    case 3: return "HelveticaNeue-Italic";
    case 4: return "HelveticaNeue-LightItalic";
    case 5: return "HelveticaNeue-MediumItalic";
    case 6: return "HelveticaNeue-Bold";
    default: return "HelveticaNeue";
    }
}

int64_t GXTextAlignmentToPFText(int alignment) {
    switch (alignment) {
    case 1: return kGXStoredTextAlignmentRight;
    case 2: return kGXStoredTextAlignmentCenter;
    case 3: return kGXStoredTextAlignmentJustified;
    default: return kGXStoredTextAlignmentLeft;
    }
}

// The caller's codes and the stored numbers differ: 1 becomes 0 and 3 becomes 4. A converted value
// must not be passed through again, since 4 would then turn into 5, middle truncation.
int64_t GXLineBreakModeToPFText(int lineBreakMode) {
    switch (lineBreakMode) {
    case 1: return kGXStoredLineBreakWordWrap;
    case 2: return kGXStoredLineBreakTruncateHead;
    case 3: return kGXStoredLineBreakTruncateTail;
    case 4: return kGXStoredLineBreakTruncateMiddle;
    default: return kGXStoredLineBreakClip;
    }
}

pf::Value GXTextAttributesWithFontName(const std::string& fontName, float pointSize,
                                       const PFColor* color, int alignment, int lineBreakMode) {
    // The null check comes before the dictionary is built, so the colour entry is filled from
    // GXColorWhite when the caller has none. The cast below drops const because the Ref is of a
    // non-const PFColor.
    const PFColor* foreground = color ? color : GXColorWhite();
    return pf::Value::dictionary({
        {GXFontPointSizeKey, pointSize},
        {GXFontNameKey, fontName},
        {PFForegroundColorKey, pf::Ref<PFColor>(const_cast<PFColor*>(foreground))},
        {GXTextAlignmentKey, GXTextAlignmentToPFText(alignment)},
        {GXLineBreakModeKey, GXLineBreakModeToPFText(lineBreakMode)},
        {GXShadowBlurAmountKey, 0},
        {GXShadowOffsetKey, zeroSize()},
    });
}

pf::Value GXTextAttributesForFontStyle(float pointSize, int style, const PFColor* color,
                                       int alignment, int lineBreakMode) {
    return GXTextAttributesWithFontName(GXFontNameForStyle(style), pointSize, color, alignment,
                                        lineBreakMode);
}

pf::Value GXShadowlessTextAttributesForFontStyle(float pointSize, int style,
                                                 const PFColor* color, int alignment,
                                                 int lineBreakMode) {
    pf::Value attributes =
        GXTextAttributesForFontStyle(pointSize, style, color, alignment, lineBreakMode);
    // The two shadow entries are written after the builder returns, so the result has no shadow
    // whatever the builder puts under these keys.
    attributes.setObjectForKey(0, GXShadowBlurAmountKey);
    attributes.setObjectForKey(zeroSize(), GXShadowOffsetKey);
    return attributes;
}
