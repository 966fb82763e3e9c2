// What the receiver shows of its own on the sender's request: the PIN to pair with, status
// pop-ups and the dialog about a sender that failed the security check.
#include "receiver/HNOlventAgent.h"

#include "media/model/GXMediaPlayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "receiver/HNOlventPINControl.h"
#include "receiver/HNOlventStatusControl.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXPopUpManager.h"
#include "ui/controllers/GXPopupDialogControl.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

// Posting and removing share this identifier; _hideStatus finds the pop-up by it.
constexpr const char* kStatusIdentifier = "OlventStatus";
constexpr uint32_t kStatusPosition = 5;
constexpr double kDefaultStatusSeconds = 5.0;
constexpr const char* kIncompatibleSenderIdentifier = "OlventIncompatibleSenderDialogIdentifier";
constexpr const char* kOnScreenCodeIdentifier = "OlventOnScreenCodeDialogIdentifier";
constexpr int64_t kOnScreenCodeStyle = kGXDialogStyleZoom;
constexpr double kOnScreenCodeSeconds = 30;

}  // namespace

// MARK: The PIN

int32_t HNOlventAgent::_showPIN(const pf::Value& input) {
    // A missing client name is allowed and stays an empty optional, which is not the same as an
    // empty name when _showPINDeviceName compares it with the one on screen.
    const pf::Value& pin = input["pin"];
    const pf::Value& clientName = input["clientName"];
    if (!pin.isString() || !(clientName.isNull() || clientName.isString())) return kOlventStatusWrongType;
    std::optional<std::string> deviceName;
    if (clientName.isString()) deviceName = clientName.stringValue();
    _showPINDeviceName(pin.stringValue(), deviceName);
    return kOlventStatusSuccess;
}

// _dialog is a weak reference, so this gives null once the control has been released, for instance
// after its dialog was taken down elsewhere.
pf::Ref<HNOlventPINControl> HNOlventAgent::_onScreenCodeControl() const { return _dialog.strongRef(); }

// Three cases: the same PIN and name already on screen change nothing, a different PIN or name is
// written into the dialog that is up, and without a dialog a new one is built. The last two start
// a fresh 30-second timer.
void HNOlventAgent::_showPINDeviceName(const std::string& pin, const std::optional<std::string>& deviceName) {
    olventUIActivity();
    pf::Ref<HNOlventPINControl> shown = _onScreenCodeControl();
    auto center = pf::NotificationCenter::defaultCenter();
    if (shown && GXDialog::isDialogPostedWithIdentifier(kOnScreenCodeIdentifier)) {
        // The running timer is left alone here. A PIN first shown at second 0 and sent again at
        // second 20 still goes away at second 30, not at 50.
        if (shown->pin() == pin && shown->deviceName() == deviceName) return;
        if (auto timer = _dialogTimer.strongRef()) timer->invalidate();
        shown->setPin(pin);
        shown->setDeviceName(deviceName);
    } else {
        // A dialog some other screen took away leaves its timer and observation behind.
        if (auto timer = _dialogTimer.strongRef()) timer->invalidate();
        // Removed without naming an object, because the control it was registered for may no
        // longer exist.
        center->removeObserverNameObject(this, kHNOlventDismissOnScreenCodeNotification, nullptr);
        auto control = pf::make<HNOlventPINControl>(pin, deviceName);
        const pf::Size size = control->sizeThatFits({0, 0});
        control->setFrame({0, 0, size.width, size.height});
        auto popup = pf::make<GXPopupDialogControl>(kOnScreenCodeIdentifier);
        popup->setExtraInsetSize({0, 0});
        popup->setContentView(control);
        // Bound to this one control, so the same notification sent for another control does not
        // close this dialog.
        center->addObserverSelectorNameObject(
            this, &HNOlventAgent::_dismissOnScreenCode, kHNOlventDismissOnScreenCodeNotification, control.get());
        GXDialog::postDialogWithControlIdentifierStyleOpaque(popup, kOnScreenCodeIdentifier, kOnScreenCodeStyle,
                                                             false);
        // The agent's reference is weak, so the dialog has to keep the control alive; the agent
        // must not be relied on as its owner.
        _dialog = control;
    }
    // The run loop keeps the timer until it fires; the agent only watches it.
    pf::Weak<HNOlventAgent> weakThis(this);
    _dialogTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kOnScreenCodeSeconds, false, [weakThis](pf::Timer* fired) {
            if (auto self = weakThis.strongRef()) self->_autoDismissOnScreenCode(fired);
        });
}

void HNOlventAgent::_autoDismissOnScreenCode(pf::Timer*) { _dismissOnScreenCode(nullptr); }

// The one way down for the PIN dialog, shared by the notification, the timer and _hidePIN. It may
// run with no dialog up: the observer step is then skipped and the rest still clears the timer.
void HNOlventAgent::_dismissOnScreenCode(pf::Notification*) {
    // Keeps the agent alive to the end of the method, should dropping the observer, timer or
    // dialog release the last other reference to it.
    pf::Ref<HNOlventAgent> protectedThis(this);
    // The observer goes before the dialog is dismissed, so a dismiss notification sent while it
    // closes does not lead back in here.
    if (pf::Ref<HNOlventPINControl> shown = _onScreenCodeControl())
        pf::NotificationCenter::defaultCenter()->removeObserverNameObject(
            this, kHNOlventDismissOnScreenCodeNotification, shown.get());
    if (auto timer = _dialogTimer.strongRef()) timer->invalidate();
    _dialogTimer = nullptr;
    GXDialog::dismissDialogWithIdentifier(kOnScreenCodeIdentifier);
    _dialog = nullptr;
}

int32_t HNOlventAgent::_hidePIN() {
    _dismissOnScreenCode(nullptr);
    return kOlventStatusSuccess;
}

// MARK: Status and the incompatible sender

int32_t HNOlventAgent::_showStatus(const pf::Value& input) {
    // Everything is checked before the control is made, so a bad request leaves the screen, and a
    // status already on it, as it was. Image data of the right type that cannot be decoded has its
    // own status, kOlventStatusUndecodable.
    if (!input.isDictionary()) return kOlventStatusWrongType;
    pf::Ref<KRXImage> image;
    const pf::Value& imageData = input["imageData"];
    if (!imageData.isNull()) {
        if (!imageData.isData()) return kOlventStatusWrongType;
        image = KRXImage::initWithData(imageData.dataValue());
        if (!image) return kOlventStatusUndecodable;
    }
    std::vector<std::string> lines;
    // The text is required even when there is an image, but an empty array passes and gives a
    // pop-up without lines. One non-string line refuses the whole request.
    const pf::Value& text = input["text"];
    if (text.isString()) {
        lines.push_back(text.stringValue());
    } else if (text.isArray()) {
        for (const auto& line : text.arrayValue()) {
            if (!line.isString()) return kOlventStatusWrongType;
            lines.push_back(line.stringValue());
        }
    } else {
        return kOlventStatusWrongType;
    }
    const pf::Value& duration = input["duration"];
    if (!duration.isNull() && !duration.isNumber()) return kOlventStatusWrongType;

    auto control = pf::make<HNOlventStatusControl>();
    control->setLinesWithImage(lines, image);
    // A missing duration becomes 5 seconds; a number given by the sender is passed on unchanged,
    // with no limits applied here.
    GXPopUpManager::sharedInstance()->postPopUpWithControlIdentifierPositionSizeOptions(
        control, kStatusIdentifier, kStatusPosition, pf::Size{0.9, 0.15},
        pf::Value::dictionary({{kGXPopUpPostImmediately, true},
                               {kGXPopUpTimeoutValueKey, duration.doubleValue(kDefaultStatusSeconds)}}));
    return kOlventStatusSuccess;
}

int32_t HNOlventAgent::_hideStatus() {
    GXPopUpManager::sharedInstance()->removePopUpWithIdentifier(kStatusIdentifier);
    return kOlventStatusSuccess;
}

// Repeated failures do not pile up dialogs: while one with this identifier is posted, further
// calls report success and leave it alone.
int32_t HNOlventAgent::_incompatibleSender() {
    _KRXForceLog(5, "Olvent", "### Incompatible sender");
    if (GXDialog::isDialogPostedWithIdentifier(kIncompatibleSenderIdentifier)) return kOlventStatusSuccess;
    auto alert = pf::make<GXOptionAlertControl>();
    alert->setTitle(GXLocalizedString("OlventSecurityVerifyFailureDialogLabel"));
    alert->setPrimaryInfoTextWithAttributes(GXLocalizedString("OlventSecurityVerifyFailureDialogText"), pf::Value());
    alert->addOptionTextIsDefault(GXLocalizedString("OK"), true);
    alert->addLabel(kIncompatibleSenderIdentifier);
    alert->setTag(kIncompatibleSenderIdentifier);
    // The dialog may also go away by itself, and then reports result 0.
    alert->setAllowAutoDismissWithResult(true, 0);
    GXDialog::postDialogWithControlIdentifierStyleOpaque(alert, kIncompatibleSenderIdentifier, 0, true);
    return kOlventStatusSuccess;
}
