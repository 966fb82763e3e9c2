/*
 * Records drawing commands in order, for a context to replay later. Each command becomes one
 * element with the same field order: three points, a radius and a rectangle, with the fields its
 * kind does not use left zero.
 */
#include "platform/graphics/Path.h"

namespace pf {

void Path::moveTo(Point p) { _elements.push_back({Element::Kind::MoveTo, p, {}, {}, 0, {}}); }
void Path::lineTo(Point p) { _elements.push_back({Element::Kind::LineTo, p, {}, {}, 0, {}}); }
void Path::curveTo(Point c1, Point c2, Point end) { _elements.push_back({Element::Kind::CurveTo, c1, c2, end, 0, {}}); }
void Path::arcToPoint(Point p1, Point p2, double radius) {
    _elements.push_back({Element::Kind::ArcToPoint, p1, p2, {}, radius, {}});
}
void Path::addRect(const Rect& r) { _elements.push_back({Element::Kind::Rect, {}, {}, {}, 0, r}); }
void Path::addRoundedRect(const Rect& r, double radius) {
    _elements.push_back({Element::Kind::RoundedRect, {}, {}, {}, radius, r});
}
void Path::closePath() { _elements.push_back({Element::Kind::Close, {}, {}, {}, 0, {}}); }

Rect Path::boundingBox() const {
    // Starting from the null rectangle keeps the origin out of the box: points (10, 10) and (30,
    // 20) give a box at (10, 10) of 20 by 10.
    Rect box = Rect::null;
    auto add = [&](Point p) { box = box.unionWith(Rect(p.x, p.y, 0, 0)); };
    for (auto& e : _elements) {
        switch (e.kind) {
            case Element::Kind::MoveTo:
            case Element::Kind::LineTo: add(e.p1); break;
            case Element::Kind::CurveTo: add(e.p1), add(e.p2), add(e.p3); break;
            case Element::Kind::ArcToPoint: add(e.p1), add(e.p2); break;
            case Element::Kind::Rect:
            // Standardized first, so a negative width or height still covers the right area.
            case Element::Kind::RoundedRect: box = box.unionWith(e.rect.standardized()); break;
            case Element::Kind::Close: break;
        }
    }
    // A path that names no point gives a zero rectangle, not the null one.
    return box.isNull() ? Rect() : box;
}

}  // namespace pf
