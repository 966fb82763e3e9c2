#pragma once

#include "platform/base/Object.h"

// An immutable device-RGB colour with four float components between 0 and 1 (not clamped).
// It stands in for the platform's colour class until the drawing layer offers one; the text
// attributes and the theme only pass it on.
class GXRGBAColor final : public pf::Object {
public:
    GXRGBAColor(float red, float green, float blue, float alpha)
        : _red(red), _green(green), _blue(blue), _alpha(alpha) {}

    float red() const { return _red; }
    float green() const { return _green; }
    float blue() const { return _blue; }
    float alpha() const { return _alpha; }

    bool isEqual(const pf::Object& other) const override;
    std::string description() const override;

private:
    ~GXRGBAColor() override = default;

    float _red, _green, _blue, _alpha;
};
