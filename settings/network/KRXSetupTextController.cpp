/*
 * Shows a setup screen with a title, an image, an information text and a cancel prompt, plus a
 * spinner while work is going on. The constructor builds the fixed controls, and the two setters
 * switch cancelling and the spinner on and off. The Menu button does not close the screen itself
 * but posts a notification with the controller as its object. Layout places everything around the
 * centred image, with y growing upwards.
 */
#include "settings/network/KRXSetupTextController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>

namespace {

constexpr int kCentered = 2;
constexpr int kWordWrap = 1;

pf::Value quietAttributes() { return GXTextAttributesForFontStyle(22, 0, GXColorGray68(), kCentered, kWordWrap); }
pf::Value busyAttributes() { return GXTextAttributesForFontStyle(27, 0, GXColorWhite(), kCentered, kWordWrap); }

// The caller must add the returned control to a view.
pf::Ref<GXTextControl> focusableText(const std::string& text, const pf::Value& attributes) {
    auto control = GXTextControl::textControl();
    control->setTextWithAttributes(text, attributes);
    control->setAcceptsFocus(true);
    return control;
}

}  // namespace

KRXSetupTextController::KRXSetupTextController(const std::string& title, const std::string& text,
                                               const std::string& cancelText)
    : _informationText(text) {
    _title = focusableText(title, GXThemeInfo::sharedTheme()->waitSpinnerPromptAttributes());
    addSubview(_title);
    _imageControl = GXImageControl::imageControl();
    _imageControl->setImage(GXThemeInfo::sharedTheme()->vimmeraImage());
    addSubview(_imageControl);
    _informationPrompt = focusableText(text, quietAttributes());
    addSubview(_informationPrompt);
    _cancelPrompt = focusableText(cancelText, quietAttributes());
    addSubview(_cancelPrompt);
    setIsAccessibilityElement(true);
}

KRXSetupTextController::~KRXSetupTextController() = default;

pf::Ref<KRXSetupTextController> KRXSetupTextController::initWithTitle(const std::string& title, const std::string& text,
                                                                      const std::string& cancelText) {
    return pf::make<KRXSetupTextController>(title, text, cancelText);
}

// The flag governs the Menu button and the prompt tells the user about it, so both change
// together. Layout places the prompt even while it is hidden, so no new layout is requested here.
void KRXSetupTextController::setCanBePopped(bool canBePopped) {
    _canBePopped = canBePopped;
    _cancelPrompt->setHidden(!canBePopped);
}

void KRXSetupTextController::setShowSpinner(bool show) {
    _showSpinner = show;
    // The spinner exists only while it is shown, and layoutSubcontrols relies on that. Repeating a
    // call with the same value neither adds a second spinner nor removes one twice.
    if (show && !_spinner) {
        _spinner = pf::make<GXWaitSpinnerControl>();
        _spinner->setSpins(true);
        addSubview(_spinner);
    } else if (!show && _spinner) {
        _spinner->removeFromSuperview();
        _spinner = nullptr;
    }
    // Must follow the change of _showSpinner, which picks the attributes. The new attributes can
    // change the size of the text, and the spinner shifts it sideways, hence the layout request.
    setInformationAttributes();
    setNeedsLayout();
}

// Text and attributes can only be set together here, which is why the plain text is kept in
// _informationText.
void KRXSetupTextController::setInformationAttributes() {
    _informationPrompt->setTextWithAttributes(_informationText, _showSpinner ? busyAttributes() : quietAttributes());
}

bool KRXSetupTextController::gxEventAction(GXEvent& event) {
    if (event.remoteAction() != kGXRemoteMenuButton) return GXController::gxEventAction(event);
    // Leaving is the listener's decision; a screen that may not be left says nothing at all.
    if (_canBePopped)
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXSetupTextControllerSetupDidCancelNotification,
                                                                           this);
    // Menu counts as handled even when leaving is not allowed, so the base class does not get to
    // act on it.
    return true;
}

void KRXSetupTextController::layoutSubcontrols() {
    GXController::layoutSubcontrols();
    const pf::Rect box = bounds();
    const double width = box.size.width;
    const double height = box.size.height;

    pf::Size title = _title->sizeThatFits({width, height});
    _title->setFrame({(width - title.width) / 2, height - title.height - GXScaleHeightToScreen(70), title.width,
                      title.height});

    pf::Size image = _imageControl->sizeThatFits({width, height});
    _imageControl->setFrame({(width - image.width) / 2, (height - image.height) / 2, image.width, image.height});

    // Leaves at least 200 scaled units free on each side: a width of 1280 at scale 1 allows 880. A
    // box narrower than the margins gives 0 instead of a negative width.
    const double textLimit = std::max(0.0, width - GXScaleWidthToScreen(400));
    pf::Size text = _informationPrompt->sizeThatFits({textLimit, height});
    text.width = std::min(text.width, textLimit);
    double textX = (width - text.width) / 2;
    // The text's top edge lies 50 units below the image. At scale 1, with height 720, an image 200
    // high and a text 40 high, that is 260 - 40 - 50 = 170.
    const double textY = (height - image.height) / 2 - text.height - GXScaleHeightToScreen(50);
    if (_spinner) {
        const double side = GXScaleHeightToScreen(68);
        const double gap = GXScaleWidthToScreen(10);
        // Moving the text by half the spinner's share centres the pair as one. At scale 1 a text
        // 400 wide in 1280 moves from 440 to 479; the spinner starts at 401 and the text ends at
        // 879, leaving 401 on both sides.
        textX += (side + gap) / 2;
        _spinner->setFrame({textX - gap - side, textY + (text.height - side) / 2, side, side});
    }
    _informationPrompt->setFrame({textX, textY, text.width, text.height});

    // Hangs from the information text, so it moves down when that text wraps onto more lines.
    pf::Size cancel = _cancelPrompt->sizeThatFits({width, height});
    _cancelPrompt->setFrame({(width - cancel.width) / 2, textY - cancel.height - GXScaleHeightToScreen(10), cancel.width,
                             cancel.height});
}

// The controller is itself the accessibility element, so its label has to gather the texts of its
// children, in the order they appear from top to bottom.
std::string KRXSetupTextController::accessibilityLabel() const {
    return GXAXJoinLabels({_title->accessibilityLabel(), _informationPrompt->accessibilityLabel(),
                           _cancelPrompt->accessibilityLabel()});
}
