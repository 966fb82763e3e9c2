#pragma once

#include "ui/controls/GXPosterOverlayControl.h"

// The overlay of super-showcase posters: its text lines sit at fixed shares of the overlay's
// height (lower when the overlay covers little of the poster), and its badge shows beside the
// texts only on overlays that cover more than a quarter of the poster.
class GXPosterSuperShowcaseOverlayControl final : public GXPosterOverlayControl {
public:
    double horizontalPaddingFactor() const override { return 0.03756; }

    // The flows, public so that a poster (and its tests) can run one on a given frame.
    void layoutTextThenBadge(const pf::Rect& frame, const pf::Rect& bounds, bool setFrames) override;
    void layoutBadgeThenText(const pf::Rect& frame, const pf::Rect& bounds, bool setFrames) override;
    void layoutTopToBottom(const pf::Rect& frame, const pf::Rect& bounds, bool setFrames, bool horizontal) override;

protected:
    ~GXPosterSuperShowcaseOverlayControl() override = default;

private:
    enum class Align { Left, Right, Centre };
    // Places the subtitle (when `withSubtitle`) on the first line and the title after it.
    void placeTexts(const pf::Rect& frame, const pf::Rect& bounds, bool withSubtitle, Align align, bool setFrames);
};
