/*
 * Builds the pairing-code box from fixed parts, sizes it and lays it out from the top down. The
 * constructor and the setters push text into the text controls, and a changed value also asks for
 * a new layout. sizeThatFits and layoutSubcontrols measure those same controls, so the text has to
 * be in place before either runs. Both use the design-space distances below, and a change to one
 * of these has to suit both.
 */
#include "receiver/HNOlventPINControl.h"

#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCentred = 2;
constexpr int kWordWrap = 1;
constexpr int kTruncateTail = 3;

// Design-space distances (1280 x 720), measured from the top of the box.
constexpr float kWidth = 380;
// sizeThatFits adds the measured name height to this, so a change to the icon row, the divider
// offset or the PIN's font size needs a matching change here.
constexpr float kHeightWithoutName = 174;
// A limit on the height of the wrapped name, not on its characters.
constexpr float kLongestName = 200;
constexpr float kIconTop = 23;
constexpr float kIconTitleGap = 20;
// The distance to the divider's lower edge. The PIN hangs kLineGap below it, so in design space
// its top is 69 + 4 = 73 down.
constexpr float kDividerBottom = 69;
constexpr float kLineGap = 4;

// The digits stand apart so that they read one by one from across the room.
pf::Value pinAttributes() {
    pf::Value attributes = GXTextAttributesForFontStyle(72, 0, nullptr, kCentred, kTruncateTail);
    attributes.setObjectForKey(8.0, pf::kTextKernAttribute);
    return attributes;
}

pf::Ref<GXImageControl> imageNamed(const char* name) {
    auto control = GXImageControl::imageControl();
    control->setImage(imageFromPrimaryBundle(name, "png"));
    return control;
}

}  // namespace

HNOlventPINControl::HNOlventPINControl(std::string pin, std::optional<std::string> deviceName)
    : _pin(std::move(pin)),
      _deviceName(std::move(deviceName)),
      _dialogBox(GXControl::control()),
      _olventImage(imageNamed("Olvent_DialogIcon")),
      _olventText(GXTextControl::textControl()),
      _dividerImage(imageNamed("Olvent_Dialog_Divider")),
      _pinText(GXTextControl::textControl()),
      _deviceNameText(GXTextControl::textControl()) {
    addSubview(_dialogBox);
    setAcceptsFocus(true);
    _olventText->setTextWithAttributes(GXLocalizedString("MelviraOnScreenCodePopupTitle"),
                                       GXTextAttributesForFontStyle(28, 0, nullptr, kCentred, kTruncateTail));
    // This and the next call read the members, because the parameters have been moved from by now.
    _updatePinText();
    _updateDeviceNameText();
    for (const pf::Ref<GXControl>& part : std::initializer_list<pf::Ref<GXControl>>{
             _olventImage, _olventText, _dividerImage, _pinText, _deviceNameText})
        _dialogBox->addSubview(part);
}

HNOlventPINControl::~HNOlventPINControl() = default;

void HNOlventPINControl::setPin(std::string pin) {
    if (pin == _pin) return;
    _pin = std::move(pin);
    _updatePinText();
    setNeedsLayout();
}

void HNOlventPINControl::setDeviceName(std::optional<std::string> deviceName) {
    // None and an empty name count as different here, although both show as empty text.
    if (deviceName == _deviceName) return;
    _deviceName = std::move(deviceName);
    _updateDeviceNameText();
    setNeedsLayout();
}

void HNOlventPINControl::_updatePinText() { _pinText->setTextWithAttributes(_pin, pinAttributes()); }

void HNOlventPINControl::_updateDeviceNameText() {
    _deviceNameText->setTextWithAttributes(_deviceName.value_or(""),
                                           GXTextAttributesForFontStyle(22, 0, nullptr, kCentred, kWordWrap));
}

std::string HNOlventPINControl::titleText() const { return _olventText->text(); }
std::string HNOlventPINControl::pinText() const { return _pinText->text(); }
std::string HNOlventPINControl::deviceNameText() const { return _deviceNameText->text(); }

bool HNOlventPINControl::gxEventAction(GXEvent&) {
    // An observer may drop the last other reference to this control while the notification is
    // delivered, so this one keeps it alive until the return.
    pf::Ref<HNOlventPINControl> protectedThis(this);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kHNOlventDismissOnScreenCodeNotification,
                                                                        this);
    return true;
}

// A proposed width of 0 means no limit, and a narrower proposal wins over the design width. At a
// scale of 1, a proposal of 300 gives 300, while 0 or 500 gives 380. The name wraps to that width,
// so a narrow box can come out taller.
pf::Size HNOlventPINControl::sizeThatFits(pf::Size proposed) const {
    const double widest = GXScaleWidthToScreen(kWidth);
    const double width = proposed.width != 0 && proposed.width < widest ? proposed.width : widest;
    const double nameHeight =
        std::min<double>(_deviceNameText->sizeThatFits({width, kLongestName}).height, kLongestName);
    // At a scale of 1, a name 26 high gives 26 + 174 = 200, and a name measured at 240 is held to
    // 200 and gives 374.
    return {width, nameHeight + GXScaleHeightToScreen(kHeightWithoutName)};
}

void HNOlventPINControl::layoutSubcontrols() {
    const pf::Rect box = bounds();
    _dialogBox->setFrame(box);
    // The vertical axis points up: top is the box's height, and parts are placed by subtracting
    // from it, so a frame's y is the part's lower edge.
    const double width = box.size.width, top = box.size.height;
    auto centredX = [width](double elementWidth) { return std::round((width - elementWidth) / 2); };

    const double gap = GXScaleWidthToScreen(kIconTitleGap);
    const pf::Size icon = _olventImage->sizeThatFits(box.size);
    const pf::Size title = _olventText->sizeThatFits({width - icon.width - gap, top});
    // Icon, gap and title are centred as one row. In a box 380 wide, an icon of 40, a gap of 20
    // and a title of 200 make 260, so the icon starts at 60 and the title at 120.
    const double rowX = centredX(icon.width + gap + title.width);
    const double rowTop = top - GXScaleHeightToScreen(kIconTop);
    _olventImage->setFrame({rowX, rowTop - icon.height, icon.width, icon.height});
    _olventText->setFrame({std::round(rowX + icon.width + gap), rowTop - title.height, title.width, title.height});

    const pf::Size divider = _dividerImage->sizeThatFits(box.size);
    const double dividerBottom = top - GXScaleHeightToScreen(kDividerBottom);
    // The lower edge is fixed, so a taller image grows up towards the title and leaves the PIN
    // where it is.
    _dividerImage->setFrame({centredX(divider.width), dividerBottom, divider.width, divider.height});

    const double lineGap = GXScaleHeightToScreen(kLineGap);
    const pf::Size pin = _pinText->sizeThatFits(box.size);
    const double pinTop = dividerBottom - lineGap;
    _pinText->setFrame({centredX(pin.width), pinTop - pin.height, pin.width, pin.height});

    // The same limits as in sizeThatFits make the name wrap as it did when the box's height was
    // worked out, provided the box got the width it asked for.
    const pf::Size name = _deviceNameText->sizeThatFits({width, kLongestName});
    const double nameTop = pinTop - pin.height - lineGap;
    _deviceNameText->setFrame({centredX(name.width), nameTop - name.height, name.width, name.height});
}

std::string HNOlventPINControl::accessibilityLabel() const {
    // The spaces make speech read the code one character at a time: "1234" becomes "1 2 3 4".
    const std::string digits = pf::join(pf::composedCharacterSequences(_pin), " ");
    const std::string spoken =
        pf::format(GXLocalizedStringManager::accessibilityLocalizedStringForKey("PinCodeString"), digits);
    return GXAXJoinLabels(titleText(), spoken, _deviceName.value_or(""));
}
