/*
 * Covers rectangles, 2D affine transforms and 3D transforms. The rectangle tests fix how negative
 * sizes, empty and null rectangles and shared edges behave; the transform tests fix the order in
 * which chained operations act on a point and tie the 3D form to the affine one. Exact comparison
 * is used where the arithmetic is exact, and a tolerance mostly where sines and cosines enter.
 */
#include "platform/base/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Needed because the cosine of M_PI / 2 comes out as a tiny nonzero number, not 0.
void expectNear(pf::Point a, pf::Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

}  // namespace

TEST(Geometry, RectEdgesReadNegativeSizesAsStandardized) {
    // A width of -4 from x = 10 spans 6 to 10, so the accessors report the same edges as
    // standardized().
    pf::Rect r(10, 20, -4, 6);
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.midX(), 8);
    EXPECT_EQ(r.minY(), 20);
    EXPECT_EQ(r.maxY(), 26);
    EXPECT_EQ(r.width(), 4);
    EXPECT_EQ(r.standardized(), pf::Rect(6, 20, 4, 6));
    // Zero width makes a rectangle empty, yet it still has a position and so is not null.
    EXPECT_TRUE(pf::Rect(1, 1, 0, 5).isEmpty());
    EXPECT_FALSE(pf::Rect(1, 1, 0, 5).isNull());
    EXPECT_TRUE(pf::Rect::null.isNull());
    EXPECT_TRUE(pf::Rect::null.isEmpty());
    EXPECT_TRUE(pf::Rect::infinite.containsRect(pf::Rect(-1e12, 5, 2e12, 1)));
}

TEST(Geometry, ContainmentIntersectionAndUnion) {
    pf::Rect a(0, 0, 10, 10);
    struct Case {
        pf::Rect b;
        bool intersects;
        pf::Rect intersection;
        pf::Rect unionRect;
    };
    // A shared edge yields a zero-width intersection with a position, whereas separate rectangles
    // yield null. The fifth row's b standardizes to {5, 5, 10, 2} before it is clipped to 5 wide.
    // Null adds nothing to a union.
    const Case cases[] = {
        {{5, 5, 10, 10}, true, {5, 5, 5, 5}, {0, 0, 15, 15}},
        {{2, 2, 3, 3}, true, {2, 2, 3, 3}, {0, 0, 10, 10}},
        {{10, 0, 5, 5}, false, {10, 0, 0, 5}, {0, 0, 15, 10}},  // touching edges share no area
        {{20, 20, 1, 1}, false, pf::Rect::null, {0, 0, 21, 21}},
        {{15, 5, -10, 2}, true, {5, 5, 5, 2}, {0, 0, 15, 10}},
        {pf::Rect::null, false, pf::Rect::null, {0, 0, 10, 10}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a.intersects(c.b), c.intersects) << c.b.description();
        EXPECT_EQ(c.b.intersects(a), c.intersects) << c.b.description();
        EXPECT_EQ(a.intersection(c.b), c.intersection) << c.b.description();
        EXPECT_EQ(a.unionWith(c.b), c.unionRect) << c.b.description();
    }
    EXPECT_TRUE(a.containsPoint({0, 0}));
    EXPECT_TRUE(a.containsPoint({9.99, 5}));
    // Points on the minimum edges are inside and those on the maximum edges outside, but a
    // rectangle reaching the maximum edges still counts as contained.
    EXPECT_FALSE(a.containsPoint({10, 5}));
    EXPECT_TRUE(a.containsRect({0, 0, 10, 10}));
    EXPECT_FALSE(a.containsRect({1, 1, 10, 1}));
}

TEST(Geometry, InsetOffsetAndIntegral) {
    pf::Rect a(0, 0, 10, 20);
    EXPECT_EQ(a.insetBy(2, 3), pf::Rect(2, 3, 6, 14));
    EXPECT_EQ(a.insetBy(-1, -1), pf::Rect(-1, -1, 12, 22));
    // Taking 6 from both sides of a width of 10 leaves -2, which gives null and not a flipped
    // rectangle.
    EXPECT_TRUE(a.insetBy(6, 0).isNull());
    // The insets run top, left, bottom, right: width 10 - 2 - 4 = 4 and height 20 - 1 - 3 = 16.
    EXPECT_EQ(a.insetBy(pf::EdgeInsets{1, 2, 3, 4}), pf::Rect(2, 1, 4, 16));
    EXPECT_EQ(a.offsetBy(5, -5), pf::Rect(5, -5, 10, 20));
    // Edges move outwards to whole numbers: x from 0.5..1.7 to 0..2, y from -0.5..0.5 to -1..1.
    EXPECT_EQ(pf::Rect(0.5, -0.5, 1.2, 1).integral(), pf::Rect(0, -1, 2, 2));
    EXPECT_EQ(pf::Rect(1, 1, 2, 2).integral(), pf::Rect(1, 1, 2, 2));
    EXPECT_EQ(pf::Rect(1, 2, 3, 4).description(), "{{1, 2}, {3, 4}}");
}

TEST(Geometry, AffineTransformsComposeInOrderAndInvert) {
    // translate() applies the translation first, then the receiver.
    auto t = pf::AffineTransform::makeScale(2, 3).translate(1, 1);
    expectNear(t.applyToPoint({0, 0}), {2, 3});
    // concat() applies the receiver first, so the origin moves to (1, 1) and is then scaled to (2,
    // 3).
    auto u = pf::AffineTransform::makeTranslation(1, 1).concat(pf::AffineTransform::makeScale(2, 3));
    EXPECT_EQ(t, u);
    auto r = pf::AffineTransform::makeRotation(M_PI / 2);
    expectNear(r.applyToPoint({1, 0}), {0, 1});
    auto combined = pf::AffineTransform::identity().translate(5, -2).rotate(0.3).scale(2, 0.5);
    auto back = combined.concat(combined.invert());
    expectNear(back.applyToPoint({7, 11}), {7, 11});
    EXPECT_TRUE(pf::AffineTransform().isIdentity());
    auto singular = pf::AffineTransform::makeScale(0, 1);
    EXPECT_FALSE(singular.isInvertible());
    // A transform without an inverse comes back unchanged, so callers that need a real inverse
    // must ask isInvertible() first.
    EXPECT_EQ(singular.invert(), singular);
    EXPECT_EQ(pf::AffineTransform::makeTranslation(9, 9).applyToSize({2, 3}), (pf::Size{2, 3}));
    // The result is the box around the turned corners: the quarter turn sends (x, y) to (-y, x),
    // giving x from -1 to 0 and y from 0 to 2.
    pf::Rect box = r.applyToRect({0, 0, 2, 1});
    EXPECT_NEAR(box.minX(), -1, 1e-9);
    EXPECT_NEAR(box.width(), 1, 1e-9);
    EXPECT_NEAR(box.height(), 2, 1e-9);
}

TEST(Geometry, Transform3D) {
    EXPECT_TRUE(pf::Transform3D::identity().isIdentity());
    auto z = pf::Transform3D::makeRotation(M_PI / 2, 0, 0, 1);
    expectNear(z.applyToPoint({1, 0}), {0, 1});
    // Around z the 3D rotation is the affine one.
    auto affine = pf::AffineTransform::makeRotation(0.7).translate(3, 4);
    auto lifted = pf::Transform3D::makeAffineTransform(affine);
    EXPECT_TRUE(lifted.isAffine());
    // The axis has length 2 on purpose: it must be normalized to give the same turn as a unit
    // axis. A zero axis has no direction and gives the identity below.
    auto same = pf::Transform3D::makeRotation(0.7, 0, 0, 2).translate(3, 4, 0);
    expectNear(same.applyToPoint({1, 2}), affine.applyToPoint({1, 2}));
    EXPECT_EQ(pf::Transform3D::makeRotation(1, 0, 0, 0), pf::Transform3D());
    auto s = pf::Transform3D::makeScale(2, 2, 1).translate(1, 0, 0);
    expectNear(s.applyToPoint({0, 0}), {2, 0});
    EXPECT_NE(s, pf::Transform3D());
    auto p = pf::Transform3D::makePerspective(500);
    EXPECT_DOUBLE_EQ(p.m34, -1.0 / 500);
    EXPECT_FALSE(p.isAffine());
    // Tilting about y under perspective moves a point towards the centre.
    auto tilted = pf::Transform3D::makeRotation(M_PI / 4, 0, 1, 0).concat(p);
    // The 45-degree turn alone brings x to about 70.7; the perspective divide then rescales it by
    // its depth, so just an upper bound is checked.
    EXPECT_LT(std::fabs(tilted.applyToPoint({100, 0}).x), 100);
}
