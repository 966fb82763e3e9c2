#pragma once

#include "ui/controls/GXPercentageIndicatorLayer.h"

// The shell's grey progress bar: a percentage indicator in the theme's grey pieces, with a
// rounded end cap riding on the front of the filled part.
class GXProgressBarWidget : public GXPercentageIndicatorLayer {
public:
    GXProgressBarWidget();

    GXImageControl* centerEndCapLayer() const { return _centerEndCapLayer.get(); }
    void layoutSubcontrols() override;

protected:
    ~GXProgressBarWidget() override;

private:
    pf::Ref<GXImageControl> _centerEndCapLayer;
};
