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

// A size the main screen can take; setting one sets the display's mode of that size.
class PFScreenMode final : public pf::Object {
public:
    explicit PFScreenMode(pf::Size size) : _size(size) {}
    pf::Size size() const { return _size; }

    bool isEqual(const pf::Object& other) const override;
    std::string description() const override;

private:
    ~PFScreenMode() override = default;
    pf::Size _size;
};
