/*
 * Lays out a banner of pictures around a centre text and holds it back until the pictures are
 * settled. The constructor installs the picture controls and subscribes to their load
 * notifications; the owner then supplies proxies and text and calls getReady, which starts the
 * loads. Notifications and immediate answers both end in _settle, which strikes controls off
 * _outstanding and, once that list is empty, reveals the children and posts GXReadyNotification.
 * Proxies have to be in place before getReady, since a control without one is settled as empty.
 */
#include "channels/screens/KRXGameVersusPreview.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kEndMargin = 28;
constexpr double kTextPadding = 24;

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

// Built at first use and kept on the heap for the life of the process, so no destructor runs on it
// at exit.
const pf::Value& centerAttributes() {
    static const pf::Value* kept = new pf::Value(GXTextAttributesForFontStyle(24, 2, GXColorWhite(), 2, 0));
    return *kept;
}

pf::Ref<GXAsyncImageControl> emptyImageControl() {
    auto control = GXAsyncImageControl::imageControlWithImage(nullptr);
    control->setLoadImageOnActivation(true);
    return control;
}

}  // namespace

KRXGameVersusPreview::KRXGameVersusPreview() : _centerTextControl(GXTextControl::textControl()) {
    setAcceptsFocus(false);
    setContentMode(3);
    _install(_backgroundImageControl);
    _install(_leftImageControl);
    _install(_rightImageControl);
    _centerTextControl->setHidden(true);
    addSubview(_centerTextControl);
}

// A banner dropped before its pictures settle still has subscriptions to end.
KRXGameVersusPreview::~KRXGameVersusPreview() { notifications().removeObserver(this); }

// The owner gives each picture control its proxy; each stays hidden until the banner is ready.
void KRXGameVersusPreview::_install(pf::Ref<GXAsyncImageControl>& held) {
    held = emptyImageControl();
    held->setHidden(true);
    // These plain pointers stay good because the Ref members are assigned only here, during
    // construction.
    _outstanding.push_back(held.get());
    notifications().addObserverSelectorNameObject(this, &KRXGameVersusPreview::_imageLoaded,
                                                  GXAsyncImageControlLoadedNotification, held.get());
    addSubview(held);
}

std::string KRXGameVersusPreview::centerText() const { return _centerTextControl->text(); }

void KRXGameVersusPreview::setCenterText(const std::string& text) {
    _centerTextControl->setTextWithAttributes(text, centerAttributes());
    setNeedsLayout();
}

void KRXGameVersusPreview::getReady() {
    if (_ready) return;
    layoutSubcontrols();
    // A copy: a picture already at hand answers during loadImage.
    std::vector<pf::Ref<GXAsyncImageControl>> controls{_backgroundImageControl, _leftImageControl, _rightImageControl};
    for (const auto& control : controls) {
        // A picture already shown, or one the page did not give, would never report: settled now.
        if (control->image() || !control->imageProxy())
            _settle(control.get());
        else
            control->loadImage();
    }
}

// A picture that failed counts as settled too: the banner shows with that picture empty rather
// than staying hidden for good.
void KRXGameVersusPreview::_imageLoaded(pf::Notification* notification) {
    _settle(dynamic_cast<GXAsyncImageControl*>(notification->object()));
}

// A control counts once: after the first call it is no longer in _outstanding, so a second
// getReady or a late notification cannot announce readiness again.
void KRXGameVersusPreview::_settle(GXAsyncImageControl* control) {
    if (!control || _ready) return;
    auto it = std::find(_outstanding.begin(), _outstanding.end(), control);
    if (it == _outstanding.end()) return;
    _outstanding.erase(it);
    notifications().removeObserverNameObject(this, GXAsyncImageControlLoadedNotification, control);
    if (!_outstanding.empty()) return;
    // An observer of the ready notification may let go of the banner; this reference keeps it
    // alive until posting returns.
    pf::Ref<KRXGameVersusPreview> keepAlive(this);
    _ready = true;
    for (GXControl* child : {(GXControl*)_backgroundImageControl.get(), (GXControl*)_leftImageControl.get(),
                             (GXControl*)_rightImageControl.get(), (GXControl*)_centerTextControl.get()})
        child->setHidden(false);
    notifications().postNotificationNameObject(GXReadyNotification, this);
}

void KRXGameVersusPreview::layoutSubcontrols() {
    const pf::Rect b = bounds();
    _backgroundImageControl->setFrame(b);
    const pf::Size text = _centerTextControl->sizeThatFits(b.size);
    const double c = text.width + kTextPadding;
    _centerTextControl->setBounds({0, 0, c, text.height});
    _centerTextControl->setCenter({b.size.width / 2, b.size.height / 2});
    _centerTextControl->setFrame(_centerTextControl->frame().integral());
    // With bounds 1000 wide and a text of 176, c is 200 and side is (1000 - 200) / 2 - 28 = 372:
    // the left picture spans 28 to 400, the text 400 to 600, the right picture 600 to 972. A text
    // too wide for the banner gives side 0, not a negative width.
    const double side = std::max(0.0, (b.size.width - c) / 2 - kEndMargin);
    _leftImageControl->setFrame({kEndMargin, 0, side, b.size.height});
    _rightImageControl->setFrame({_centerTextControl->frame().maxX(), 0, side, b.size.height});
}
