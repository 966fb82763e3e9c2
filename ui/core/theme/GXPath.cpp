/*
 * Replays a recorded outline, in its recorded order, into a graphics context, and builds the
 * rounded rectangle as such an outline.
 */
#include "ui/core/theme/GXPath.h"

#include "platform/graphics/GraphicsContext.h"

void GXPath::addToContext(pf::GraphicsContext& context) const {
    for (const auto& e : _elements) {
        switch (e.kind) {
        case Element::Kind::MoveTo: context.moveTo(e.p1); break;
        case Element::Kind::LineTo: context.lineTo(e.p1); break;
        case Element::Kind::ArcToPoint: context.arcToPoint(e.p1, e.p2, e.radius); break;
        case Element::Kind::Close: context.closePath(); break;
        }
    }
}

// Each arc turns at a corner and ends r along the next side: with minX 0, maxY 60 and r 10, from
// (0, 50) around (0, 60) to (10, 60). Callers keep r within half the shorter side.
pf::Ref<GXPath> GXCreateRoundedRectPath(const pf::Rect& rect, double r) {
    double minX = rect.minX(), minY = rect.minY(), maxX = rect.maxX(), maxY = rect.maxY();
    auto path = pf::make<GXPath>();
    path->moveTo({minX, minY + r});
    path->lineTo({minX, maxY - r});
    path->arcToPoint({minX, maxY}, {minX + r, maxY}, r);
    path->lineTo({maxX - r, maxY});
    path->arcToPoint({maxX, maxY}, {maxX, maxY - r}, r);
    path->lineTo({maxX, minY + r});
    path->arcToPoint({maxX, minY}, {maxX - r, minY}, r);
    path->lineTo({minX + r, minY});
    path->arcToPoint({minX, minY}, {minX, minY + r}, r);
    path->close();
    return path;
}
