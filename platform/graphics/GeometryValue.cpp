/*
 * Boxes points, sizes, rectangles and transforms as objects and does animation arithmetic on boxed
 * values. A value goes in through the valueWith functions and comes out through unbox, which tells
 * the kinds apart. Interpolating and adding take a pair of transforms aside first and hand other
 * pairs to combine, which works component by component; where combine has no answer, one of the
 * inputs is returned.
 */
#include "platform/graphics/GeometryValue.h"

#include "platform/graphics/PFColor.h"

#include <cmath>

namespace pf {

// The variant compares the kind before the content, so a point (1, 2) never equals a size (1, 2).
bool GeometryValue::isEqual(const Object& other) const {
    auto* g = dynamic_cast<const GeometryValue*>(&other);
    return g && g->_value == _value;
}

std::string GeometryValue::description() const {
    struct Describe {
        std::string operator()(const Point& p) const { return p.description(); }
        std::string operator()(const Size& s) const { return s.description(); }
        std::string operator()(const Rect& r) const { return r.description(); }
        std::string operator()(const Transform3D& t) const {
            std::string text = "[";
            // Walks the matrix as 16 consecutive doubles from m11, so it relies on the member
            // order of Transform3D, as lerpTransform does.
            const double* m = &t.m11;
            for (int i = 0; i < 16; ++i) text += (i ? " " : "") + std::to_string(m[i]);
            return text + "]";
        }
    };
    return std::visit(Describe{}, _value);
}

Value valueWithPoint(Point p) { return Value(make<GeometryValue>(p)); }
Value valueWithSize(Size s) { return Value(make<GeometryValue>(s)); }
Value valueWithRect(const Rect& r) { return Value(make<GeometryValue>(r)); }
Value valueWithTransform(const Transform3D& t) { return Value(make<GeometryValue>(t)); }

// Answers nullopt both for a value that holds no GeometryValue and for one that holds another
// kind.
template <typename T> static std::optional<T> unbox(const Value& v) {
    auto g = v.objectValueAs<GeometryValue>();
    if (!g) return std::nullopt;
    if (auto* value = std::get_if<T>(&g->value())) return *value;
    return std::nullopt;
}

std::optional<Point> pointFromValue(const Value& v) { return unbox<Point>(v); }
std::optional<Size> sizeFromValue(const Value& v) { return unbox<Size>(v); }
std::optional<Rect> rectFromValue(const Value& v) { return unbox<Rect>(v); }
std::optional<Transform3D> transformFromValue(const Value& v) { return unbox<Transform3D>(v); }

TransformParts decomposeTransform(const Transform3D& m) {
    TransformParts p;
    p.tx = m.m41, p.ty = m.m42, p.tz = m.m43;
    // The first row is where the x axis lands, so its length is the x scale and its direction the
    // angle. A quarter turn at scale 2 has m11 = 0 and m12 = 2, which gives sx = 2 and angle = pi
    // / 2.
    p.sx = std::hypot(m.m11, m.m12);
    p.sy = std::hypot(m.m21, m.m22);
    p.sz = m.m33;
    p.angle = std::atan2(m.m12, m.m11);
    // A mirrored transform keeps its angle and carries the flip in y's scale.
    if (m.m11 * m.m22 - m.m12 * m.m21 < 0) p.sy = -p.sy;
    // Mirroring x alone (m11 = -1, m22 = 1) reads as angle pi with sy = -1, which composes back to
    // the same matrix.
    return p;
}

Transform3D composeTransform(const TransformParts& p) {
    // The order matters: with the translation last, tx, ty and tz are neither scaled nor turned,
    // which is how decomposeTransform reads them.
    return Transform3D::makeScale(p.sx, p.sy, p.sz)
        .concat(Transform3D::makeRotation(p.angle, 0, 0, 1))
        .concat(Transform3D::makeTranslation(p.tx, p.ty, p.tz));
}

bool isDecomposableTransform(const Transform3D& m) {
    if (m.m13 != 0 || m.m23 != 0 || m.m31 != 0 || m.m32 != 0 || m.m14 != 0 || m.m24 != 0 || m.m34 != 0 || m.m44 != 1)
        return false;
    // The x and y axes stay at right angles (no skew).
    return std::fabs(m.m11 * m.m21 + m.m12 * m.m22) < 1e-9;
}

static double lerp(double a, double b, double t) { return a + (b - a) * t; }

static Transform3D lerpTransform(const Transform3D& a, const Transform3D& b, double t) {
    if (isDecomposableTransform(a) && isDecomposableTransform(b)) {
        TransformParts pa = decomposeTransform(a), pb = decomposeTransform(b);
        TransformParts r;
        r.tx = lerp(pa.tx, pb.tx, t), r.ty = lerp(pa.ty, pb.ty, t), r.tz = lerp(pa.tz, pb.tz, t);
        r.sx = lerp(pa.sx, pb.sx, t), r.sy = lerp(pa.sy, pb.sy, t), r.sz = lerp(pa.sz, pb.sz, t);
        // The shorter way round.
        double turn = std::remainder(pb.angle - pa.angle, 2 * M_PI);
        // The remainder lies between -pi and pi. From 170 to -170 degrees the plain difference is
        // -340, the remainder 20, so the turn passes through 180 instead of going back through 0.
        r.angle = pa.angle + turn * t;
        return composeTransform(r);
    }
    // With skew or perspective in either transform there are no parts to blend, so the 16 entries
    // are blended one by one.
    Transform3D r;
    const double* pa = &a.m11;
    const double* pb = &b.m11;
    double* pr = &r.m11;
    for (int i = 0; i < 16; ++i) pr[i] = lerp(pa[i], pb[i], t);
    return r;
}

// Applies `op` component-wise to two values of the same kind; nullopt when the kinds differ.
template <typename Op> static std::optional<Value> combine(const Value& a, const Value& b, Op op) {
    if (a.isNumber() && b.isNumber()) return Value(op(a.doubleValue(), b.doubleValue()));
    auto ca = a.objectValueAs<PFColor>();
    auto cb = b.objectValueAs<PFColor>();
    if (ca && cb) {
        return Value(PFColor::colorWithRGBA(op(ca->red(), cb->red()), op(ca->green(), cb->green()),
                                            op(ca->blue(), cb->blue()),
                                            op(ca->alpha(), cb->alpha())));
    }
    auto ga = a.objectValueAs<GeometryValue>();
    auto gb = b.objectValueAs<GeometryValue>();
    // Equal indexes mean the same kind, which is what allows the unchecked dereferences of b's
    // value below.
    if (!ga || !gb || ga->value().index() != gb->value().index()) return std::nullopt;
    if (auto p = pointFromValue(a)) {
        Point q = *pointFromValue(b);
        return valueWithPoint({op(p->x, q.x), op(p->y, q.y)});
    }
    if (auto s = sizeFromValue(a)) {
        Size q = *sizeFromValue(b);
        return valueWithSize({op(s->width, q.width), op(s->height, q.height)});
    }
    if (auto r = rectFromValue(a)) {
        Rect q = *rectFromValue(b);
        return valueWithRect(Rect(op(r->origin.x, q.origin.x), op(r->origin.y, q.origin.y),
                                  op(r->size.width, q.size.width),
                                  op(r->size.height, q.size.height)));
    }
    // Two transforms end up here, since adding or blending their entries would not keep a rotation
    // a rotation.
    return std::nullopt;
}

Value interpolateValues(const Value& from, const Value& to, double progress) {
    auto ta = transformFromValue(from);
    auto tb = transformFromValue(to);
    if (ta && tb) return valueWithTransform(lerpTransform(*ta, *tb, progress));
    if (auto v = combine(from, to, [progress](double a, double b) { return lerp(a, b, progress); }))
        return *v;
    // At 0.49 the answer is still `from`; at exactly 0.5 it is `to`.
    return progress < 0.5 ? from : to;
}

Value addValues(const Value& base, const Value& by) {
    auto ta = transformFromValue(base);
    auto tb = transformFromValue(by);
    // `by` is applied first and `base` after it, so adding a scale of 2 to a move of 100 still
    // moves by 100.
    if (ta && tb) return valueWithTransform(tb->concat(*ta));
    if (auto v = combine(base, by, [](double a, double b) { return a + b; })) return *v;
    return by;
}

Value subtractValues(const Value& value, const Value& by) {
    if (auto v = combine(value, by, [](double a, double b) { return a - b; })) return *v;
    return value;
}

}  // namespace pf
