#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <cstdint>

// One resolution a display can be driven at. Equal when the sizes are.
class PFDisplayMode final : public pf::Object {
public:
    PFDisplayMode(uint32_t width, uint32_t height) : _width(width), _height(height) {}
    static pf::Ref<PFDisplayMode> modeWithSize(uint32_t width, uint32_t height);

    uint32_t width() const { return _width; }
    uint32_t height() const { return _height; }

    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override { return size_t(_width) << 16 ^ _height; }
    std::string description() const override;

private:
    ~PFDisplayMode() override = default;
    uint32_t _width, _height;
};

// Code that reaches the screen mode through this header keeps working.
#include "platform/graphics/PFScreenMode.h"
