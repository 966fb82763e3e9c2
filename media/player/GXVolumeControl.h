#pragma once

#include "ui/core/controls/GXControl.h"

class GXImageControl;
class GXPercentageIndicatorLayer;

// The on-screen volume overlay: a speaker picture, on or off, under a bar of 16 segments.
// Main thread.
class GXVolumeControl final : public GXControl {
public:
    GXVolumeControl();

    void layoutSubcontrols() override;
    // 0 to 1; crossing 0 swaps the speaker picture.
    void setVolume(float volume);
    float volume() const;

    GXPercentageIndicatorLayer* percentageIndicatorLayer() const { return _percentageIndicatorLayer.get(); }
    GXImageControl* speakerOnLayer() const { return _speakerOnLayer.get(); }
    GXImageControl* speakerOffLayer() const { return _speakerOffLayer.get(); }

private:
    ~GXVolumeControl() override;

    pf::Ref<GXPercentageIndicatorLayer> _percentageIndicatorLayer;
    pf::Ref<GXImageControl> _speakerOnLayer;
    pf::Ref<GXImageControl> _speakerOffLayer;
};
