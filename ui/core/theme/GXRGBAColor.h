#pragma once

#include "platform/base/Object.h"

// An immutable device-RGB colour: red, green, blue and alpha, each 0 to 1 as given (not clamped).
// It stands in for the drawing layer's colour class, whose constructor and accessors it shares,
// until that layer is part of the build; the text attributes and the theme only pass it on.
class GXRGBAColor final : public pf::Object {
public:
    GXRGBAColor(double red, double green, double blue, double alpha)
        : _red(red), _green(green), _blue(blue), _alpha(alpha) {}

    double red() const { return _red; }
    double green() const { return _green; }
    double blue() const { return _blue; }
    double alpha() const { return _alpha; }

    bool isEqual(const pf::Object& other) const override;
    std::string description() const override;

private:
    ~GXRGBAColor() override = default;

    double _red, _green, _blue, _alpha;
};
