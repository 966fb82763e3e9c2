#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>

namespace pf {
class GraphicsContext;
}

// Where the game previews draw their lines of text: each line takes its own typographic size,
// made integral. A text that is not set takes a zero rectangle and draws nothing.

// With its lower-left corner at the point.
pf::Rect KRXFeedTextRectAt(const std::optional<std::string>& text, const pf::Value& attributes, pf::Point at);
// With its right edge at x = right and its lower edge at y.
pf::Rect KRXFeedTextRectEndingAt(const std::optional<std::string>& text, const pf::Value& attributes, double right,
                                 double y);
void KRXFeedDrawTextInRect(const std::optional<std::string>& text, const pf::Value& attributes, const pf::Rect& rect,
                           pf::GraphicsContext& context);
