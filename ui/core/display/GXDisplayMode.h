#pragma once

#include "platform/base/Object.h"

#include <cstdint>

class PFDisplayMode;

// One resolution at one refresh rate, plain or offered only while virtual modes are allowed.
class GXDisplayMode final : public pf::Object {
public:
    GXDisplayMode(pf::Ref<PFDisplayMode> displayMode, double refreshRate, bool isVirtual);

    PFDisplayMode* displayMode() const { return _displayMode.get(); }
    uint32_t width() const;
    uint32_t height() const;
    double refreshRate() const { return _refreshRate; }
    bool isVirtual() const { return _isVirtual; }
    uint32_t bitsPerPixel() const { return 32; }
    bool interlaced() const { return false; }
    bool safe() const { return true; }
    bool safeForHardware() const { return true; }

    // Same platform mode and exactly the same rate; the virtual flag is not compared.
    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

private:
    ~GXDisplayMode() override;

    pf::Ref<PFDisplayMode> _displayMode;
    double _refreshRate;
    bool _isVirtual;
};
