#pragma once

#include <limits>
#include <string>

// Screen geometry in doubles. Rectangles are an origin and a size; a negative size is allowed and
// every operation reads such a rectangle as its standardized form (positive size).
namespace pf {

struct Point {
    double x = 0, y = 0;
    constexpr bool operator==(const Point&) const = default;
    std::string description() const;
};

struct Size {
    double width = 0, height = 0;
    constexpr bool operator==(const Size&) const = default;
    std::string description() const;
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    constexpr bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    static const Rect zero;
    // The "no rectangle" answer of an empty intersection; it absorbs nothing in a union.
    static const Rect null;
    // A rectangle that contains every other.
    static const Rect infinite;

    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    double width() const;   // never negative
    double height() const;  // never negative

    bool isNull() const;
    // Null, or zero width or height.
    bool isEmpty() const;
    bool isInfinite() const;
    Rect standardized() const;

    // Half-open: the max edges are outside.
    bool containsPoint(Point p) const;
    bool containsRect(const Rect& other) const;
    // True when the two share an area; rectangles that only touch do not.
    bool intersects(const Rect& other) const;
    // Null when they do not meet at all.
    Rect intersection(const Rect& other) const;
    Rect unionWith(const Rect& other) const;
    // Positive insets shrink; a rectangle inset past nothing becomes null.
    Rect insetBy(double dx, double dy) const;
    Rect insetBy(const EdgeInsets& insets) const;
    Rect offsetBy(double dx, double dy) const;
    // The smallest rectangle with integral origin and size that contains this one.
    Rect integral() const;

    bool operator==(const Rect& other) const { return origin == other.origin && size == other.size; }
    std::string description() const;
};

// Constant-initialised, so other static objects may use them safely.
inline constexpr Rect Rect::zero = Rect();
inline constexpr Rect Rect::null = Rect(std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::infinity(), 0, 0);
inline constexpr Rect Rect::infinite = Rect(-std::numeric_limits<double>::max() / 2,
                                            -std::numeric_limits<double>::max() / 2,
                                            std::numeric_limits<double>::max(),
                                            std::numeric_limits<double>::max());

// x' = a x + c y + tx, y' = b x + d y + ty. Operations named after a transform apply that
// transform first and then the receiver (translate(...) moves, then the old transform applies).
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform makeTranslation(double tx, double ty);
    static AffineTransform makeScale(double sx, double sy);
    static AffineTransform makeRotation(double radians);

    bool isIdentity() const { return *this == AffineTransform(); }
    AffineTransform translate(double tx, double ty) const;
    AffineTransform scale(double sx, double sy) const;
    AffineTransform rotate(double radians) const;
    // This transform, then `next`.
    AffineTransform concat(const AffineTransform& next) const;
    bool isInvertible() const;
    // The inverse; a transform that has none is answered unchanged.
    AffineTransform invert() const;

    Point applyToPoint(Point p) const;
    // Sizes are vectors: the translation does not apply.
    Size applyToSize(Size s) const;
    // The bounding box of the transformed corners.
    Rect applyToRect(const Rect& r) const;

    constexpr bool operator==(const AffineTransform&) const = default;
};

// A 4x4 matrix acting on row vectors (x y z 1): translation sits in m41 m42 m43 and perspective in
// m34. As with AffineTransform, translate/scale/rotate apply the new step before the receiver.
struct Transform3D {
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    static constexpr Transform3D identity() { return {}; }
    static Transform3D makeTranslation(double tx, double ty, double tz);
    static Transform3D makeScale(double sx, double sy, double sz);
    // Around the axis (x, y, z); a zero axis gives the identity.
    static Transform3D makeRotation(double radians, double x, double y, double z);
    // The usual perspective: m34 = -1 / eyeDistance.
    static Transform3D makePerspective(double eyeDistance);
    static Transform3D makeAffineTransform(const AffineTransform& t);

    bool isIdentity() const { return *this == Transform3D(); }
    // True when the matrix only acts in the x-y plane, as an AffineTransform can.
    bool isAffine() const;
    AffineTransform affineTransform() const;

    Transform3D translate(double tx, double ty, double tz) const;
    Transform3D scale(double sx, double sy, double sz) const;
    Transform3D rotate(double radians, double x, double y, double z) const;
    // This transform, then `next`.
    Transform3D concat(const Transform3D& next) const;
    // The point (x, y, 0) after the transform and the perspective divide.
    Point applyToPoint(Point p) const;

    constexpr bool operator==(const Transform3D&) const = default;
};

}  // namespace pf
