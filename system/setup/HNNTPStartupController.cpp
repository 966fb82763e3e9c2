/*
 * Holds a start-up screen with a prompt, a spinner and a subtext, and decides when it may go.
 * Pushing it registers two observers and starts a one-shot timer. A significant time change
 * removes it at once, the timer removes it if the clock is already right, and a network change
 * removes it only when no network is left and it is on top. These paths meet in leave(), and
 * popping cancels whatever is still pending. Menu presses are recorded in the settings before the
 * base class handles them.
 */
#include "system/setup/HNNTPStartupController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <cmath>

namespace {

constexpr int64_t kWiredInterface = 0;
constexpr double kSubtextMaxWidth = 0.66;
constexpr double kSubtextBottom = 0.07;

// A missing translation shows nothing rather than its key.
std::string textOrEmpty(const std::string& key) {
    std::string text = GXLocalizedString(key);
    return text == key ? std::string() : text;
}

}  // namespace

HNNTPStartupController::HNNTPStartupController() {
    auto theme = GXThemeInfo::sharedTheme();
    _promptAndSpinner = pf::make<GXWaitPromptControl>();
    _promptAndSpinner->setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
    // textOrEmpty makes an untranslated key an empty prompt, so the spinner then stands without
    // words.
    _promptAndSpinner->setPrompt(pf::make<pf::AttributedString>(textOrEmpty("WaitingForNetworkServicesText"),
                                                                 theme->waitSpinnerPromptAttributes()));
    _subtext = pf::make<GXTextControl>();
    _subtext->setTextWithAttributes(textOrEmpty("WaitingForNetworkServicesSubtext"),
                                    theme->spinnerDialogSubtextAttributes());
    addSubview(_promptAndSpinner);
    addSubview(_subtext);
}

HNNTPStartupController::~HNNTPStartupController() {
    // wasPopped does the same clean-up, but the object can also be destroyed without having been
    // popped, and neither an observer nor a timer may outlive it.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_checkTimer) _checkTimer->invalidate();
}

void HNNTPStartupController::wasPushed() {
    auto center = pf::NotificationCenter::defaultCenter();
    // Dropping earlier registrations first keeps a second push from registering each handler
    // twice.
    center->removeObserver(this);
    center->addObserverSelectorNameObject(this, &HNNTPStartupController::_timeChangeNotification,
                                          GXSignificantTimeChangedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &HNNTPStartupController::_networkChanged,
                                          kKRXPhysicalNetworkStateChanged, nullptr);
    // The clock may have been set before the observers existed, and then no notification follows.
    // One check, kCheckDelay (1 second) after the push, covers that case. A timer left from an
    // earlier push is stopped so that only one runs.
    if (_checkTimer) _checkTimer->invalidate();
    // The block holds only a weak reference, so a pending timer does not keep the screen alive and
    // firing late does nothing.
    pf::Weak<HNNTPStartupController> weakThis(this);
    _checkTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kCheckDelay, false, [weakThis](pf::Timer*) {
            if (auto self = weakThis.strongRef()) self->_checkForNetworkTimeAfterPosted();
        });
    GXController::wasPushed();
}

void HNNTPStartupController::wasPopped() {
    setHidden(true);
    // What watched for the screen ends with it.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_checkTimer) _checkTimer->invalidate();
    _checkTimer = nullptr;
    GXController::wasPopped();
}

bool HNNTPStartupController::gxEventAction(GXEvent& event) {
    // This only notes that the user dismissed the dialog. The event still goes to the base class,
    // whose result is returned.
    if (event.remoteAction() == kGXRemoteMenuButton)
        KRXSettingsFacade::sharedInstance()->setUserDismissedNetworkTimeDialog(true);
    return GXController::gxEventAction(event);
}

bool HNNTPStartupController::isTopOfStack() const {
    GXControllerStack* controllers = stack();
    return controllers && controllers->peekController() == this;
}

void HNNTPStartupController::leave() {
    // The temporary Ref keeps the object alive until removeController has returned. Without a
    // stack there is nothing to leave, so repeated calls do no harm.
    if (GXControllerStack* controllers = stack()) controllers->removeController(pf::Ref<GXController>(this));
}

void HNNTPStartupController::_checkForNetworkTimeAfterPosted() {
    // The timer does not repeat and has fired, so the reference is dropped. If the time is still
    // wrong, no new check is scheduled and the screen waits for a notification.
    _checkTimer = nullptr;
    if (KRXTimeUtilities::networkTimeIsApproximatelyCorrect()) leave();
}

void HNNTPStartupController::_timeChangeNotification(pf::Notification*) { leave(); }

void HNNTPStartupController::_networkChanged(pf::Notification*) {
    auto configuration = GXIPConfiguration::currentConfiguration();
    // An active wired interface or a non-empty wireless network name counts as still having a
    // network, and the wait goes on.
    if (configuration->isActiveForInterface(kWiredInterface) || !configuration->wirelessNetwork().empty()) return;
    // A lost network takes the screen away only while the user sees it.
    if (isTopOfStack()) leave();
}

void HNNTPStartupController::layoutSubcontrols() {
    GXController::layoutSubcontrols();
    pf::Rect area = bounds();
    _promptAndSpinner->setFrame(area);
    // The text may take up to 66% of the width, and its measured size is then centred. In a 1280
    // by 720 area at the origin, a text 600 wide gets x = (1280 - 600) / 2 = 340 and y = 720 *
    // 0.07 = 50.4, rounded to 50.
    pf::Size size = _subtext->sizeThatFits({area.size.width * kSubtextMaxWidth, area.size.height});
    _subtext->setFrame({std::round(area.origin.x + (area.size.width - size.width) / 2),
                        std::round(area.origin.y + area.size.height * kSubtextBottom), std::round(size.width),
                        std::round(size.height)});
}

std::string HNNTPStartupController::accessibilityLabel() const {
    return GXAXJoinLabels(GXController::accessibilityLabel(), _subtext->accessibilityLabel());
}
