#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <vector>

namespace pf {
class GraphicsContext;
}

// A recorded outline that can be drawn into any context later: moves, lines, tangent arcs and
// closes, in order.
class GXPath final : public pf::Object {
public:
    struct Element {
        enum class Kind { MoveTo, LineTo, ArcToPoint, Close };
        Kind kind;
        pf::Point p1, p2;
        double radius = 0;
        bool operator==(const Element&) const = default;
    };

    GXPath() = default;
    void moveTo(pf::Point p) { _elements.push_back({Element::Kind::MoveTo, p, {}, 0}); }
    void lineTo(pf::Point p) { _elements.push_back({Element::Kind::LineTo, p, {}, 0}); }
    void arcToPoint(pf::Point p1, pf::Point p2, double r) {
        _elements.push_back({Element::Kind::ArcToPoint, p1, p2, r});
    }
    void close() { _elements.push_back({Element::Kind::Close, {}, {}, 0}); }
    const std::vector<Element>& elements() const { return _elements; }

    // Adds the outline to the context's current path.
    void addToContext(pf::GraphicsContext& context) const;

private:
    ~GXPath() override = default;
    std::vector<Element> _elements;
};

// A closed rectangle with corners rounded by `radius`, starting on its left edge.
pf::Ref<GXPath> GXCreateRoundedRectPath(const pf::Rect& rect, double radius);
