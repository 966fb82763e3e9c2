#pragma once

#include "platform/base/Object.h"

// An immutable device-RGB colour: red, green, blue and alpha, each 0 to 1 as given (not clamped).
class PFColor final : public pf::Object {
public:
    PFColor(double red, double green, double blue, double alpha)
        : _red(red), _green(green), _blue(blue), _alpha(alpha) {}

    static pf::Ref<PFColor> colorWithRGBA(double red, double green, double blue, double alpha);

    double red() const { return _red; }
    double green() const { return _green; }
    double blue() const { return _blue; }
    double alpha() const { return _alpha; }

    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

private:
    ~PFColor() override = default;

    double _red, _green, _blue, _alpha;
};
