/*
 * Shows controls in windows of their own and, for modal posts, holds the caller in a nested loop
 * until the dialog is gone. Posting builds a dialog, brings its window in and appends it to one
 * shared list; a modal post then enters runModalLoop. Dismissing takes the dialog off that list,
 * marks a modal one done, stops the current run and starts the out-transition, during which the
 * dialog keeps itself alive. The list has a lock, while the modal flag, the stack of running loops
 * and the driver are plain main-thread state.
 */
#include "ui/controllers/GXDialog.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopObserver.h"
#include "platform/services/KRXLog.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXModalDialog.h"
#include "ui/controllers/GXModalDisplayable.h"
#include "ui/controllers/KRXAutoDismissable.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/controls/GXCrossfadeTransitionControl.h"
#include "ui/controls/GXFadeThroughBlackTransitionControl.h"
#include "ui/controls/GXZoomTransitionControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/window/GXWindow.h"

#include <algorithm>
#include <mutex>
#include <typeinfo>
#include <vector>

// Modal loops nest on the C++ stack: a modal post runs the run loop, and something handled in
// that run may post the next modal dialog, whose loop runs inside the first. Each loop ends when
// its own dialog has been dismissed. Dismissing stops the innermost run; a loop that was not the
// one dismissed runs again. When a loop ends, the loop around it is stopped once more if its
// dialog was dismissed meanwhile, so that dismissing an outer dialog before an inner one never
// leaves the outer loop running with nobody to stop it.

namespace {

constexpr const char* kLog = "GXLog";
constexpr int32_t kDialogWindowLevel = 1;

// Recursive because the same thread can come back for it: autoDismissAllDialogs holds it while a
// dialog's content closes itself, which may lead to dismissDialogWithIdentifier. The mutex is
// never deleted, so it outlasts the destructors of other statics at exit.
std::recursive_mutex& listLock() {
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

// The entries own their dialogs. Once a non-modal post has returned, this list is what keeps its
// dialog alive.
std::vector<pf::Ref<GXDialog>>& postedDialogs() {
    static auto* list = new std::vector<pf::Ref<GXDialog>>;
    return *list;
}

// One flag for all nested loops: each loop tests it beside its own dialog's done mark, so clearing
// it ends every loop, the inner ones first.
bool inModalLoop = false;
// The dialogs whose loops run, innermost last. Main thread only.
std::vector<GXDialog*> runningModalLoops;

// An empty function means that no driver is set and modal loops wait on the run loop.
std::function<bool()>& modalLoopDriver() {
    static auto* driver = new std::function<bool()>;
    return *driver;
}

// A stop made while no loop runs would end the next, unrelated run (a driven modal loop is not
// in a run of its own).
void stopCurrentRun() {
    pf::Ref<pf::RunLoop> loop = pf::RunLoop::current();
    if (loop->isRunning()) loop->stop();
}

void stopInnermostModalRun() {
    if (!runningModalLoops.empty()) stopCurrentRun();
}

// Compares the exact dynamic type, so a class derived from GXModalDialog would not count as modal.
// Null gives false.
bool isModal(const GXDialog* dialog) { return dialog && typeid(*dialog) == typeid(GXModalDialog); }

// For a style outside the three cases the control is returned unwrapped. The dialog then has no
// transition, and transitionOut takes its window away at once.
pf::Ref<GXControl> wrapForStyle(const pf::Ref<GXControl>& control, int64_t style) {
    pf::Ref<GXTransitionControl> wrapper;
    switch (style) {
    case kGXDialogStyleCrossfade: wrapper = GXCrossfadeTransitionControl::control(); break;
    case kGXDialogStyleFadeThroughBlack: wrapper = GXFadeThroughBlackTransitionControl::control(); break;
    case kGXDialogStyleZoom: wrapper = GXZoomTransitionControl::control(); break;
    default: return control;
    }
    wrapper->setContent(control);
    return wrapper;
}

}  // namespace

// Members are initialized in the order of their declaration, so _dialogControlRef is filled before
// wrapForStyle reads it. The parameter has been moved from by then, which is why the member is
// passed and why the two must keep their order in the class.
GXDialog::GXDialog(pf::Ref<GXControl> control, std::string identifier, int64_t style, bool opaque)
    : _dialogControlRef(std::move(control)),
      _control(wrapForStyle(_dialogControlRef, style)),
      _window(GXWindow::window()),
      _identifier(std::move(identifier)) {
    _window->setLevel(kDialogWindowLevel);
    _window->setContent(_control);
    _window->setIsOpaque(opaque);
}

// Also ends the stack observation made for controller stacks, and takes the window down for a
// dialog that is released without transitionOut.
GXDialog::~GXDialog() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _window->orderOut();
}

// Posting.

void GXDialog::postDialogWithControlIdentifier(pf::Ref<GXControl> control, std::string identifier) {
    postDialogWithControlIdentifierStyleOpaque(std::move(control), std::move(identifier),
                                               kGXDialogStyleFadeThroughBlack, false);
}

void GXDialog::postDialogWithControlIdentifierStyleOpaque(pf::Ref<GXControl> control,
                                                          std::string identifier, int64_t style,
                                                          bool opaque) {
    if (!control) return;
    // A modal loop owns the screen; only a context menu may still come up over it.
    if (inModalLoop && !dynamic_cast<GXContextMenuControl*>(control.get())) return;
    auto dialog = pf::make<GXDialog>(control, std::move(identifier), style, opaque);
    {
        // The lock covers only the change to the list; the transition and the focus notice run
        // after it has been released.
        std::lock_guard lock(listLock());
        postedDialogs().push_back(dialog);
    }
    dialog->transitionIn();
    GXAXPostFocusContextChange(control.get());
}

void GXDialog::postModalDialogWithControlIdentifier(pf::Ref<GXControl> control,
                                                    std::string identifier) {
    postModalDialogWithControlIdentifierStyleOpaque(std::move(control), std::move(identifier),
                                                    kGXDialogStyleFadeThroughBlack, false);
}

void GXDialog::postModalDialogWithControllerIdentifier(pf::Ref<GXController> controller,
                                                       std::string identifier) {
    postModalDialogWithControllerIdentifierStyleOpaque(std::move(controller), std::move(identifier),
                                                       kGXDialogStyleFadeThroughBlack, false);
}

void GXDialog::postModalDialogWithControlIdentifierStyleOpaque(pf::Ref<GXControl> control,
                                                               std::string identifier,
                                                               int64_t style, bool opaque) {
    if (!control) return;
    postModalDialog(pf::make<GXModalDialog>(std::move(control), std::move(identifier), style, opaque));
}

void GXDialog::postModalDialogWithControllerIdentifierStyleOpaque(pf::Ref<GXController> controller,
                                                                  std::string identifier,
                                                                  int64_t style, bool opaque) {
    if (!controller) {
        _KRXForceLog(5, kLog,
                     "GXDialog: Attempting to call postModalDialogWithController with nil controller");
        return;
    }
    // A lone controller gets a stack of its own, so it closes the same way as a posted stack: when
    // the stack goes bankrupt.
    auto stack = pf::make<GXControllerStack>();
    stack->pushController(std::move(controller));
    postModalDialogWithControllerStackIdentifierStyleOpaque(stack, std::move(identifier), style,
                                                            opaque);
}

void GXDialog::postModalDialogWithControllerStackIdentifierStyleOpaque(
    pf::Ref<GXControllerStack> stack, std::string identifier, int64_t style, bool opaque) {
    if (!stack) {
        _KRXForceLog(5, kLog,
                     "GXDialog: Attempting to call postModalDialogWithController with nil controller");
        return;
    }
    auto dialog = pf::make<GXModalDialog>(stack, std::move(identifier), style, opaque);
    // Observing has to start before postModalDialog, which does not return until the modal loop
    // has ended. The stack is given as the object, so another stack going bankrupt does not close
    // this dialog.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        static_cast<GXDialog*>(dialog.get()), &GXDialog::_dialogStackBankrupt,
        kGXControllerStackBankruptNotification, stack.get());
    postModalDialog(dialog);
}

void GXDialog::postModalDialog(pf::Ref<GXDialog> dialog) {
    if (!dialog) return;
    GXControllerStack* mainStack = GXApplicationStackManager::sharedInstance()->stack();
    // The new dialog's content is asked to close itself before anything is shown. If it agrees,
    // the post returns with no window, list entry or loop; if it declines or cannot be asked, the
    // dialog is posted as usual.
    if (pf::Ref<GXController> top = pf::Ref<GXController>(mainStack->peekController());
        top && top->suppressAutoDismissableDialogs()) {
        _KRXLog(5, kLog, "Topmost controller requested autodismiss (%@)", top);
        if (_autodismissIfPossible(*dialog)) return;
    }
    _KRXLog(5, kLog, "Posting modal dialog: %@", dialog);
    dialog->transitionIn();
    GXAXPostFocusContextChange(dialog.get());
    {
        std::lock_guard lock(listLock());
        auto& list = postedDialogs();
        // Looks at the end of the list before the push. With an empty list or a non-modal dialog
        // at the end the flag is raised; with a modal one there, this post only adds a loop inside
        // that dialog's.
        if (list.empty() || !isModal(list.back().get())) inModalLoop = true;
        list.push_back(dialog);
    }
    // Must stay outside the lock's scope: the call lasts as long as the dialog is up, and a held
    // lock would block every other thread that asks about the list.
    runModalLoop(*dialog);
}

void GXDialog::runModalLoop(GXDialog& dialog) {
    // Dismissal drops the list's reference, yet the loop condition still reads _modalLoopDone
    // afterwards.
    pf::Ref<GXDialog> protectedDialog(&dialog);
    pf::Ref<pf::RunLoop> loop = pf::RunLoop::current();
    pf::Weak<GXDialog> weakDialog(&dialog);
    // Tells the content that it is displayed when a run is entered, not when the dialog is built.
    // The weak reference keeps the observer from prolonging the dialog's life.
    auto observer = pf::make<pf::RunLoopObserver>(
        pf::RunLoopObserver::Entry, false, [weakDialog](uint32_t) {
            pf::Ref<GXDialog> strong = weakDialog.strongRef();
            if (!strong) return;
            if (auto* displayable = dynamic_cast<GXModalDisplayable*>(strong->control()))
                displayable->controlDidDisplayAsModalDialog();
        });
    loop->addObserver(observer.get(), pf::kRunLoopDefaultMode);

    runningModalLoops.push_back(&dialog);
    // Say A is posted, then B from inside A's loop. Dismissing A marks A and stops B's run; B is
    // not done, so it runs again. Dismissing B ends B's loop, and the check after pop_back finds A
    // done and stops A's run too.
    while (!dialog._modalLoopDone && inModalLoop) {
        if (!modalLoopDriver()) {
            loop->runInMode(pf::kRunLoopDefaultMode, 1e10, false);
            continue;
        }
        // A copy: the step may take the driver back.
        std::function<bool()> driver = modalLoopDriver();
        // Clearing the shared flag makes the enclosing loops fall out as well, each when control
        // returns to it. The dialogs stay in the list.
        if (!driver()) inModalLoop = false;
    }
    // Loops inside this one have returned by now, so the last entry is this dialog.
    runningModalLoops.pop_back();
    if (!runningModalLoops.empty() && runningModalLoops.back()->_modalLoopDone) stopCurrentRun();

    loop->removeObserver(observer.get(), pf::kRunLoopDefaultMode);
    observer->invalidate();
}

// Dismissing.

void GXDialog::dismissDialogWithIdentifier(const std::string& identifier) {
    std::lock_guard lock(listLock());
    auto& list = postedDialogs();
    if (list.empty()) return;
    // The last dialog is handled apart because only its removal may lower the modal flag.
    if (list.back()->identifier() == identifier) {
        // Keeps the dialog alive past pop_back. The identifier passed in may be the dialog's own
        // string, as it is when _dialogStackBankrupt calls.
        pf::Ref<GXDialog> dialog = list.back();
        list.pop_back();
        if (isModal(dialog.get())) {
            // Decided by the new end of the list. With modal A and B, dismissing B leaves A at the
            // end and the flag up, so A's loop goes on; dismissing A after that empties the list
            // and lowers it.
            if (list.empty() || !isModal(list.back().get())) inModalLoop = false;
            dialog->_modalLoopDone = true;
            stopInnermostModalRun();
        }
        dialog->transitionOut();
        return;
    }
    // Searches from the end, so among dialogs sharing an identifier the latest posted goes first.
    auto it = std::find_if(list.rbegin(), list.rend(),
                           [&](const pf::Ref<GXDialog>& d) { return d->identifier() == identifier; });
    if (it == list.rend()) return;
    pf::Ref<GXDialog> dialog = *it;
    // A reverse iterator's base lies one past its element. For a match at index 1 of 3, it.base()
    // is at index 2 and std::next(it).base() at index 1, the one to erase.
    list.erase(std::next(it).base());
    // Its loop must still end: it is marked done and, once the loops inside it have ended, it
    // is stopped (see runModalLoop). The flag stays as the dialogs on top need it.
    if (isModal(dialog.get())) {
        dialog->_modalLoopDone = true;
        stopInnermostModalRun();
    }
    dialog->transitionOut();
}

bool GXDialog::_autodismissIfPossible(GXDialog& dialog) {
    // For a stack the question goes to its top controller. An empty stack yields null, which the
    // cast turns into "not dismissable". The list is not touched here: closing is up to the
    // content.
    pf::Ref<GXControl> content(dialog._dialogControl());
    if (auto* stack = dynamic_cast<GXControllerStack*>(content.get()))
        content = pf::Ref<GXControl>(stack->peekController());
    auto* dismissable = dynamic_cast<KRXAutoDismissable*>(content.get());
    if (!dismissable) {
        _KRXLog(5, kLog, "Dialog is not auto dismissable: %@", &dialog);
        return false;
    }
    _KRXLog(5, kLog, "Attempting to dismiss %@", &dialog);
    if (dismissable->autoDismiss()) {
        _KRXLog(4, kLog, "Dialog was autodismissed: %@", &dialog);
        return true;
    }
    _KRXLog(4, kLog, "Dialog denied autodismiss: %@", &dialog);
    return false;
}

void GXDialog::autoDismissAllDialogs() {
    std::lock_guard lock(listLock());
    // Content that closes itself may remove entries from the real list during the walk. The copy
    // keeps the iteration valid and the dialogs alive.
    std::vector<pf::Ref<GXDialog>> copy = postedDialogs();
    for (auto& dialog : copy) (void)_autodismissIfPossible(*dialog);  // each answers for itself
}

bool GXDialog::isDialogPostedWithIdentifier(const std::string& identifier) {
    std::lock_guard lock(listLock());
    const auto& list = postedDialogs();
    return std::any_of(list.begin(), list.end(),
                       [&](const pf::Ref<GXDialog>& d) { return d->identifier() == identifier; });
}

bool GXDialog::isDialogCurrentlyPosted() {
    std::lock_guard lock(listLock());
    return !postedDialogs().empty();
}

bool GXDialog::isInModalLoop() { return inModalLoop; }
// Writes the flag without stopping a run, so a waiting loop notices the change only when its
// current run returns.
void GXDialog::setIsInModalLoop(bool value) { inModalLoop = value; }
void GXDialog::setModalLoopDriver(std::function<bool()> driver) { modalLoopDriver() = std::move(driver); }

// Transitions.

void GXDialog::transitionIn() {
    _window->orderFront();
    if (auto* transition = dynamic_cast<GXTransitionControl*>(_control.get()))
        transition->setTransitionedIn(true);
}

void GXDialog::transitionOut() {
    auto* transition = dynamic_cast<GXTransitionControl*>(_control.get());
    // Without an active transition no completion would arrive to take the window down, so it goes
    // now.
    if (!transition || !transition->active()) {
        _window->orderOut();
        return;
    }
    // The list has already let go of the dialog, so this reference to itself carries it to
    // _transitionCompleted. Observing starts before the transition does, so that even an immediate
    // completion is heard.
    _keptAliveForTransition = pf::Ref<GXDialog>(this);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXDialog::_transitionCompleted, kGXTransitionOutCompleted, transition);
    transition->setTransitionedIn(false);
}

void GXDialog::_transitionCompleted(pf::Notification*) {
    _window->orderOut();
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(
        this, kGXTransitionOutCompleted, _control.get());
    // Let go only once this call has returned.
    pf::Ref<GXDialog> keep = std::move(_keptAliveForTransition);
    _keptAliveForTransition = nullptr;
}

// Takes the ordinary way out, so the modal loop is ended along with the window.
void GXDialog::_dialogStackBankrupt(pf::Notification*) { dismissDialogWithIdentifier(_identifier); }
