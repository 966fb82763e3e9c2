#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <vector>

namespace pf {

// A drawing path kept as an object: built once, added to any context (GraphicsContext::addPath).
class Path final : public Object {
public:
    struct Element {
        enum class Kind { MoveTo, LineTo, CurveTo, ArcToPoint, Rect, RoundedRect, Close };
        Kind kind;
        Point p1, p2, p3;
        double radius = 0;
        Rect rect;
    };

    Path() = default;
    static Ref<Path> path() { return make<Path>(); }

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point c1, Point c2, Point end);
    // A tangent arc from the current point towards p1, turning towards p2.
    void arcToPoint(Point p1, Point p2, double radius);
    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, double radius);
    void closePath();

    const std::vector<Element>& elements() const { return _elements; }
    bool isEmpty() const { return _elements.empty(); }
    // The box of every point the path names (control points included).
    Rect boundingBox() const;

private:
    ~Path() override = default;
    std::vector<Element> _elements;
};

}  // namespace pf
