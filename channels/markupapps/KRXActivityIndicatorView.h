#pragma once

#include "ui/core/controls/GXControl.h"

class GXWaitPromptControl;
namespace pf {
class Timer;
}

// The spinner of a loading template. Its wait prompt appears only once the indicator has been on
// screen for the theme's page-load spinner delay, so a quick load shows no spinner at all.
class KRXActivityIndicatorView final : public GXControl {
public:
    KRXActivityIndicatorView() = default;

    GXWaitPromptControl* waitPrompt() const { return _waitPromptView.get(); }
    // A prompt on show is swapped on screen; one not yet shown is only kept.
    void setWaitPrompt(pf::Ref<GXWaitPromptControl> prompt);

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;

private:
    ~KRXActivityIndicatorView() override;

    void _initialDelayTimerFired();

    pf::Ref<GXWaitPromptControl> _waitPromptView;
    // The run loop owns the pending timer.
    pf::Weak<pf::Timer> _initialDelayTimer;
};
