#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>

// One corner badge of a poster: where it stands and how far from the corner (a normalised size).
class GXPosterBadgeInfo final : public pf::Object {
public:
    GXPosterBadgeInfo() = default;

    int32_t position() const { return _position; }
    void setPosition(int32_t position) { _position = position; }
    GXControl* badge() const { return _badge.get(); }
    void setBadge(pf::Ref<GXControl> badge) { _badge = std::move(badge); }
    pf::Size inset() const { return _inset; }
    void setInset(pf::Size inset) { _inset = inset; }

private:
    ~GXPosterBadgeInfo() override = default;

    int32_t _position = 0;
    pf::Ref<GXControl> _badge;
    pf::Size _inset;
};
