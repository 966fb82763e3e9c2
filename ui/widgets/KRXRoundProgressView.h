#pragma once

#include "ui/core/controls/GXControl.h"

#include <array>

class KRXImage;
namespace pf {
class DisplayLink;
class Timer;
}

// A round progress indicator: while no value has come it turns into a spinner after half a
// second; once values come it shows a pie of the value over its background picture, gliding to
// each change over 0.2 s. Style 0 is plain (with a small white square in the middle), 1 shadowed.
class KRXRoundProgressView : public GXControl {
public:
    explicit KRXRoundProgressView(uint32_t style = 0);

    uint32_t style() const { return _style; }
    // Plain storage: the pictures stay those of the first style.
    void setStyle(uint32_t style) { _style = style; }
    float progress() const { return _progress; }
    // Held to 0...1.
    void setProgress(float progress);
    // The value drawn now: the animated one while a change glides.
    float displayedProgress() const { return _animating ? _animatedValue : _progress; }
    bool isAnimating() const { return _animating; }

    GXControl* spinnerLayer() const { return _spinnerLayer.get(); }
    GXControl* spinnerFillLayer() const { return _spinnerFillLayer.get(); }
    KRXImage* bgImage() const { return _bgImage.get(); }
    KRXImage* fillImage() const { return _fillImage.get(); }
    KRXImage* spinnerImage() const { return _spinnerImage.get(); }
    KRXImage* spinnerOverlayImage() const { return _spinnerOverlayImage.get(); }
    pf::Timer* spinnerTimer() const { return _spinnerTimer.get(); }

    // The background picture's pixel size, whatever is proposed.
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    void controlWasDeactivated() override;

    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

protected:
    ~KRXRoundProgressView() override;

private:
    void _spinnerTimerHandler();
    void _setSpinnerAnimating(bool animating);
    void _animateValueOnDisplayLink();
    void stopValueAnimation();

    std::array<float, 4> whiteColorComponents{1, 1, 1, 1};
    float _animatedStartValue = 0;
    float _animatedValue = 0;
    bool _animating = false;
    bool _progressInitialized = false;
    double _animationEndTime = 0;
    double _animationStartTime = 0;
    pf::Ref<pf::DisplayLink> _displayLink;
    uint32_t _style = 0;
    float _progress = 0;
    pf::Ref<GXControl> _spinnerLayer;
    pf::Ref<GXControl> _spinnerFillLayer;
    pf::Ref<KRXImage> _bgImage;
    pf::Ref<KRXImage> _fillImage;
    pf::Ref<KRXImage> _spinnerImage;
    pf::Ref<KRXImage> _spinnerOverlayImage;
    pf::Ref<pf::Timer> _spinnerTimer;
};
