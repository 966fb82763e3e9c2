#pragma once

#include "platform/base/Geometry.h"
#include "ui/core/controls/GXControl.h"

#include <string>

namespace pf {
class GraphicsContext;
}

// What a poster asks of the overlay a channel page lays over its artwork: how much of the picture
// it covers, a name for its look (part of the cache names of decorated pictures), and drawing
// itself into a poster's bitmap. Otherwise it is an ordinary control for live display. Channel
// pages supply the real overlays.
class GXPosterOverlayControl : public GXControl {
public:
    GXPosterOverlayControl() = default;

    // The share of the image it covers, 0 to 1.
    virtual float coverPercentage() const = 0;
    virtual std::string overlayID() const = 0;
    virtual void decorateImageInContextRect(pf::GraphicsContext& context, const pf::Rect& rect) = 0;

protected:
    ~GXPosterOverlayControl() override = default;
};
