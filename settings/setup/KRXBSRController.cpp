/*
 * Steps the display through a list of modes until the viewer keeps one, and otherwise puts back
 * the mode found at the start. _executeDisplayChangeEvent makes each switch; the push, the
 * one-second timer and the Next row lead to it. Other input steers it through two shared fields:
 * _attemptedModeNumber, the index last tried, and _secondsLeftBeforeNextDisplayMode, where 0 lets
 * the next tick switch. Endings meet in removeFromStack, and wasPopped then hands _result to the
 * completion block.
 */
#include "settings/setup/KRXBSRController.h"

#include "ui/core/foundation/GXScreenSaverNotifications.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFDisplay.h"
#include "platform/graphics/PFDisplayMode.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/setup/KRXBSRLayer.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/display/GXDisplayMode.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/theme/GXColors.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"

#include <algorithm>
#include <cmath>

// A screen goes: made (content hidden) → pushed: the first mode set at once, the content shown
// 2 s later, the countdown running from 22 → each tick counts down; the tick after 0 sets the
// next mode (recovery) or finds none (a trial) → ends by OK, by choosing the mode shown, by
// Menu, Top Menu or Cancel, by running out of modes, by a refused mode (trial) or by the display
// going away. The completion block runs as the screen leaves the stack.

namespace {

constexpr const char* kBSRHasRunFirstTimeKey = "BSRHasRunFirstTime";
constexpr double kTickSeconds = 1.0;
constexpr double kRevealDelaySeconds = 2.0;
constexpr double kFailedSoundPauseSeconds = 0.5;
// The first pass and nine more.
constexpr int64_t kMaximumRestarts = 8;
constexpr int32_t kSoundSelect = 1;
constexpr int32_t kSoundModeChange = 16;
constexpr int32_t kCheckMarkAccessory = 21;

// Two nulls do not match, so a display that reports no current mode counts as not having taken the
// requested one.
bool sameMode(const GXDisplayMode* a, const GXDisplayMode* b) { return a && b && a->isEqual(*b); }

}  // namespace

// The two factories set the selection kind and the recovery flag as a pair. itemCount goes by the
// kind and titleForRow by the flag, so a new factory must keep them in step.
pf::Ref<KRXBSRController> KRXBSRController::controllerForBlackScreenRecoveryWithCompletionBlock(CompletionBlock block) {
    return pf::make<KRXBSRController>(GXDisplayManager::sharedInstance()->allPotentialModes(), kSelectionKindRecovery,
                                      true, std::move(block));
}

pf::Ref<KRXBSRController> KRXBSRController::controllerForChangingToResolutionWithCompletionBlock(
    std::vector<pf::Ref<GXDisplayMode>> modes, CompletionBlock block) {
    return pf::make<KRXBSRController>(std::move(modes), kSelectionKindTrial, false, std::move(block));
}

KRXBSRController::KRXBSRController(std::vector<pf::Ref<GXDisplayMode>> modes, int64_t selectionKind, bool fromBSR,
                                   CompletionBlock block)
    : _completionBlock(std::move(block)),
      _bsrControl(pf::make<KRXBSRLayer>()),
      _selectionKind(selectionKind),
      _isBSRController(fromBSR) {
    setUseCenteredLayout(true);
    _setListOfResolutionsToTry(std::move(modes));
    auto manager = GXDisplayManager::sharedInstance();
    // Recorded before any switch, since this is what _restoreOriginalModeAndPopController goes
    // back to.
    _originalModeWasAuto = manager->currentModeIsAuto();
    _originalMode = manager->currentMode();
    _mainDisplay = PFDisplay::mainDisplay();
    if (_mainDisplay) {
        _mainDisplay->addObserver(pf::IWeak<pf::DisplayObserver>(this));
        _mainDisplayUniqueID = _mainDisplay->uniqueId();
    }
    setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    setOpaque(true);
    addSubview(_bsrControl);
    list()->setDatasource(pf::IWeak<GXMenuListItemProvider>(this));
    _bsrControl->setHidden(true);
    list()->setHidden(true);
}

// Covers a screen destroyed without having been popped: the timers and the observer go, but the
// completion block is not run from here.
KRXBSRController::~KRXBSRController() {
    stopTimer();
    if (_revealTimer) _revealTimer->invalidate();
    if (_mainDisplay) _mainDisplay->removeObserver(this);
}

void KRXBSRController::_setListOfResolutionsToTry(std::vector<pf::Ref<GXDisplayMode>> modes) {
    _listOfResolutionsToTry = std::move(modes);
    auto manager = GXDisplayManager::sharedInstance();
    auto current = manager->currentMode();
    if (!current) return;
    auto potential = manager->allPotentialModes();
    bool isPotential = std::any_of(potential.begin(), potential.end(),
                                   [&](const pf::Ref<GXDisplayMode>& mode) { return sameMode(mode.get(), current.get()); });
    // A current mode that is not among the potential ones leaves the caller's order as it is.
    if (!isPotential) return;
    auto found = std::find_if(_listOfResolutionsToTry.begin(), _listOfResolutionsToTry.end(),
                              [&](const pf::Ref<GXDisplayMode>& mode) { return sameMode(mode.get(), current.get()); });
    // Brings the current mode to the front and keeps the others in order: with C current, A B C D
    // becomes C A B D. The first attempt then asks for the mode already set.
    if (found != _listOfResolutionsToTry.end()) std::rotate(_listOfResolutionsToTry.begin(), found, found + 1);
}

// Null before the first attempt and past the end of the list. The list owns the mode, so the
// pointer lasts only as long as the list holds it.
GXDisplayMode* KRXBSRController::modeBeingShown() const {
    if (_attemptedModeNumber < 0 || _attemptedModeNumber >= int64_t(_listOfResolutionsToTry.size())) return nullptr;
    return _listOfResolutionsToTry[size_t(_attemptedModeNumber)].get();
}

// The list.

int64_t KRXBSRController::itemCount() {
    // A trial offers just Cancel and OK; recovery adds a row for each mode, mode n standing at row
    // n + 2.
    if (_selectionKind == kSelectionKindTrial) return 2;
    return 2 + int64_t(_listOfResolutionsToTry.size());
}

std::optional<std::string> KRXBSRController::titleForRow(int64_t row) {
    if (row == 0) return GXLocalizedString(_isBSRController ? "Next" : "Cancel");
    if (row == 1) return GXLocalizedString("OK");
    size_t index = size_t(row - 2);
    // Rows below 2 are turned away here too, because a negative row would have wrapped to a huge
    // index.
    if (row < 2 || index >= _listOfResolutionsToTry.size()) return std::nullopt;
    return GXDisplayManager::sharedInstance()->uiStringForDisplayMode(*_listOfResolutionsToTry[index]);
}

pf::Ref<GXControl> KRXBSRController::itemForRow(int64_t row) {
    auto item = GXMenuItem::control();
    std::string title = titleForRow(row).value_or("");
    item->setTextWithAttributes(title, item->centeredTextAttributes());
    auto manager = GXDisplayManager::sharedInstance();
    // The mark goes by the text shown, so the row whose title equals the current mode's string
    // gets it.
    if (auto current = manager->currentMode(); current && title == manager->uiStringForDisplayMode(*current))
        item->addAccessoryOfType(kCheckMarkAccessory);
    return item;
}

void KRXBSRController::itemSelected(int64_t index) {
    // Leaving the stack may drop the last other reference to the screen, so this one keeps it
    // alive until the method returns.
    pf::Ref<KRXBSRController> protectedThis(this);
    auto accept = [this] {
        // Stopped first, so that no tick can replace the mode that was just accepted.
        stopTimer();
        GXSoundHandler::playSound(kSoundSelect);
        removeFromStack();
    };
    if (index == 0) {
        if (_isBSRController)
            (void)_executeDisplayChangeEvent();  // an end of the modes has ended the screen already
        else
            _restoreOriginalModeAndPopController();
        return;
    }
    if (index == 1) return accept();
    size_t modeIndex = size_t(index - 2);
    if (index < 2 || modeIndex >= _listOfResolutionsToTry.size()) return;
    if (int64_t(modeIndex) == _attemptedModeNumber) return accept();
    // The next tick moves on to the chosen mode.
    _attemptedModeNumber = int64_t(modeIndex) - 1;
    _secondsLeftBeforeNextDisplayMode = 0;
}

// Showing.

void KRXBSRController::wasPushed() {
    GXMenuController::wasPushed();
    _secondsLeftBeforeNextDisplayMode = 0;
    _updateLayerContentWithCurrentDisplayInformationForRequestedMode(
        GXDisplayManager::sharedInstance()->currentMode().get());
    // The first switch is queued on the main run loop instead of being made here, as a refused
    // mode would take the screen off the stack during its own push. The weak reference turns the
    // call into nothing if the screen has gone by then.
    pf::Weak<KRXBSRController> weakThis(this);
    pf::RunLoop::main()->perform([weakThis] {
        if (auto self = weakThis.strongRef()) (void)self->_executeDisplayChangeEvent();
    });
    _revealTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kRevealDelaySeconds, false, [weakThis](pf::Timer*) {
            auto self = weakThis.strongRef();
            if (!self) return;
            self->_revealTimer = nullptr;
            self->_bsrControl->setHidden(false);
            self->list()->setHidden(false);
        });
}

void KRXBSRController::wasPopped() {
    pf::Ref<KRXBSRController> protectedThis(this);
    stopTimer();
    if (_revealTimer) _revealTimer->invalidate();
    _revealTimer = nullptr;
    // Moved out and cleared before the call, so the block runs at most once, even if the screen is
    // popped again from inside it.
    if (auto block = std::move(_completionBlock)) {
        _completionBlock = nullptr;
        // Stays null when the original mode was restored; a refused trial passes the mode that
        // failed.
        pf::Ref<GXDisplayMode> mode;
        if (_result == kKRXBSRResultAccepted) mode = GXDisplayManager::sharedInstance()->currentMode();
        else if (_result == kKRXBSRResultRefused) mode = _failedMode;
        block(_result, mode);
    }
    GXMenuController::wasPopped();
}

void KRXBSRController::layoutSubcontrols() {
    GXMenuController::layoutSubcontrols();
    pf::Size size = bounds().size;
    // For 1920 by 1080 the list is 634 wide and 389 high, placed at x 643 and y 54. The recovery
    // layer fills the whole screen.
    double width = std::round(0.33 * size.width);
    double height = std::round(0.36 * size.height);
    list()->setFrame({std::round((size.width - width) * 0.5), std::round(0.05 * size.height), width, height});
    _bsrControl->setFrame(bounds());
}

bool KRXBSRController::gxEventAction(GXEvent& event) {
    pf::Ref<KRXBSRController> protectedThis(this);
    int32_t action = event.remoteAction();
    if (action == kGXRemoteMenuButton || action == kGXRemoteTopMenuButton) {
        _restoreOriginalModeAndPopController();
        return true;
    }
    if (_isBSRController && (action == kGXRemoteRightButton || action == kGXRemoteTouchSwipeRight)) {
        // Unlike the Next row, which switches at once, this waits for the coming tick.
        _secondsLeftBeforeNextDisplayMode = 0;
        return true;
    }
    // Other input restarts the countdown, so a mode stays while the viewer moves about the list.
    // This must come before the base class handles the event: afterwards it would overwrite the 0
    // that itemSelected sets for a chosen mode.
    _secondsLeftBeforeNextDisplayMode = kCountdownSeconds;
    return GXMenuController::gxEventAction(event);
}

// Trying modes.

pf::Ref<GXDisplayMode> KRXBSRController::_nextModeToTry() {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXScreenSaverHoldOff, nullptr);
    ++_attemptedModeNumber;
    if (_attemptedModeNumber >= int64_t(_listOfResolutionsToTry.size())) {
        // Running past the end finishes a trial. Recovery starts over, and gives up once the
        // restart counter exceeds kMaximumRestarts. With three modes, index 2 becomes 3 and wraps
        // to 0.
        if (_selectionKind == kSelectionKindTrial || _numberOfBSRAttempts > kMaximumRestarts) return nullptr;
        ++_numberOfBSRAttempts;
        _playResolutionSwitchFailedSound();
        _KRXForceLog(5, "GXLog", "BSR: No display modes selected, start again");
        _attemptedModeNumber = 0;
    }
    // A restart sets the index to 0 even for an empty list, so this check has to stand before the
    // access.
    if (_listOfResolutionsToTry.empty()) return nullptr;
    return _listOfResolutionsToTry[size_t(_attemptedModeNumber)];
}

std::string KRXBSRController::_countdownString() const {
    const char* key = _selectionKind == kSelectionKindTrial ? "BlackScreenSecsBeforeDisplayModeIsCanceled"
                                                              : "BlackScreenSecsBeforeNextDisplayMode";
    return pf::format(GXLocalizedString(key), int(_secondsLeftBeforeNextDisplayMode));
}

void KRXBSRController::_timerCallback() {
    pf::Ref<KRXBSRController> protectedThis(this);
    // Tested before counting down, so 0 stays on screen for a full tick. From 3, the ticks show 2,
    // 1 and 0, and the fourth one switches.
    if (_secondsLeftBeforeNextDisplayMode < 1) {
        (void)_executeDisplayChangeEvent();  // the end of the modes ends the screen itself
        return;
    }
    --_secondsLeftBeforeNextDisplayMode;
    _bsrControl->setSecondsLeftBeforeNextDisplayModeChangeString(_countdownString());
}

bool KRXBSRController::_executeDisplayChangeEvent() {
    pf::Ref<KRXBSRController> protectedThis(this);
    // Presses made while the television showed nothing were not meant for this mode.
    if (auto* application = GXApplicationInterface::shared()) application->discardPendingEvents();
    auto preferences = sharedDorvanePreferences();
    // Written once, ahead of the first switch. A failed save is only logged and does not hold up
    // the switch.
    if (!preferences->boolForKeyDefaultValue(kBSRHasRunFirstTimeKey, false)) {
        preferences->setBoolForKey(true, kBSRHasRunFirstTimeKey);
        pf::Ref<pf::Error> error;
        if (!preferences->synchronize(&error))
            _KRXLog(3, kKRXSystemLog, "BSR: could not save %@ (%@)", kBSRHasRunFirstTimeKey, error.get());
    }
    // Set before the layer's text is updated below, because _countdownString reads it.
    _secondsLeftBeforeNextDisplayMode = kCountdownSeconds;
    auto mode = _nextModeToTry();
    if (!mode) {
        _result = kKRXBSRResultRestored;
        _playResolutionSwitchFailedSound();
        _restoreOriginalModeAndPopController();
        return false;
    }
    if (_isBSRController) GXSoundHandler::playSound(kSoundModeChange);
    _updateLayerContentWithCurrentDisplayInformationForRequestedMode(mode.get());
    _KRXForceLog(5, "GXLog", "BSR: attempting to switch to mode %@", mode.get());
    auto manager = GXDisplayManager::sharedInstance();
    (void)manager->setUserPreferredMode(*mode);  // the display's own mode below tells the outcome
    auto current = manager->currentMode();
    // Success is judged by the mode the display reports afterwards, not by what the setter
    // returned.
    if (!sameMode(current.get(), mode.get())) {
        _KRXLog(4, kKRXSystemLog, "BSR: Requested mode not set (set:%@ result:%@)", mode.get(), current.get());
        if (_selectionKind == kSelectionKindTrial) {
            // Both fields are filled in before the restore, since wasPopped reads them when the
            // screen leaves the stack.
            _result = kKRXBSRResultRefused;
            _failedMode = mode;
            _playResolutionSwitchFailedSound();
            _restoreOriginalModeAndPopController();
            return false;
        }
        // In recovery a refused mode is merely skipped: the next tick tries the one after it
        // without waiting out the countdown.
        _secondsLeftBeforeNextDisplayMode = 0;
    }
    // One repeating timer serves all later modes, so it is made only when none is running.
    if (!_modeTimer) {
        pf::Weak<KRXBSRController> weakThis(this);
        _modeTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kTickSeconds, true, [weakThis](pf::Timer*) {
            if (auto self = weakThis.strongRef()) self->_timerCallback();
        });
    }
    // The rows are built again so that the check mark follows the new mode. A selection on Next or
    // OK is kept, while one on a mode's row returns to the first row.
    list()->reload();
    if (list()->selection() > 1) setSelectedItem(0);
    return true;
}

void KRXBSRController::_restoreOriginalModeAndPopController() {
    pf::Ref<KRXBSRController> protectedThis(this);
    // Ticks end before the mode is put back, otherwise one could switch away from it again.
    stopTimer();
    _KRXForceLog(5, "GXLog", "BSR: attempting to restore original mode %@ (auto:%d)", _originalMode.get(),
                 int(_originalModeWasAuto));
    auto manager = GXDisplayManager::sharedInstance();
    // Automatic selection is also the fallback when no mode was known at the start.
    if (_originalModeWasAuto || !_originalMode)
        (void)manager->setCurrentModeToAuto();
    else
        (void)manager->setUserPreferredMode(*_originalMode);  // nothing better is left to set
    removeFromStack();
}

void KRXBSRController::_playResolutionSwitchFailedSound() {
    GXSoundHandler::playSound(kSoundModeChange);
    // The second sound follows on a timer of its own: the screen goes on at once, and may be gone
    // by then.
    (void)pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kFailedSoundPauseSeconds, false, [](pf::Timer*) { GXSoundHandler::playSound(kSoundModeChange); });
}

void KRXBSRController::displayDidChangeValueForKey(PFDisplay& display, std::string_view key) {
    if (&display == _mainDisplay.get() && key == "availableModes") _availableModesChanged();
}

void KRXBSRController::_availableModesChanged() {
    auto now = PFDisplay::mainDisplay();
    std::string nowID = now ? now->uniqueId() : std::string();
    // Dismisses only if the main display is now a different one, or none, and the old one has no
    // modes left. A change in the list of a display that is still the main one therefore does not
    // end the screen.
    if (nowID == _mainDisplayUniqueID || !_mainDisplay || !_mainDisplay->availableModes().empty()) return;
    _KRXForceLog(5, "GXLog", "BSR: dismissing [%d/%d]", 1, 1);
    _result = kKRXBSRResultRestored;
    _restoreOriginalModeAndPopController();
}

// A null mode shows as empty text. The countdown text is refreshed too, so callers set the seconds
// first.
void KRXBSRController::_updateLayerContentWithCurrentDisplayInformationForRequestedMode(const GXDisplayMode* mode) {
    _bsrControl->setCurrentResolutionString(mode ? GXDisplayManager::sharedInstance()->uiStringForDisplayMode(*mode)
                                                 : std::string());
    _bsrControl->setSecondsLeftBeforeNextDisplayModeChangeString(_countdownString());
}

// May be called repeatedly: accepting or restoring stops the timer, and wasPopped and the
// destructor do so again. Clearing the field is what lets a later switch make a new timer.
void KRXBSRController::stopTimer() {
    if (_modeTimer) _modeTimer->invalidate();
    _modeTimer = nullptr;
}

void KRXBSRController::removeFromStack() {
    // Does nothing when the screen is on no stack. The temporary reference holds the screen during
    // the removal.
    if (GXControllerStack* controllers = stack()) controllers->removeController(pf::Ref<GXController>(this));
}
