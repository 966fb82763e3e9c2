#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <functional>
#include <string>

class GXControl;
class GXController;
class GXControllerStack;
class GXWindow;

namespace pf {
class Notification;
}

// Transition styles of a posted dialog.
inline constexpr int64_t kGXDialogStyleCrossfade = 1;
inline constexpr int64_t kGXDialogStyleFadeThroughBlack = 2;
inline constexpr int64_t kGXDialogStyleZoom = 3;

// A control, controller or controller stack shown in a window of its own above the main screen,
// under an identifier by which it is dismissed. The posted dialogs form one list in posting
// order. A modal post (GXModalDialog) runs the run loop until its dialog is dismissed; while any
// modal loop runs, only context menus may be posted as non-modal dialogs.
//
// Posting and dismissing happen on the main thread; the list is guarded by a class-wide lock.
class GXDialog : public pf::Object {
public:
    GXDialog(pf::Ref<GXControl> control, std::string identifier, int64_t style, bool opaque);

    // Non-modal posts return at once.
    static void postDialogWithControlIdentifier(pf::Ref<GXControl> control, std::string identifier);
    static void postDialogWithControlIdentifierStyleOpaque(pf::Ref<GXControl> control,
                                                           std::string identifier, int64_t style,
                                                           bool opaque);
    // Modal posts return once the dialog has been dismissed.
    static void postModalDialogWithControlIdentifier(pf::Ref<GXControl> control,
                                                     std::string identifier);
    static void postModalDialogWithControllerIdentifier(pf::Ref<GXController> controller,
                                                        std::string identifier);
    static void postModalDialogWithControlIdentifierStyleOpaque(pf::Ref<GXControl> control,
                                                                std::string identifier,
                                                                int64_t style, bool opaque);
    static void postModalDialogWithControllerIdentifierStyleOpaque(
        pf::Ref<GXController> controller, std::string identifier, int64_t style, bool opaque);
    // Popping the stack's last controller dismisses the dialog.
    static void postModalDialogWithControllerStackIdentifierStyleOpaque(
        pf::Ref<GXControllerStack> stack, std::string identifier, int64_t style, bool opaque);

    static void dismissDialogWithIdentifier(const std::string& identifier);
    // Asks every posted dialog's content, in posting order, to close itself.
    static void autoDismissAllDialogs();
    static bool isDialogPostedWithIdentifier(const std::string& identifier);
    static bool isDialogCurrentlyPosted();
    static bool isInModalLoop();
    static void setIsInModalLoop(bool inModalLoop);
    // A run on a clock of its own (the program's events run) moves that clock and its input
    // itself: while a driver is set, a modal loop calls it in place of waiting on the run loop.
    // Each call does one step (plays an event, moves the clock); false gives up every dialog's
    // loop at once (nothing left to play, or the run was asked to end), as a dialog that was never
    // answered. Main thread only; an empty function takes it back.
    static void setModalLoopDriver(std::function<bool()> driver);

    static void postModalDialog(pf::Ref<GXDialog> dialog);
    static bool _autodismissIfPossible(GXDialog& dialog);

    // What the window shows: the transition wrapper, or the posted control itself.
    GXControl* control() const { return _control.get(); }
    GXControl* _dialogControl() const { return _dialogControlRef.get(); }
    const std::string& identifier() const { return _identifier; }
    GXWindow* window() const { return _window.get(); }
    std::string description() const override { return _identifier; }

    void transitionIn();
    void transitionOut();
    void _dialogStackBankrupt(pf::Notification* notification);
    void _transitionCompleted(pf::Notification* notification);

protected:
    ~GXDialog() override;

private:
    static void runModalLoop(GXDialog& dialog);

    pf::Ref<GXControl> _dialogControlRef;
    pf::Ref<GXControl> _control;
    pf::Ref<GXWindow> _window;
    std::string _identifier;
    // Set when a modal dialog is dismissed; its loop ends once it sees it.
    bool _modalLoopDone = false;
    // Held while the out-transition runs, so the window goes only when it has ended.
    pf::Ref<GXDialog> _keptAliveForTransition;
};
