/*
 * Lays out text once, in the constructor, and answers later questions from the stored lines. Fonts
 * are resolved first, then the text is broken into lines, the last line is shortened if it is too
 * wide, and justification comes at the end. Measuring and drawing walk the resulting _lines
 * without breaking the text again. Alignment and shadow are read from the first character's
 * attributes when a line, the shadow offset or a drawing is first asked for, then kept. An empty
 * string leaves _resolvedString null and _lines empty, so code that reads attributes has to check
 * for that first.
 */
#include "ui/core/text/GXTypesetter.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/TextLine.h"
#include "platform/graphics/Typesetter.h"
#include "ui/core/text/GXFontCache.h"
#include "ui/core/text/GXTypesetLine.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfoInterface.h"

#include <algorithm>
#include <cmath>

namespace {

// True when a line terminator starts at this byte. The two Unicode separators take three bytes in
// UTF-8, so the byte given must be the first of the character, as byteOffset() supplies it in
// _justifyLines. A position at or past the end counts as no line end.
bool isLineEnd(std::string_view text, size_t byte) {
    if (byte >= text.size()) return false;
    unsigned char c = static_cast<unsigned char>(text[byte]);
    if (c == '\n' || c == '\r') return true;
    // U+2028 and U+2029.
    return text.substr(byte, 3) == "\xE2\x80\xA8" || text.substr(byte, 3) == "\xE2\x80\xA9";
}

// The theme may supply its own ellipsis; before a theme is installed the single character U+2026
// stands in.
std::string ellipsis() {
    auto* theme = GXThemeInfoInterface::shared();
    return theme ? theme->truncationEllipsis() : "\xE2\x80\xA6";
}

}  // namespace

GXTypesetter::GXTypesetter(const pf::AttributedString& string, pf::Size box) : _boxSize(box) {
    if (string.length() == 0) return;
    // Fonts have to be real before the typesetter is made, because line breaks and widths are
    // measured from this string.
    _resolvedString = GXFontCache::sharedInstance()->addRealFontsToAttributedString(string);
    _setter = pf::make<pf::Typesetter>(_resolvedString);

    const pf::Value& attributes = firstAttributes();
    int64_t mode = attributes[GXLineBreakModeKey].intValue(kGXStoredLineBreakWordWrap);
    // Wrapping needs a width to wrap to. Without one, or in the clip and truncate modes, the whole
    // text becomes a single line.
    if ((mode == kGXStoredLineBreakWordWrap || mode == kGXStoredLineBreakCharacterWrap) &&
        box.width > 0) {
        bool fitted = true;
        _lines = _boxLines(&fitted);
        // Text left over after the box is full turns a wrapping mode into tail truncation, so that
        // the block below puts the ellipsis on the last line.
        if (!fitted) mode = kGXStoredLineBreakTruncateTail;
    } else {
        _lines.push_back(_setter->lineForRange(0, _resolvedString->length()));
    }

    // The comparison relies on the numeric order of the stored modes: clip and the modes numbered
    // above it shorten the last line.
    if (box.width > 0 && !_lines.empty() && mode >= kGXStoredLineBreakClip) {
        const pf::TextLine& last = *_lines.back();
        // A line exactly as wide as the box is shortened too: 100 in a box of 100 enters this
        // branch, 99.9 does not.
        if (last.typographicWidth() >= box.width) {
            // When no shortened line can be made the last line is dropped, which may leave no
            // lines at all; _truncated stays true either way.
            pf::Ref<pf::TextLine> truncated = _truncateLineWithSetting(last, mode);
            _truncated = true;
            if (truncated)
                _lines.back() = truncated;
            else
                _lines.pop_back();
        }
    }
    if (attributes[GXTextAlignmentKey].intValue() == kGXStoredTextAlignmentJustified)
        _justifyLines(_lines);
}

GXTypesetter::~GXTypesetter() = default;

// Needs a non-empty string: callers reach it only after the constructor's length check or after
// testing _resolvedString.
const pf::Value& GXTypesetter::firstAttributes() const {
    return _resolvedString->attributesAtIndex(0);
}

// Fills the box from the top and reports whether the text ran out before the height did. A line's
// ascent and descent must fit, while its leading is charged only once it has been accepted, so the
// bottom line needs no room for leading. With lines of 15 and a leading of 2, a height of 32 takes
// two (32 - 15 - 2 - 15 = 0), and a height of 30 takes one.
std::vector<pf::Ref<pf::TextLine>> GXTypesetter::_boxLines(bool* allTextFitted) {
    std::vector<pf::Ref<pf::TextLine>> lines;
    *allTextFitted = true;
    double remaining = _boxSize.height;
    size_t start = 0;
    size_t length = _resolvedString->length();
    while (start < length) {
        size_t count = _setter->suggestLineBreak(start, _boxSize.width);
        // A count of zero would leave start where it is and loop for ever.
        if (count == 0) break;
        pf::Ref<pf::TextLine> line = _setter->lineForRange(start, count);
        if (!line) break;
        if (_boxSize.height > 0) {
            remaining -= line->ascent() + line->descent();
            if (remaining < 0) break;
        }
        lines.push_back(line);
        start += count;
        if (_boxSize.height > 0) {
            remaining -= line->leading();
            if (remaining <= 0) break;
        }
    }
    if (!lines.empty() && start < length) {
        // The last accepted line is set again from its own start to the end of the text. That
        // gives the truncation a line that runs on past the box, so the ellipsis replaces text
        // that continues instead of following a finished line.
        size_t lastStart = lines.back()->location();
        lines.back() = _setter->lineForRange(lastStart, length - lastStart);
        *allTextFitted = false;
    }
    return lines;
}

// The ellipsis takes the first character's attributes, so it is set in that font even where the
// end of the text is styled differently.
pf::Ref<pf::TextLine> GXTypesetter::_truncationToken() {
    auto token = pf::AttributedString::withString(ellipsis(), firstAttributes());
    return pf::TextLine::lineWithAttributedString(token);
}

pf::Ref<pf::TextLine> GXTypesetter::_truncateLineWithSetting(const pf::TextLine& line,
                                                             int64_t mode) {
    switch (mode) {
    case kGXStoredLineBreakTruncateHead:
        return line.truncatedLine(_boxSize.width, pf::TruncationType::Start, _truncationToken().get());
    case kGXStoredLineBreakTruncateTail:
        return line.truncatedLine(_boxSize.width, pf::TruncationType::End, _truncationToken().get());
    case kGXStoredLineBreakTruncateMiddle:
        return line.truncatedLine(_boxSize.width, pf::TruncationType::Middle, _truncationToken().get());
    default:
        // Clip cuts the end off without a token.
        return line.truncatedLine(_boxSize.width, pf::TruncationType::End, nullptr);
    }
}

// Stretches lines to the box width, except the last line and those ended by a line break, which
// keep their natural width as the ends of paragraphs. A line that cannot be justified stays as it
// was.
void GXTypesetter::_justifyLines(std::vector<pf::Ref<pf::TextLine>>& lines) {
    const std::string& text = _resolvedString->string();
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const pf::TextLine& line = *lines[i];
        // An empty line has no last character; the subtraction below would point before it.
        if (line.length() == 0) continue;
        size_t lastByte = _resolvedString->byteOffset(line.location() + line.length() - 1);
        if (isLineEnd(text, lastByte)) continue;
        if (auto justified = line.justifiedLine(1.0, _boxSize.width)) lines[i] = justified;
    }
}

void GXTypesetter::_updateRenderingAttributes() {
    // Set before the null check, so an empty text keeps the default values and is not looked at
    // again.
    _renderingAttributesFetched = true;
    if (!_resolvedString) return;
    const pf::Value& attributes = firstAttributes();
    // The factor is the share of the spare width placed left of a line: 0 left, 0.5 centred, 1
    // right. Justified text falls to 0, which matters for the lines that were not stretched.
    switch (attributes[GXTextAlignmentKey].intValue()) {
    case kGXStoredTextAlignmentRight: _flushFactor = 1; break;
    case kGXStoredTextAlignmentCenter: _flushFactor = 0.5f; break;
    default: _flushFactor = 0; break;
    }
    const pf::Value& offset = attributes[GXShadowOffsetKey];
    if (offset.isDictionary()) {
        _shadowOffset = {offset["width"].doubleValue(), offset["height"].doubleValue()};
    } else if (auto boxed = pf::sizeFromValue(offset)) {
        // Offsets come both ways: as a width and height, and as a boxed size.
        _shadowOffset = {boxed->width, boxed->height};
    } else {
        auto font = attributes[pf::kTextFontAttribute].objectValueAs<pf::Font>();
        double size = font ? font->pointSize() : 0;
        // Without an offset the shadow falls by 5% of the point size, rounded up and at least 3: a
        // 90 point font gives -5, a 50 point font or no font gives -3.
        _shadowOffset = {0, -std::max(std::ceil(0.05 * size), 3.0)};
    }
    const pf::Value& blur = attributes[GXShadowBlurAmountKey];
    // A missing blur takes the offset's height, sign included. Lines from lineAtIndex receive this
    // value unclamped.
    _shadowBlurAmount = blur.isNumber() ? float(blur.doubleValue()) : float(_shadowOffset.height);
    if (attributes.containsKey(GXShadowColorKey))
        _shadowColor = attributes[GXShadowColorKey].objectValueAs<PFColor>();
}

pf::Ref<GXTypesetLine> GXTypesetter::lineAtIndex(size_t index) {
    if (index >= _lines.size()) return nullptr;
    if (!_renderingAttributesFetched) _updateRenderingAttributes();
    return pf::make<GXTypesetLine>(_lines[index], _shadowOffset, _shadowBlurAmount, _flushFactor);
}

// The width is that of the widest line without its trailing blanks; the height leaves out the last
// line's leading. Both are rounded up and the height gains one unit: two lines of 13 with a
// leading of 2 make 28, answered as 29.
pf::Size GXTypesetter::typographicBounds() const {
    if (_lines.empty()) return {0, 0};
    double width = 0, height = 0;
    for (size_t i = 0; i < _lines.size(); ++i) {
        const pf::TextLine& line = *_lines[i];
        width = std::max(width, std::ceil(line.typographicWidth() - line.trailingWhitespaceWidth()));
        height += line.ascent() + line.descent();
        if (i + 1 < _lines.size()) height += line.leading();
    }
    height = std::ceil(height);
    if (height > 0) height += 1;
    return {std::ceil(width), height};
}

void GXTypesetter::drawTextAtPointInContext(pf::Point point, pf::GraphicsContext& context) {
    if (_lines.empty()) return;
    if (!_renderingAttributesFetched) _updateRenderingAttributes();
    // Smoothing, shadow and line join are changed below; the saved state keeps them from affecting
    // what the caller draws next. The early return comes before the save, so saves and restores
    // stay paired.
    context.saveGState();
    // Sub-pixel smoothing assumes an LCD's pixel order; a television scales the frame first.
    context.setShouldSmoothFonts(false);
    context.setShouldAntialias(true);
    context.setInterpolationQuality(pf::InterpolationQuality::High);
    // With no shadow attributes the default offset still brings a shadow. A zero offset with no
    // blur, or with a blur of zero or less, turns it off.
    if (_shadowOffset != pf::Size{0, 0} || _shadowBlurAmount > 0) {
        // A negative blur (the default follows a downward offset) reads as none.
        auto color = _shadowColor ? pf::dynamicCast<PFColor>(_shadowColor) : nullptr;
        context.setShadow(_shadowOffset, std::max(0.0f, _shadowBlurAmount), color.get());
    }
    context.setLineJoin(pf::LineJoin::Bevel);
    double top = point.y + _boxSize.height;
    for (const auto& line : _lines) {
        double x = std::round(point.x + line->penOffsetForFlush(_flushFactor, _boxSize.width));
        // Baselines land on whole units, and the next line is placed from the rounded one. With
        // the top at 50 and an ascent of 12.4 the baseline is 38; a descent and leading of 4.2 put
        // the next top at 33.8.
        double baseline = std::round(top - line->ascent());
        line->drawAtPoint(context, {x, baseline});
        top = baseline - (line->descent() + line->leading());
    }
    context.restoreGState();
}

std::vector<std::string> GXTypesetter::lineStrings() const {
    std::vector<std::string> out;
    for (const auto& line : _lines) {
        const pf::AttributedString& text = line->attributedString();
        // Line positions count characters as the attributed string does, while string() is UTF-8,
        // so both ends are converted to bytes. The text is taken from the line's own string, not
        // from _resolvedString.
        size_t from = text.byteOffset(line->location());
        size_t to = text.byteOffset(line->location() + line->length());
        out.push_back(text.string().substr(from, to - from));
    }
    return out;
}

float GXTypesetter::pointSizeForBoxHeightFontName(float height, const std::string& face) {
    auto font = GXFontCache::sharedInstance()->createFontForRowHeightFontName(height, face);
    return font ? float(font->pointSize()) : 0;
}

pf::Ref<pf::AttributedString> GXTypesetter::parseTypographicMarkup(
    const pf::AttributedString& string) {
    pf::Ref<pf::AttributedString> result = string.copy();
    if (result->length() == 0) return result;
    // Read once before the loop, so that several marked runs get the same size: from 20 points
    // each becomes 19.5, rather than shrinking run by run.
    double size = result->attributesAtIndex(0)[GXFontPointSizeKey].doubleValue();
    for (;;) {
        // Only the ASCII letters are folded, so that byte offsets stay those of the text.
        std::string lower = result->string();
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        size_t open = lower.find("<i>");
        if (open == std::string::npos) break;
        size_t close = lower.find("</i>", open + 3);
        // An opening tag without a closing one stays in the text as written. Completed pairs are
        // removed, so the text shrinks on each pass and the loop ends.
        if (close == std::string::npos) break;
        size_t openIndex = result->utf16Index(open);
        size_t closeIndex = result->utf16Index(close);
        result->addAttributeInRange(GXFontNameKey, GXFontNameForStyle(5), openIndex,
                                    closeIndex - openIndex);
        if (size > 0)
            result->addAttributeInRange(GXFontPointSizeKey, size - 0.5, openIndex,
                                        closeIndex - openIndex);
        // The closing tag goes first, since removing the opening one would shift its index. In "A
        // <i>b</i>" the tags stand at 2 and 6: deleting 4 at 6 and then 3 at 2 leaves "A b" with
        // the b styled.
        result->replaceCharactersInRange(closeIndex, 4, "");
        result->replaceCharactersInRange(openIndex, 3, "");
    }
    return result;
}
