#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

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
