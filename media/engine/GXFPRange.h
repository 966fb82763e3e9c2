#pragma once

#include "platform/base/Object.h"

// A stretch of an item in seconds, as 32-bit floats: the engine keeps one per interstitial that
// may not be skipped.
class GXFPRange final : public pf::Object {
public:
    GXFPRange(float location, float length) : _location(location), _length(length) {}

    float location() const { return _location; }
    float length() const { return _length; }
    // Both ends included; NO when any operand is NaN.
    bool rangeIncludesLocation(float x) const;

    std::string description() const override;

private:
    ~GXFPRange() override = default;
    const float _location;
    const float _length;
};
