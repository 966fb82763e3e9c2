/*
 * Evaluates cubic Bézier easing curves. The presets and the lookup by name all build their object
 * through withControlPoints(). solve() searches for the curve parameter whose x is the linear
 * progress, then returns the y at that parameter; the two static helpers work on one coordinate at
 * a time.
 */
#include "platform/graphics/TimingFunction.h"

#include <cmath>
#include <cstdio>

namespace pf {

TimingFunction::TimingFunction(double x1, double y1, double x2, double y2)
    : _x1(x1), _y1(y1), _x2(x2), _y2(y2) {}

Ref<TimingFunction> TimingFunction::withControlPoints(double x1, double y1, double x2, double y2) {
    return make<TimingFunction>(x1, y1, x2, y2);
}

Ref<TimingFunction> TimingFunction::linear() { return withControlPoints(0, 0, 1, 1); }
Ref<TimingFunction> TimingFunction::easeIn() { return withControlPoints(0.42, 0, 1, 1); }
Ref<TimingFunction> TimingFunction::easeOut() { return withControlPoints(0, 0, 0.58, 1); }
Ref<TimingFunction> TimingFunction::easeInEaseOut() { return withControlPoints(0.42, 0, 0.58, 1); }
Ref<TimingFunction> TimingFunction::defaultTiming() { return withControlPoints(0.25, 0.1, 0.25, 1); }

Ref<TimingFunction> TimingFunction::named(std::string_view name) {
    if (name == "linear") return linear();
    if (name == "easeIn") return easeIn();
    if (name == "easeOut") return easeOut();
    if (name == "easeInEaseOut") return easeInEaseOut();
    if (name == "default") return defaultTiming();
    return nullptr;
}

static double bezier(double t, double p1, double p2) {
    // B(t) with end points 0 and 1.
    double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

// The derivative of bezier() with respect to t, by which the Newton step in solve() divides.
static double bezierSlope(double t, double p1, double p2) {
    double u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

double TimingFunction::solve(double x) const {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    // With both control points on the diagonal, x and y are equal all along the curve.
    if (_x1 == _y1 && _x2 == _y2) return x;
    // Newton's method converges fast on these curves; bisection catches the flat spots.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        // For easeInEaseOut at x = 0.5 the first guess t = 0.5 gives 0.1575 + 0.2175 + 0.125 =
        // 0.5, so the loop ends at once with y = 0.5.
        double error = bezier(t, _x1, _x2) - x;
        if (std::fabs(error) < 1e-9) return bezier(t, _y1, _y2);
        double slope = bezierSlope(t, _x1, _x2);
        // Dividing by so small a slope would throw t far away.
        if (std::fabs(slope) < 1e-7) break;
        t -= error / slope;
    }
    // Starts afresh, since Newton may have left t outside 0..1. Halving needs x to grow with t, as
    // it does when x1 and x2 lie in 0..1.
    double lo = 0, hi = 1;
    t = x;
    for (int i = 0; i < 60; ++i) {
        double value = bezier(t, _x1, _x2);
        if (std::fabs(value - x) < 1e-12) break;
        if (value < x) lo = t; else hi = t;
        t = (lo + hi) / 2;
    }
    return bezier(t, _y1, _y2);
}

bool TimingFunction::isEqual(const Object& other) const {
    auto* f = dynamic_cast<const TimingFunction*>(&other);
    return f && f->_x1 == _x1 && f->_y1 == _y1 && f->_x2 == _x2 && f->_y2 == _y2;
}

std::string TimingFunction::description() const {
    char text[96];
    std::snprintf(text, sizeof text, "TimingFunction(%g, %g, %g, %g)", _x1, _y1, _x2, _y2);
    return text;
}

}  // namespace pf
