#pragma once

#include "ui/controllers/GXController.h"

#include <string>

class GXWaitPromptControl;
namespace pf {
class Timer;
}

// A screen that shows a spinner with a text while something is awaited. With a reveal interval
// it stays invisible until that long after its latest activation, so short waits show nothing.
class GXTextWithSpinnerController : public GXController {
public:
    // The title is not shown (the screen has no header). Intervals below the shortest check
    // (0.2 s) show the screen at once.
    GXTextWithSpinnerController(const std::string& title, const std::string& text,
                                bool isNetworkDependent = false, double revealAfter = 0);

    GXWaitPromptControl* prompt() const { return _prompt.get(); }
    double revealInterval() const { return _revealInterval; }

    bool isNetworkDependent() override { return _isNetworkDependent; }
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;

protected:
    ~GXTextWithSpinnerController() override;

private:
    void _checkActivationState();
    void stopRevealTimer();

    pf::Ref<pf::Timer> _revealTimer;
    double _revealInterval = 0;
    double _activatedAt = 0;  // the uptime of the latest activation
    pf::Ref<GXWaitPromptControl> _prompt;
    bool _isNetworkDependent;
};
