#pragma once

#include "ui/controllers/GXController.h"

class GXTextControl;
class GXWaitPromptControl;
namespace pf {
class Timer;
}

// The countdown before the wireless receiver's conference-room display starts by itself: a wait
// prompt and a line telling how to stay. After 10 s the conference-room screen takes this one's
// place; Menu or Top Menu before that stops the countdown and leaves as usual. Main thread.
class KRXOlventCRDModeAutostartController final : public GXController {
public:
    static constexpr double kCountdownSeconds = 10.0;

    KRXOlventCRDModeAutostartController();

    GXWaitPromptControl* prompt() const { return _prompt.get(); }
    GXTextControl* subtext() const { return _subtext.get(); }
    bool isCountingDown() const { return bool(_countdownTimer); }

    void wasPushed() override;
    void wasPopped() override;
    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

    void _enterCRDMode();

private:
    ~KRXOlventCRDModeAutostartController() override;
    void stopCountdown();

    pf::Ref<GXWaitPromptControl> _prompt;
    pf::Ref<GXTextControl> _subtext;
    pf::Ref<pf::Timer> _countdownTimer;
};
