#pragma once

#include "ui/core/controls/GXControl.h"

class GXImageControl;
class KRXImage;

// The picture shown during trick play, at a little over half the screen's size, fading from one
// frame to the next.
class HNSkipAssetVisualControl final : public GXControl {
public:
    HNSkipAssetVisualControl();

    void setImage(pf::Ref<KRXImage> image);
    KRXImage* image() const;
    GXImageControl* imageControl() const { return _imageControl.get(); }
    void layoutSubcontrols() override;

    // The share of each side of the control the picture's frame takes.
    static constexpr double kFrameScale = 0.581;

private:
    ~HNSkipAssetVisualControl() override = default;
    pf::Ref<GXImageControl> _imageControl;
};
