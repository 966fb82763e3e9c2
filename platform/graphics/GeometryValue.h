#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <variant>

namespace pf {

// A point, size, rectangle or 3-D transform boxed as an object, so that layer properties and
// animation values travel in a pf::Value like numbers and colours do.
class GeometryValue final : public Object {
public:
    using Storage = std::variant<Point, Size, Rect, Transform3D>;
    explicit GeometryValue(Storage value) : _value(value) {}

    const Storage& value() const { return _value; }

    bool isEqual(const Object& other) const override;
    std::string description() const override;

private:
    ~GeometryValue() override = default;

    Storage _value;
};

Value valueWithPoint(Point p);
Value valueWithSize(Size s);
Value valueWithRect(const Rect& r);
Value valueWithTransform(const Transform3D& t);
std::optional<Point> pointFromValue(const Value& v);
std::optional<Size> sizeFromValue(const Value& v);
std::optional<Rect> rectFromValue(const Value& v);
std::optional<Transform3D> transformFromValue(const Value& v);

// A transform read as a scale, then a rotation about z, then a translation (no skew, no
// perspective).
struct TransformParts {
    double tx = 0, ty = 0, tz = 0, angle = 0, sx = 1, sy = 1, sz = 1;
};
TransformParts decomposeTransform(const Transform3D& m);
Transform3D composeTransform(const TransformParts& parts);
// True when the transform is made of those parts alone, so decomposing it loses nothing.
bool isDecomposableTransform(const Transform3D& m);

// Animation arithmetic on values. Numbers, geometry and colours interpolate component-wise,
// transforms by their parts (so a turn stays a turn); anything else switches half-way.
Value interpolateValues(const Value& from, const Value& to, double progress);
// from + by for the additive and "by" forms; transforms concatenate. Non-numeric kinds answer `by`.
Value addValues(const Value& base, const Value& by);
// to - by, the start of an animation given only `to` and `by`.
Value subtractValues(const Value& value, const Value& by);

}  // namespace pf
