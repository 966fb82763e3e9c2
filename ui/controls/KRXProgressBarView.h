#pragma once

#include "ui/controls/GXPercentageIndicatorLayer.h"

// The thin progress bar of channel pages and of rows with a progress accessory: caps and a
// centre in an "on" and an "off" picture. Pages use the pictures drawn for scaling; rows use
// the plain ones.
class KRXProgressBarView : public GXPercentageIndicatorLayer {
public:
    KRXProgressBarView() : KRXProgressBarView(false) {}
    explicit KRXProgressBarView(bool scaledAssets);

protected:
    ~KRXProgressBarView() override = default;
};
