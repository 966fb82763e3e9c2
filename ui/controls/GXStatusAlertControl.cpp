/*
 * Stacks two image controls for the alert's type and blinks the upper one by flipping its alpha
 * between 1 and 0. Each flip runs the opacity action installed on the overlay, and the end of that
 * fade calls animationDidStopFinished, which counts it and flips again. Once the count reaches its
 * limit, _cancel drops both pictures. Setting the type starts the first fade, so a duration may
 * still be set right afterwards: the limit is only read when a fade ends.
 */
#include "ui/controls/GXStatusAlertControl.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXImage.h"
#include "ui/controllers/GXPopUpManager.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTransitionAnimations.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"

#include <cmath>

namespace {

constexpr double kDisplayModeResetTime = 10;
// Top left, in the pop-up manager's table of positions.
constexpr uint32_t kStatusPosition = 5;
constexpr pf::Size kStatusSize{1.0, 1.0};

struct StatusPictures {
    const char* highlight;
    const char* steady;
    const char* accessibilityKey;
};

// The type constant is the row index, so the rows must stay in the order of the kGXStatusAlert
// constants: type 4 reads the DisplayReset row. Pairing and unpairing share one steady picture and
// differ in the highlight.
constexpr StatusPictures kPictures[] = {
    {"IRPairing_ON", "IRPairing_OFF", "PairingHUD"},
    {"IRUnpairing_ON", "IRPairing_OFF", "UnpairingHUD"},
    {"LowIRBattery_ON", "LowIRBattery_OFF", "LowBatteryHUD"},
    {"BluetoothConnected_ON", "BluetoothConnected_OFF", "BluetoothConnectedHUD"},
    {"DisplayReset_ON", "DisplayReset_OFF", "DisplayModeResetHUD"},
};

// Gives null when the bundle has no such picture, and _setType then stops at that point.
pf::Ref<KRXImage> bundlePicture(const char* name) {
    std::string path = pathForImageOfType(*primaryResourceBundle(), name, "png");
    return path.empty() ? nullptr : KRXImage::imageWithPath(path);
}

}  // namespace

GXStatusAlertControl::GXStatusAlertControl() = default;

GXStatusAlertControl::GXStatusAlertControl(int32_t type) { _setType(type); }

GXStatusAlertControl::~GXStatusAlertControl() = default;

void GXStatusAlertControl::postStatusAlertOfType(int32_t type) {
    auto alert = pf::make<GXStatusAlertControl>();
    alert->_setType(type);
    pf::Value options = pf::Value::dictionary({{kGXPopUpPostImmediately, true}});
    if (type == kGXStatusAlertDisplayModeReset) {
        options.setObjectForKey(kDisplayModeResetTime, kGXPopUpTimeoutValueKey);
        alert->_setDuration(float(kDisplayModeResetTime));
    }
    GXPopUpManager::sharedInstance()->postPopUpWithControlIdentifierPositionSizeOptions(
        alert, kGXStatusAlertIdentifier, kStatusPosition, kStatusSize, options);
}

void GXStatusAlertControl::_setType(int32_t type) {
    _type = type;
    // The type is recorded even when it has no row, but -1 or 5 leaves the pictures as they are.
    if (type < 0 || size_t(type) >= std::size(kPictures)) return;
    const StatusPictures& row = kPictures[type];
    pf::Ref<KRXImage> steady = bundlePicture(row.steady);
    if (!steady) return;
    steady->setAccessibilityLabel(GXLocalizedStringManager::accessibilityLocalizedStringForKey(row.accessibilityKey));
    if (_background) _background->removeFromSuperview();
    _background = GXImageControl::imageControl();
    _background->setImage(steady);
    addSubview(_background);

    pf::Ref<KRXImage> highlight = bundlePicture(row.highlight);
    // No fade starts without a highlight, so on a fresh control the steady picture simply stands
    // still.
    if (!highlight) return;
    if (_overlay) _overlay->removeFromSuperview();
    _overlay = GXImageControl::imageControl();
    _overlay->setImage(highlight);
    addSubview(_overlay);
    // The alpha goes to 0 before the action is installed, so this action does not animate it. The
    // change to 1 at the end is the one that starts the blinking.
    _overlay->setAlpha(0);
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setDuration(kHalfFadeDuration);
    fade->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    // The overlay keeps the action and the action its delegate: the control is reached weakly.
    pf::Weak<GXStatusAlertControl> weakThis(this);
    fade->setDelegate(gxtransition::makeEndCallback([weakThis](pf::Animation& animation) {
        if (auto strong = weakThis.strongRef()) strong->animationDidStopFinished(animation, true);
    }));
    _overlay->setActions(pf::Value::dictionary({{"opacity", pf::Value(pf::Ref<pf::Object>(fade))}}));
    _fadeHalfCount = 0;
    _overlay->setAlpha(1);
}

void GXStatusAlertControl::_setDuration(float seconds) {
    if (seconds < 0 || seconds > 30) return;
    // The first half fade, started by _setType, is not counted, hence the half second taken off.
    // 10 s gives (10 - 0.5) * 2 = 19 counted fades, 20 in all; 5 s gives 9, the default. 0 s gives
    // -1, which ends the alert after its first fade.
    _maxFadeCount = int32_t((seconds - 0.5f) * 2);
}

void GXStatusAlertControl::animationDidStopFinished(pf::Animation&, bool) {
    if (!_overlay) return;
    if (_fadeHalfCount >= _maxFadeCount) return _cancel();
    ++_fadeHalfCount;
    _overlay->setAlpha(1 - _overlay->alpha());
}

void GXStatusAlertControl::_cancel() {
    // Keeps the control alive to the end of the teardown, even if removing the pictures leads to
    // the last other reference being dropped.
    pf::Ref<GXStatusAlertControl> protectedThis(this);
    if (_overlay) {
        _overlay->removeAllAnimations();
        _overlay->setActions(pf::Value());
        _overlay->removeFromSuperview();
        _overlay = nullptr;
    }
    if (_background) {
        _background->removeFromSuperview();
        _background = nullptr;
    }
}

void GXStatusAlertControl::layoutSubcontrols() {
    if (!_background) return;
    const double W = bounds().size.width, H = bounds().size.height;
    KRXImage* steady = _background->image();
    pf::Size pixels = steady ? steady->pixelBounds().size : pf::Size();
    double aspect = pixels.height > 0 ? pixels.width / pixels.height : 0;
    // In bounds of 1280 by 720 the picture is fitted into a box of 354 by 199 with its origin at
    // (57, 501). A picture without a height passes an aspect of 0.
    pf::Size fit = GXCenteredRectWithAspectRatio(aspect, std::ceil(0.276 * W), std::ceil(0.276 * H)).size;
    pf::Rect frame{std::ceil(0.0445 * W), std::ceil(0.695 * H), fit.width, fit.height};
    _background->setFrame(frame);
    // Both pictures share one frame, so the highlight lies exactly over the steady picture.
    if (_overlay) _overlay->setFrame(frame);
}

std::string GXStatusAlertControl::accessibilityLabel() const {
    return _background ? _background->accessibilityLabel() : std::string();
}
