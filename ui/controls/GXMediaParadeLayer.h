#pragma once

#include "platform/base/Geometry.h"
#include "platform/graphics/AnimationDelegate.h"
#include "ui/core/controls/GXControl.h"

#include <vector>

class GXImageLoader;
class GXReflectedImageControl;
class KRXImage;

// The parade's moving part: up to five reflected pictures marching along a fixed path in
// perspective, turning about the vertical axis, each replaced by the next from the provider when
// it reaches the end. All motion is the compositor's; no timer runs.
class GXMediaParadeLayer : public GXControl {
public:
    static constexpr const char* kAnimationKey = "marchForward";
    // Seconds per keyframe; a picture crosses the path in five of them.
    static constexpr double kStepDuration = 4.5;

    GXMediaParadeLayer();

    GXImageLoader* provider() const;
    void setProvider(GXImageLoader* provider);
    static int32_t maxImages() { return 5; }
    // Null or empty removes every picture.
    void setImages(const std::vector<pf::Ref<KRXImage>>& images);
    bool paused() const { return _paused; }
    void setPaused(bool paused);

    pf::Size animationBounds() const { return _animationBounds; }
    pf::Size maxImageBounds() const { return _maxImageBounds; }

    void layoutSubcontrols() override;
    void animationDidStopFinished(pf::Animation& animation, bool finished);

protected:
    ~GXMediaParadeLayer() override;

private:
    void _updateKeyframes();
    void _updateAnimations();
    void _updateAnimationForImageLayerWithTimeOffset(GXReflectedImageControl& control, double offset);
    pf::Ref<GXReflectedImageControl> _addLayerForImage(const pf::Ref<KRXImage>& image);

    pf::Size _animationBounds;
    pf::Size _maxImageBounds;
    bool _paused = false;
};
