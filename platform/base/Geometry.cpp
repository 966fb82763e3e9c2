/*
 * Implements rectangle arithmetic and the 2D and 3D transforms. Rectangles may have negative
 * sizes, so most methods work from minX, maxX, minY and maxY, which put the edges in order; a null
 * rectangle is recognised by its infinite origin and handled before the arithmetic. Transforms
 * treat points as row vectors: a.concat(b) applies a first and then b. translate, scale and rotate
 * put the new step in front of the existing transform.
 */
#include "platform/base/Geometry.h"

#include "platform/base/Format.h"

#include <algorithm>
#include <cmath>

namespace pf {

// %g keeps six significant digits, so 1234567.5 prints as 1.23457e+06 and the text cannot restore
// the exact value.
std::string Point::description() const { return format("{%g, %g}", x, y); }
std::string Size::description() const { return format("{%g, %g}", width, height); }
std::string Rect::description() const {
    return format("{{%g, %g}, {%g, %g}}", origin.x, origin.y, size.width, size.height);
}

// With a negative width the origin is the right edge: origin 10 and width -4 give minX 6 and maxX
// 10. midX needs no such case, since 10 - 2 is 8 either way.
double Rect::minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
double Rect::maxX() const { return size.width < 0 ? origin.x : origin.x + size.width; }
double Rect::midX() const { return origin.x + size.width / 2; }
double Rect::minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
double Rect::maxY() const { return size.height < 0 ? origin.y : origin.y + size.height; }
double Rect::midY() const { return origin.y + size.height / 2; }
double Rect::width() const { return std::fabs(size.width); }
double Rect::height() const { return std::fabs(size.height); }

bool Rect::isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
// Tests for exactly zero: a negative size still covers an area and is not empty.
bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }
bool Rect::isInfinite() const { return *this == infinite; }

Rect Rect::standardized() const {
    if (isNull()) return null;
    return Rect(minX(), minY(), width(), height());
}

bool Rect::containsPoint(Point p) const {
    if (isEmpty()) return false;
    // The min edges belong to the rectangle and the max edges do not, so a point on the border
    // shared by two adjacent rectangles is in one of them.
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::containsRect(const Rect& other) const {
    if (isNull() || other.isNull()) return false;
    // Edges are inclusive here, unlike in containsPoint: a rectangle contains itself.
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() &&
           other.maxY() <= maxY();
}

Rect Rect::intersection(const Rect& other) const {
    if (isNull() || other.isNull()) return null;
    double x1 = std::max(minX(), other.minX());
    double x2 = std::min(maxX(), other.maxX());
    double y1 = std::max(minY(), other.minY());
    double y2 = std::min(maxY(), other.maxY());
    // Strictly less, so rectangles that just touch give a zero-sized result, not null: 0 to 10 and
    // 10 to 20 meet at x 10 with width 0. intersects still answers false for them, because that
    // result is empty.
    if (x2 < x1 || y2 < y1) return null;
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

bool Rect::intersects(const Rect& other) const { return !intersection(other).isEmpty(); }

Rect Rect::unionWith(const Rect& other) const {
    // Null is the neutral element, so a union can be accumulated starting from null. An empty but
    // non-null rectangle does count and stretches the result to its position.
    if (isNull()) return other.standardized();
    if (other.isNull()) return standardized();
    double x1 = std::min(minX(), other.minX());
    double x2 = std::max(maxX(), other.maxX());
    double y1 = std::min(minY(), other.minY());
    double y2 = std::max(maxY(), other.maxY());
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

Rect Rect::insetBy(double dx, double dy) const {
    if (isNull()) return null;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // Insetting past the middle gives null, because a negative size would read as a flipped
    // rectangle. Width 10 inset by 5 leaves width 0, which is kept; inset by 6 gives -2 and null.
    // Negative insets grow the rectangle.
    if (r.size.width < 0 || r.size.height < 0) return null;
    return r;
}

Rect Rect::insetBy(const EdgeInsets& insets) const {
    if (isNull()) return null;
    // Standardizing first makes left and top apply to the min edges even when the size was
    // negative.
    Rect r = standardized();
    r.origin.x += insets.left;
    r.origin.y += insets.top;
    r.size.width -= insets.left + insets.right;
    r.size.height -= insets.top + insets.bottom;
    if (r.size.width < 0 || r.size.height < 0) return null;
    return r;
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) return null;
    // Keeps the signs of the size, unlike insetBy, which standardizes.
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

Rect Rect::integral() const {
    if (isNull()) return null;
    // Rounds the edges outward, not the size: x from 0.5 to 2.2 becomes 0 to 3. Rounding the width
    // 1.7 up to 2 would lose the right end.
    double x1 = std::floor(minX()), y1 = std::floor(minY());
    double x2 = std::ceil(maxX()), y2 = std::ceil(maxY());
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

AffineTransform AffineTransform::makeTranslation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
AffineTransform AffineTransform::makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
AffineTransform AffineTransform::makeRotation(double radians) {
    double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::translate(double x, double y) const {
    // The new translation acts before the existing transform, so it is scaled along with it:
    // makeScale(2, 2).translate(5, 0) moves the origin to (10, 0).
    return makeTranslation(x, y).concat(*this);
}
AffineTransform AffineTransform::scale(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }
AffineTransform AffineTransform::rotate(double radians) const { return makeRotation(radians).concat(*this); }

AffineTransform AffineTransform::concat(const AffineTransform& n) const {
    // This transform's translation passes through n's matrix before n's own is added, which is why
    // the order of the operands matters.
    return {a * n.a + b * n.c,         a * n.b + b * n.d,         c * n.a + d * n.c,
            c * n.b + d * n.d,         tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
}

bool AffineTransform::isInvertible() const {
    double det = a * d - b * c;
    // The finite test also rejects a determinant that overflowed or is NaN.
    return det != 0 && std::isfinite(det);
}

AffineTransform AffineTransform::invert() const {
    // A singular transform comes back unchanged, so callers that must tell the difference check
    // isInvertible first.
    if (!isInvertible()) return *this;
    double det = a * d - b * c;
    AffineTransform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The old translation, run through the inverse matrix and negated. For scale 2 and tx 10, det
    // is 4 and r.tx is -20 / 4 = -5, so x 10 maps back to 0.
    r.tx = (c * ty - d * tx) / det;
    r.ty = (b * tx - a * ty) / det;
    return r;
}

Point AffineTransform::applyToPoint(Point p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Size AffineTransform::applyToSize(Size s) const {
    // A size has no position, so tx and ty are left out. Rotation or mirroring can make the result
    // negative.
    return {a * s.width + c * s.height, b * s.width + d * s.height};
}

Rect AffineTransform::applyToRect(const Rect& r) const {
    if (r.isNull()) return Rect::null;
    // The result is the bounding box of the mapped corners. All four are needed, since under
    // rotation either end of either diagonal may be the extreme: a 10 by 10 square turned 45
    // degrees gives a box about 14.14 wide.
    Point corners[] = {applyToPoint({r.minX(), r.minY()}), applyToPoint({r.maxX(), r.minY()}),
                       applyToPoint({r.minX(), r.maxY()}), applyToPoint({r.maxX(), r.maxY()})};
    double x1 = corners[0].x, x2 = x1, y1 = corners[0].y, y2 = y1;
    for (const Point& p : corners) {
        x1 = std::min(x1, p.x);
        x2 = std::max(x2, p.x);
        y1 = std::min(y1, p.y);
        y2 = std::max(y2, p.y);
    }
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

Transform3D Transform3D::makeTranslation(double tx, double ty, double tz) {
    Transform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

Transform3D Transform3D::makeScale(double sx, double sy, double sz) {
    Transform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

Transform3D Transform3D::makeRotation(double radians, double x, double y, double z) {
    double length = std::sqrt(x * x + y * y + z * z);
    // An axis without a usable length has no direction to normalize, so the default transform is
    // returned in place of dividing by zero.
    if (length == 0 || !std::isfinite(length)) return Transform3D();
    x /= length;
    y /= length;
    z /= length;
    double c = std::cos(radians), s = std::sin(radians), t = 1 - c;
    Transform3D r;
    r.m11 = t * x * x + c;
    r.m12 = t * x * y + z * s;
    r.m13 = t * x * z - y * s;
    r.m21 = t * x * y - z * s;
    r.m22 = t * y * y + c;
    r.m23 = t * y * z + x * s;
    r.m31 = t * x * z + y * s;
    r.m32 = t * y * z - x * s;
    r.m33 = t * z * z + c;
    return r;
}

Transform3D Transform3D::makePerspective(double eyeDistance) {
    Transform3D t;
    // Puts depth into w as -z / eyeDistance, so points nearer the eye come out larger after the
    // division. A distance of 0 means no perspective.
    if (eyeDistance != 0) t.m34 = -1.0 / eyeDistance;
    return t;
}

Transform3D Transform3D::makeAffineTransform(const AffineTransform& a) {
    Transform3D t;
    t.m11 = a.a;
    t.m12 = a.b;
    t.m21 = a.c;
    t.m22 = a.d;
    t.m41 = a.tx;
    t.m42 = a.ty;
    return t;
}

bool Transform3D::isAffine() const {
    // The comparisons are exact, so a tiny rounding residue from a rotation is enough to answer
    // false.
    return m13 == 0 && m14 == 0 && m23 == 0 && m24 == 0 && m31 == 0 && m32 == 0 && m33 == 1 &&
           m34 == 0 && m43 == 0 && m44 == 1;
}

// Drops the other entries without checking them; the result is equivalent just when isAffine
// holds.
AffineTransform Transform3D::affineTransform() const { return {m11, m12, m21, m22, m41, m42}; }

Transform3D Transform3D::translate(double tx, double ty, double tz) const {
    return makeTranslation(tx, ty, tz).concat(*this);
}
Transform3D Transform3D::scale(double sx, double sy, double sz) const {
    return makeScale(sx, sy, sz).concat(*this);
}
Transform3D Transform3D::rotate(double radians, double x, double y, double z) const {
    return makeRotation(radians, x, y, z).concat(*this);
}

// Row i of this matrix times column j of n, the same order as the 2D concat.
Transform3D Transform3D::concat(const Transform3D& n) const {
    const double a[4][4] = {
        {m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}};
    const double b[4][4] = {{n.m11, n.m12, n.m13, n.m14},
                            {n.m21, n.m22, n.m23, n.m24},
                            {n.m31, n.m32, n.m33, n.m34},
                            {n.m41, n.m42, n.m43, n.m44}};
    double r[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    }
    return {r[0][0], r[0][1], r[0][2], r[0][3], r[1][0], r[1][1], r[1][2], r[1][3],
            r[2][0], r[2][1], r[2][2], r[2][3], r[3][0], r[3][1], r[3][2], r[3][3]};
}

// The point is taken to lie at z = 0, so the third row plays no part. makePerspective alone
// therefore leaves it in place; the effect appears once a rotation or z translation put before it
// carries m34 into m14, m24 or m44.
Point Transform3D::applyToPoint(Point p) const {
    double x = p.x * m11 + p.y * m21 + m41;
    double y = p.x * m12 + p.y * m22 + m42;
    double w = p.x * m14 + p.y * m24 + m44;
    // With w 0 the point has no finite projection, so the undivided coordinates are returned.
    if (w == 0) return {x, y};
    return {x / w, y / w};
}

}  // namespace pf
