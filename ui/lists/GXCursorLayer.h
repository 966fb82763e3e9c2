#pragma once

#include "platform/graphics/PFLayer.h"

namespace pf {
class Image;
}

// The multi-part focus cursor layer: a left edge, a right edge and a centre stretched between
// them. Only the parts the framework's round cursor sets are here so far; the lists library
// grows it.
class GXCursorLayer : public PFLayer {
public:
    GXCursorLayer() = default;

    pf::Image* leftEdge() const { return _leftEdge.get(); }
    virtual void setLeftEdge(pf::Ref<pf::Image> image) { _leftEdge = std::move(image); }
    pf::Image* rightEdge() const { return _rightEdge.get(); }
    virtual void setRightEdge(pf::Ref<pf::Image> image) { _rightEdge = std::move(image); }
    pf::Image* centerImage() const { return _centerImage.get(); }
    virtual void setCenterImage(pf::Ref<pf::Image> image) { _centerImage = std::move(image); }

    // Sets the three images for a style.
    virtual void applyMapForCornerRadius(float cornerRadius) { (void)cornerRadius; }

protected:
    ~GXCursorLayer() override = default;

private:
    pf::Ref<pf::Image> _leftEdge;
    pf::Ref<pf::Image> _rightEdge;
    pf::Ref<pf::Image> _centerImage;
};
