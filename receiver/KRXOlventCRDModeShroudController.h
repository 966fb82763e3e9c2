#pragma once

#include "ui/controllers/GXController.h"

#include <string>

class KRXOlventCRDModeMessageControl;
class KRXOlventCRDModeShroud;
namespace pf {
class Notification;
}

// The conference-room display: the full-screen card the box shows instead of its menus while
// it waits to be sent to. It keeps software-update checks away while it is up and announces
// "CRDShroudDismissed" when it goes. With parental controls asking for the mode, leaving it
// takes the passcode. Main thread.
class KRXOlventCRDModeShroudController : public GXController {
public:
    static constexpr const char* kLabel = "CRDModeShroudController";
    static constexpr const char* kDismissedNotification = "CRDShroudDismissed";

    // Shows the card (or the countdown before it) when the mode is on, parental controls let
    // it show and it is not on top already.
    static void autoshowIfNeeded();
    // The receiver's answer to the screen saver and the countdown; lives until exit.
    static KRXOlventCRDModeShroud* sharedShroud();

    KRXOlventCRDModeShroudController();

    KRXOlventCRDModeMessageControl* message() const { return _message.get(); }
    bool shouldRequestPINBeforeExit() const { return _shouldRequestPINBeforeExit; }

    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;
    void wasPushed() override;
    void wasPopped() override;
    bool suppressAutoDismissableDialogs() override { return true; }
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

    void _requestPINBeforeExit();

protected:
    ~KRXOlventCRDModeShroudController() override;

private:
    void _parentalControlPasscodeSuccessful(pf::Notification* notification);
    void _parentalControlPasscodeCancel(pf::Notification* notification);
    void _stopObservingPasscode();
    void _wentAway();

    pf::Ref<KRXOlventCRDModeMessageControl> _message;
    bool _shouldRequestPINBeforeExit = false;
    bool _holdingOffUpdates = false;
    pf::Weak<GXController> _passcodeController;
};
