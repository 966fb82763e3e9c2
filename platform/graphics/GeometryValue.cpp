#include "platform/graphics/GeometryValue.h"

#include "platform/graphics/PFColor.h"

namespace pf {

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

static double lerp(double a, double b, double t) { return a + (b - a) * t; }

static Transform3D lerpTransform(const Transform3D& a, const Transform3D& b, double t) {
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
    return std::nullopt;
}

Value interpolateValues(const Value& from, const Value& to, double progress) {
    auto ta = transformFromValue(from);
    auto tb = transformFromValue(to);
    if (ta && tb) return valueWithTransform(lerpTransform(*ta, *tb, progress));
    if (auto v = combine(from, to, [progress](double a, double b) { return lerp(a, b, progress); }))
        return *v;
    return progress < 0.5 ? from : to;
}

Value addValues(const Value& base, const Value& by) {
    auto ta = transformFromValue(base);
    auto tb = transformFromValue(by);
    if (ta && tb) return valueWithTransform(tb->concat(*ta));
    if (auto v = combine(base, by, [](double a, double b) { return a + b; })) return *v;
    return by;
}

Value subtractValues(const Value& value, const Value& by) {
    if (auto v = combine(value, by, [](double a, double b) { return a - b; })) return *v;
    return value;
}

}  // namespace pf
