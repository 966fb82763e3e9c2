#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>

class KRXImage;
namespace pf {
class Image;
class TimingFunction;
}

// A stretchable picture of nine parts (four corners, four edges and a centre) with two
// one-pixel decoration lines, laid out over the control's bounds. Its artwork is drawn for a
// screen of `sourceArtSceneHeight` lines and scaled to the current one; the parts animate
// their frames and the control its own geometry and opacity. The focus cursor and the
// selection lozenges are made of it.
class GXMultiPartWidgetLayer : public GXControl {
public:
    GXMultiPartWidgetLayer();

    void setTopRightCorner(pf::Ref<KRXImage> image);
    void setTopEdge(pf::Ref<KRXImage> image);
    void setTopLeftCorner(pf::Ref<KRXImage> image);
    void setRightEdge(pf::Ref<KRXImage> image);
    void setBottomRightCorner(pf::Ref<KRXImage> image);
    void setBottomEdge(pf::Ref<KRXImage> image);
    void setBottomLeftCorner(pf::Ref<KRXImage> image);
    void setLeftEdge(pf::Ref<KRXImage> image);
    void setCenterImage(pf::Ref<KRXImage> image);
    void setBottomDeco(pf::Ref<KRXImage> image);
    void setTopDeco(pf::Ref<KRXImage> image);

    // What each part shows now (its layer's contents), null without one.
    pf::Image* topRightCorner() const;
    pf::Image* topEdge() const;
    pf::Image* topLeftCorner() const;
    pf::Image* rightEdge() const;
    pf::Image* bottomRightCorner() const;
    pf::Image* bottomEdge() const;
    pf::Image* bottomLeftCorner() const;
    pf::Image* leftEdge() const;
    pf::Image* centerImage() const;
    pf::Image* bottomDeco() const;
    pf::Image* topDeco() const;

    // The parts, null until their image is first set.
    GXControl* topRightCornerControl() const { return _topRightCornerControl.get(); }
    GXControl* topEdgeControl() const { return _topEdgeControl.get(); }
    GXControl* topLeftCornerControl() const { return _topLeftCornerControl.get(); }
    GXControl* rightEdgeControl() const { return _rightEdgeControl.get(); }
    GXControl* bottomRightCornerControl() const { return _bottomRightCornerControl.get(); }
    GXControl* bottomEdgeControl() const { return _bottomEdgeControl.get(); }
    GXControl* bottomLeftCornerControl() const { return _bottomLeftCornerControl.get(); }
    GXControl* leftEdgeControl() const { return _leftEdgeControl.get(); }
    GXControl* centerControl() const { return _centerControl.get(); }
    GXControl* bottomDecoControl() const { return _bottomDecoControl.get(); }
    GXControl* topDecoControl() const { return _topDecoControl.get(); }

    void clearImageMap();
    // The corners' size on screen: (k x (bottom-right + top-left width), k x (… height)).
    pf::Size edgeSize() const;

    // How far the centre reaches under the edges, as a fraction of the edge's size.
    void setCenterOverlapFactor(float factor);
    float centerOverlapFactorWidth() const { return _centerOverlapFactorWidth; }
    void setCenterOverlapFactorWidth(float factor);
    float centerOverlapFactorHeight() const { return _centerOverlapFactorHeight; }
    void setCenterOverlapFactorHeight(float factor);
    float sourceArtSceneHeight() const { return _sourceArtSceneHeight; }
    void setSourceArtSceneHeight(float height) { _sourceArtSceneHeight = height; }

    bool suppressAnimations() const { return _suppressAnimations; }
    void setSuppressAnimations(bool suppress);
    // Only parts made afterwards are affected.
    void setSuppressAntiAliasingMask(bool suppress) { _suppressAntiAliasingMask = suppress; }
    // Gives the control its own "bounds", "position" and "opacity" animations of the duration and
    // timing below. A subclass with other timing calls it again from its own constructor.
    void updateAnimations();
    virtual double animationDuration() const { return 0.25; }
    virtual pf::Ref<pf::TimingFunction> animationTimingFunction() const;

    void layoutSubcontrols() override;

protected:
    ~GXMultiPartWidgetLayer() override;

    // The screen lines the artwork is scaled to: the interface's height.
    static double screenHeight();

private:
    void _setImageInControl(pf::Ref<KRXImage> image, pf::Ref<GXControl>& part, uint32_t mask);

    bool _suppressAnimations = false;
    bool _suppressAntiAliasingMask = false;
    pf::Ref<GXControl> _topRightCornerControl;
    pf::Ref<GXControl> _topEdgeControl;
    pf::Ref<GXControl> _topLeftCornerControl;
    pf::Ref<GXControl> _rightEdgeControl;
    pf::Ref<GXControl> _bottomRightCornerControl;
    pf::Ref<GXControl> _bottomEdgeControl;
    pf::Ref<GXControl> _bottomLeftCornerControl;
    pf::Ref<GXControl> _leftEdgeControl;
    pf::Ref<GXControl> _centerControl;
    pf::Ref<GXControl> _bottomDecoControl;
    pf::Ref<GXControl> _topDecoControl;
    float _centerOverlapFactorWidth = 0;
    float _centerOverlapFactorHeight = 0;
    float _sourceArtSceneHeight = 720;
};
