/*
 * Turns a caption-style profile into concrete drawing values and paints one caption line with
 * them, and separately strips markup from cue text. The shorter drawCaption reads the active
 * profile and hands over to the longer one, which measures and cuts the line, places it, then
 * paints back to front: window box, highlight box, edge copies, text. The helpers keep no state
 * between calls; what a drawing changes in the context is bracketed by a save and a restore.
 */
#include "platform/media/CaptionDrawing.h"

#include "platform/base/HTMLEntities.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/TextLine.h"
#include "platform/services/KRXMediaAccessibility.h"

#include <algorithm>

namespace pf {

namespace MA = KRXMediaAccessibility;

namespace {

// Used both when a profile names no font and when the font it names cannot be had.
constexpr const char* kDefaultFontName = "HelveticaNeue";
// Room between the characters and the edge of their boxes, as fractions of the font size.
constexpr double kHighlightPadding = 0.1;
constexpr double kWindowPadding = 0.3;

enum EdgeStyle : int64_t { kEdgeNone = 1, kEdgeRaised = 2, kEdgeDepressed = 3, kEdgeUniform = 4, kEdgeDropShadow = 5 };

pf::Ref<PFColor> withAlpha(const PFColor& color, double opacity) {
    return PFColor::colorWithRGBA(color.red(), color.green(), color.blue(), color.alpha() * std::clamp(opacity, 0.0, 1.0));
}

// Falls back from the named font to the default and then to the generic sans-serif face. The
// result may still be null, which lineIn allows for by leaving the font attribute out.
pf::Ref<pf::Font> captionFont(const std::string& name, double size) {
    if (auto font = pf::Font::fontWithName(name, size)) return font;
    if (auto font = pf::Font::fontWithName(kDefaultFontName, size)) return font;
    return pf::Font::fontWithName(pf::Font::regularFaceForGenericFamily("sans-serif").postScriptName, size);
}

pf::Ref<pf::TextLine> lineIn(const std::string& text, const pf::Ref<pf::Font>& font, const PFColor& color) {
    // Opacity 1 leaves the alpha as it is; the call serves to get an owned colour object for the
    // dictionary from a plain reference.
    pf::Value attributes = pf::Value::dictionary({{pf::kTextForegroundColorAttribute, pf::Value(pf::Ref<pf::Object>(withAlpha(color, 1)))}});
    if (font) attributes.setObjectForKey(pf::Value(pf::Ref<pf::Object>(font)), pf::kTextFontAttribute);
    return pf::TextLine::lineWithAttributedString(pf::AttributedString::withString(text, attributes));
}

}  // namespace

CaptionAppearance captionAppearanceOfProfile(const std::string& profile) {
    CaptionAppearance appearance;
    appearance.fontName = MA::captionProfileFontForStyle(profile, MA::CaptionFontStyle::Default).value_or(kDefaultFontName);
    appearance.relativeSize = MA::captionProfileRelativeCharacterSize(profile).value_or(1.0);
    // Written as a negation so that NaN is replaced too, along with zero and negative sizes.
    if (!(appearance.relativeSize > 0)) appearance.relativeSize = 1.0;
    appearance.textColor = MA::captionProfileForegroundColor(profile);
    if (!appearance.textColor) appearance.textColor = PFColor::colorWithRGBA(1, 1, 1, 1);
    appearance.windowColor = MA::captionProfileWindowColor(profile);
    if (!appearance.windowColor) appearance.windowColor = PFColor::colorWithRGBA(0, 0, 0, 1);
    appearance.highlightColor = MA::captionProfileBackgroundColor(profile);
    if (!appearance.highlightColor) appearance.highlightColor = PFColor::colorWithRGBA(0, 0, 0, 1);
    appearance.textOpacity = MA::captionProfileForegroundOpacity(profile).value_or(1.0);
    appearance.windowOpacity = MA::captionProfileWindowOpacity(profile).value_or(0.5);
    appearance.highlightOpacity = MA::captionProfileBackgroundOpacity(profile).value_or(0.0);
    appearance.edgeStyle = MA::captionProfileTextEdgeStyle(profile).value_or(kEdgeDropShadow);
    return appearance;
}

void drawCaption(const std::string& text, GraphicsContext& context, Rect rect, double textPosition) {
    // Checked here as well so that nothing is read from the profile when there is nothing to draw.
    if (text.empty() || rect.size.width <= 0 || rect.size.height <= 0) return;
    drawCaption(text, captionAppearanceOfProfile(MA::activeCaptionProfile()), context, rect, textPosition);
}

// All measures follow the font size: at relative size 1 it is 36, the window padding 10.8 and the
// highlight padding 3.6, so a rectangle 1280 wide leaves 1258.4 for the characters.
void drawCaption(const std::string& text, const CaptionAppearance& look, GraphicsContext& context, Rect rect,
                 double textPosition) {
    if (text.empty() || rect.size.width <= 0 || rect.size.height <= 0) return;
    const double fontSize = kCaptionBaseFontSize * look.relativeSize;
    auto font = captionFont(look.fontName, fontSize);
    auto line = lineIn(text, font, *withAlpha(*look.textColor, look.textOpacity));
    const double windowPadding = fontSize * kWindowPadding, highlightPadding = fontSize * kHighlightPadding;
    const double maxWidth = std::max(0.0, rect.size.width - 2 * windowPadding);
    // A null result keeps the whole line.
    if (auto cut = line->truncatedLine(maxWidth, pf::TruncationType::End, nullptr)) line = cut;
    const double width = line->typographicWidth(), ascent = line->ascent(), descent = line->descent();

    // The y axis runs down the context; the line sits on the rectangle's bottom inside its window.
    const double centre = rect.origin.x + rect.size.width * std::clamp(textPosition, 0.0, 100.0) / 100;
    const double x = std::clamp(centre - width / 2, rect.origin.x + windowPadding,
                                std::max(rect.origin.x + windowPadding, rect.origin.x + rect.size.width - windowPadding - width));
    // Leaves room for the descent and the padding, so the window box ends exactly on the
    // rectangle's bottom edge.
    const double baseline = rect.origin.y + rect.size.height - windowPadding - descent;
    const pf::Rect glyphs{x, baseline - ascent, width, ascent + descent};

    context.saveGState();
    context.clipToRect(rect);
    if (look.windowOpacity > 0) {
        context.setFillColor(withAlpha(*look.windowColor, look.windowOpacity).get());
        context.fillRect({glyphs.origin.x - windowPadding, glyphs.origin.y - windowPadding,
                          glyphs.size.width + 2 * windowPadding, glyphs.size.height + 2 * windowPadding});
    }
    if (look.highlightOpacity > 0) {
        context.setFillColor(withAlpha(*look.highlightColor, look.highlightOpacity).get());
        context.fillRect({glyphs.origin.x - highlightPadding, glyphs.origin.y, glyphs.size.width + 2 * highlightPadding,
                          glyphs.size.height});
    }

    // One eighteenth of the font size, so 2 units at size 36, and at least 1 for small text.
    const double edge = std::max(1.0, fontSize / 18);
    // The colour is part of the line's attributes, so each copy needs a line of its own. It is cut
    // to the same width as the main line so that their characters match.
    auto copy = [&](const PFColor& color, double dx, double dy) {
        auto shifted = lineIn(text, font, *withAlpha(color, look.textOpacity));
        if (auto cut = shifted->truncatedLine(maxWidth, pf::TruncationType::End, nullptr)) shifted = cut;
        shifted->drawAtPoint(context, {x + dx, baseline + dy});
    };
    auto black = PFColor::colorWithRGBA(0, 0, 0, 1), white = PFColor::colorWithRGBA(1, 1, 1, 1);
    switch (look.edgeStyle) {
    case kEdgeRaised:
        copy(*black, edge, edge);
        break;
    case kEdgeDepressed:
        copy(*white, -edge, -edge);
        copy(*black, edge, edge);
        break;
    case kEdgeUniform:
        // Eight copies surround the text; the centre is skipped because the text itself goes
        // there.
        for (double dx : {-edge, 0.0, edge})
            for (double dy : {-edge, 0.0, edge})
                if (dx != 0 || dy != 0) copy(*black, dx, dy);
        break;
    case kEdgeDropShadow:
        // Stays set for the text drawn below; restoreGState then takes it away.
        context.setShadow({edge, edge}, edge * 2, withAlpha(*black, look.textOpacity).get());
        break;
    default:
        break;
    }
    context.withShadow([&] { line->drawAtPoint(context, {x, baseline}); });
    context.restoreGState();
}

// Tags go before character references are decoded, so an escaped bracket is not taken for a tag:
// "<i>a &lt; b</i>" becomes "a &lt; b" and then "a < b".
std::string plainCaptionText(const std::string& text, bool markup) {
    if (!markup) return text;
    std::string characters;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<') {
            characters += text[i];
            continue;
        }
        size_t close = text.find('>', i);
        if (close == std::string::npos) break;
        // The loop's increment then steps past the closing bracket.
        i = close;
    }
    return stringByDecodingHTMLEntities(characters);
}

}  // namespace pf
