#pragma once

#include "ui/core/controls/GXControl.h"

#include <algorithm>

// The thin progress bar a channel's rows and pages show. The frameworks only use this much of
// it: a percentage, its fitting size and its alpha (a GXControl's); the bar's drawing belongs to
// the channel pages.
class KRXProgressBarView : public GXControl {
public:
    KRXProgressBarView() = default;

    float percentage() const { return _percentage; }
    void setPercentage(float percentage) {
        percentage = std::clamp(percentage, 0.0f, 100.0f);
        if (percentage == _percentage) return;
        _percentage = percentage;
        setNeedsDisplay();
    }
    // The bar fills what it is offered.
    pf::Size sizeThatFits(pf::Size proposed) const override { return proposed; }

protected:
    ~KRXProgressBarView() override = default;

private:
    float _percentage = 0;
};
