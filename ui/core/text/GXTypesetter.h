#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>
#include <vector>

class GXTypesetLine;
namespace pf {
class AttributedString;
class GraphicsContext;
class TextLine;
class Typesetter;
}  // namespace pf

// Lays an attributed string into a box once: fonts from the font cache, lines broken to the
// box width until its height is used up, the last line truncated with an ellipsis, justified
// lines, and the bounds and drawing of the result. A width or height of 0 or less is no limit.
// The layout attributes are those of the first character. Main thread.
class GXTypesetter final : public pf::Object {
public:
    GXTypesetter(const pf::AttributedString& string, pf::Size textBoxSize);

    size_t numLines() const { return _lines.size(); }
    bool isTruncated() const { return _truncated; }
    pf::Ref<GXTypesetLine> lineAtIndex(size_t index);
    pf::Size typographicBounds() const;
    // The text's top-left corner at point.y + box height, with y up.
    void drawTextAtPointInContext(pf::Point point, pf::GraphicsContext& context);

    // "<i>" … "</i>" (any case) set in the medium italic face, half a point smaller.
    static pf::Ref<pf::AttributedString> parseTypographicMarkup(const pf::AttributedString& string);
    static float pointSizeForBoxHeightFontName(float height, const std::string& face);

    // The text of each line, for whoever needs to see what was laid out.
    std::vector<std::string> lineStrings() const;

    void _updateRenderingAttributes();
    pf::Size shadowOffset() {
        if (!_renderingAttributesFetched) _updateRenderingAttributes();
        return _shadowOffset;
    }

private:
    ~GXTypesetter() override;
    std::vector<pf::Ref<pf::TextLine>> _boxLines(bool* allTextFitted);
    void _justifyLines(std::vector<pf::Ref<pf::TextLine>>& lines);
    pf::Ref<pf::TextLine> _truncateLineWithSetting(const pf::TextLine& line, int64_t mode);
    pf::Ref<pf::TextLine> _truncationToken();
    const pf::Value& firstAttributes() const;

    pf::Ref<pf::AttributedString> _resolvedString;
    pf::Ref<pf::Typesetter> _setter;
    std::vector<pf::Ref<pf::TextLine>> _lines;
    pf::Size _boxSize;
    pf::Size _shadowOffset;
    pf::Ref<pf::Object> _shadowColor;
    float _shadowBlurAmount = 0;
    float _flushFactor = 0;
    bool _renderingAttributesFetched = false;
    bool _truncated = false;
};
