#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <string>

namespace pf {
class GraphicsContext;
class TextLine;
}  // namespace pf

// One laid-out line that can be measured and drawn on its own, with its typesetter's shadow and
// alignment.
class GXTypesetLine final : public pf::Object {
public:
    GXTypesetLine(pf::Ref<pf::TextLine> line, pf::Size shadowOffset, float shadowBlurAmount,
                  float flushFactor);

    // Answers the width; ascent, descent and leading through the pointers that are given.
    double typographicBoundsDescentLeading(float* ascent, float* descent, float* leading) const;
    void drawLineAtPointWithWidthInContext(pf::Point point, double width,
                                           pf::GraphicsContext& context) const;
    // The characters it shows, line end included.
    std::string text() const;

private:
    ~GXTypesetLine() override;

    pf::Ref<pf::TextLine> _line;
    pf::Size _shadowOffset;
    float _shadowBlurAmount;
    float _flushFactor;
};
