#pragma once

#include "platform/base/Object.h"

#include <string_view>

namespace pf {

// Maps the linear progress of an animation (0 to 1) onto eased progress through a cubic Bézier
// curve from (0, 0) to (1, 1) with two control points.
class TimingFunction final : public Object {
public:
    TimingFunction(double x1, double y1, double x2, double y2);

    static Ref<TimingFunction> withControlPoints(double x1, double y1, double x2, double y2);
    static Ref<TimingFunction> linear();
    static Ref<TimingFunction> easeIn();
    static Ref<TimingFunction> easeOut();
    static Ref<TimingFunction> easeInEaseOut();
    // The curve implicit animations use when the transaction names none.
    static Ref<TimingFunction> defaultTiming();
    // "linear", "easeIn", "easeOut", "easeInEaseOut" or "default"; null for any other name.
    static Ref<TimingFunction> named(std::string_view name);

    double x1() const { return _x1; }
    double y1() const { return _y1; }
    double x2() const { return _x2; }
    double y2() const { return _y2; }

    // Eased progress for linear progress t (clamped to 0..1).
    double solve(double t) const;

    bool isEqual(const Object& other) const override;
    std::string description() const override;

private:
    ~TimingFunction() override = default;

    double _x1, _y1, _x2, _y2;
};

}  // namespace pf
