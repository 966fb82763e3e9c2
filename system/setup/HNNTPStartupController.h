#pragma once

#include "ui/controllers/GXController.h"

class GXTextControl;
class GXWaitPromptControl;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// The wait at start-up while the box's clock has not been set from the network, so that store
// and channel requests that need a right date do not fail. The screen takes itself away once the
// time is right, the time changes or the network goes; Menu dismisses it and is remembered.
// Main thread.
class HNNTPStartupController final : public GXController {
public:
    static constexpr double kCheckDelay = 1.0;

    HNNTPStartupController();

    void wasPushed() override;
    void wasPopped() override;
    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

    GXWaitPromptControl* promptAndSpinner() const { return _promptAndSpinner.get(); }
    GXTextControl* subtext() const { return _subtext.get(); }

    void _checkForNetworkTimeAfterPosted();
    void _timeChangeNotification(pf::Notification* notification);
    void _networkChanged(pf::Notification* notification);

private:
    ~HNNTPStartupController() override;
    // Off the stack, whether on top or below another screen.
    void leave();
    bool isTopOfStack() const;

    pf::Ref<GXWaitPromptControl> _promptAndSpinner;
    pf::Ref<GXTextControl> _subtext;
    pf::Ref<pf::Timer> _checkTimer;
};
