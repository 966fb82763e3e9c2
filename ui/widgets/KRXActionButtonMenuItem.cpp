/*
 * Lays out a row of one menu item and its action buttons and passes remote events to whichever
 * part is active. The active part is held weakly and is also the row's focused control; Left and
 * Right move it along the order that parts() gives. A change of the active part asks for a layout,
 * and the layout of a focused row announces that the cursor frame may have changed, which makes
 * focusCursorFrame() worth reading again.
 */
#include "ui/widgets/KRXActionButtonMenuItem.h"

#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMenuItem.h"

#include <algorithm>
#include <cmath>

// One size entry exists from the start, so that the size of the first button can be set before
// there is a button.
KRXActionButtonMenuItem::KRXActionButtonMenuItem() : _preferredSizes(1) { setAcceptsFocus(true); }

KRXActionButtonMenuItem::~KRXActionButtonMenuItem() = default;

// Index 0 keeps the menu item ahead of the buttons among the subviews, the order on which the
// spoken part number relies. The new item becomes the active part, and null leaves no part active.
void KRXActionButtonMenuItem::setMenuItem(pf::Ref<GXMenuItem> item) {
    if (item.get() == _menuItem.get()) return;
    if (_menuItem) _menuItem->removeFromSuperview();
    _menuItem = std::move(item);
    if (_menuItem) insertSubviewAtIndex(_menuItem, 0);
    setActiveControl(_menuItem.get());
}

// The closure holds the button and the binding weakly; a strong reference to the binding would let
// it keep itself alive through its own closure. The negating transformer turns focused = true into
// hidden = false.
pf::Ref<KRXBindingAdaptor> KRXActionButtonMenuItem::bindButtonHiddenToUnfocused(GXControl& button) {
    auto binding = pf::make<KRXBindingAdaptor>();
    pf::Weak<GXControl> weakButton(&button);
    pf::Weak<KRXBindingAdaptor> weakBinding(binding.get());
    auto update = [weakButton, weakBinding] {
        auto bound = weakButton.strongRef();
        auto adaptor = weakBinding.strongRef();
        if (bound && adaptor) bound->setHidden(adaptor->valueForBinding("hidden").boolValue());
    };
    binding->establishBinding("hidden", *this, "focused",
                              pf::Value::dictionary({{KRXBindingOptionValueTransformerName, PFNegateBooleanTransformerName}}),
                              [update] { KRXPerformBlockOnMainThread(update); });
    // Run once by hand, so that the button is right before the first change of focus.
    update();
    return binding;
}

void KRXActionButtonMenuItem::setActionButtons(const std::vector<pf::Ref<GXControl>>& buttons) {
    if (buttons == _actionButtons) return;
    for (auto& button : _actionButtons) button->removeFromSuperview();
    _actionButtons = buttons;
    for (auto& button : _actionButtons) addSubview(button);
    // Sizes stay with their index, not with a button: a new button at index 1 takes over the size
    // set for the old one. Added entries are zero, which means the standard size.
    _preferredSizes.resize(std::max<size_t>(1, _actionButtons.size()));
    setNeedsLayout();
}

pf::Size KRXActionButtonMenuItem::preferredSizeForActionButtonAtIndex(size_t index) const {
    return index < _preferredSizes.size() ? _preferredSizes[index] : pf::Size();
}

void KRXActionButtonMenuItem::setPreferredSizeForActionButtonAtIndex(pf::Size size, size_t index) {
    // An index beyond the entries is ignored, so sizes for further buttons must be set after
    // setActionButtons().
    if (index < _preferredSizes.size()) _preferredSizes[index] = size;
}

void KRXActionButtonMenuItem::setActiveControl(GXControl* control) {
    if (control == _activeControl.strongRef().get()) return;
    _activeControl = pf::Weak<GXControl>(control);
    setFocusedControl(control);
    // The layout is wanted for its notification, which moves the cursor on or off the menu item.
    setNeedsLayout();
}

// The order is left to right, as Left and Right step through it.
std::vector<GXControl*> KRXActionButtonMenuItem::parts() const {
    std::vector<GXControl*> parts;
    if (_menuItem) parts.push_back(_menuItem.get());
    for (const auto& button : _actionButtons) parts.push_back(button.get());
    return parts;
}

void KRXActionButtonMenuItem::layoutSubcontrols() {
    pf::Rect R = bounds();
    // Buttons are placed from the right edge inwards and the menu item gets what remains. In a row
    // 600 wide at scale 1, two standard buttons stand at 539 and 470, and the menu item is 462
    // wide.
    for (size_t i = _actionButtons.size(); i-- > 0;) {
        pf::Size S = KRXNormToSize(preferredSizeForActionButtonAtIndex(i));
        if (S.width == 0 || S.height == 0) S = {GXScaleWidthToScreen(61), GXScaleHeightToScreen(61)};
        _actionButtons[i]->setFrame(
            {R.maxX() - S.width, std::round((R.size.height - S.height) / 2), S.width, S.height});
        R.size.width -= S.width + GXScaleWidthToScreen(8);
    }
    if (_menuItem) _menuItem->setFrame(R);
    if (isFocused())
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
            kGXControlFocusCursorFrameChangedNotification, this);
}

bool KRXActionButtonMenuItem::gxEventAction(GXEvent& event) {
    const int32_t action = event.remoteAction();
    const bool left = action == kGXRemoteLeftButton || action == kGXRemoteTouchLeft;
    const bool right = action == kGXRemoteRightButton || action == kGXRemoteTouchRight;
    if (event.value() == 1 && (left || right)) {
        auto all = parts();
        auto at = std::find(all.begin(), all.end(), _activeControl.strongRef().get());
        if (at != all.end()) {
            size_t a = size_t(at - all.begin());
            // A neighbour that refuses the focus stops the move; it is not skipped for the part
            // behind it.
            if (left && a > 0 && all[a - 1]->acceptsFocus()) setActiveControl(all[a - 1]);
            if (right && a + 1 < all.size() && all[a + 1]->acceptsFocus()) setActiveControl(all[a + 1]);
        }
        // Left and Right never leave the row.
        return true;
    }
    // Other events, and Left or Right with a value other than 1, go to the active part.
    pf::Ref<GXControl> active = _activeControl.strongRef();
    return active ? active->gxEventAction(event) : false;
}

pf::Rect KRXActionButtonMenuItem::focusCursorFrame() const {
    // The frame depends on the row's layout, so a pending one is carried out first, even from this
    // const method.
    const_cast<KRXActionButtonMenuItem*>(this)->layoutIfNeeded();
    if (!_menuItem || _activeControl.strongRef().get() != _menuItem.get() || !parent()) return {};
    pf::Rect inner = _menuItem->focusCursorFrame();
    // The item's frame is in the row's coordinates, while the list draws its cursor in those of
    // the row's parent.
    pf::Point origin = convertPointToControl(inner.origin, parent());
    return {origin, inner.size};
}

std::optional<std::string> KRXActionButtonMenuItem::accessibilityRangeStringForChildren() const {
    GXControl* list = parent();
    if (!list) return std::nullopt;
    auto rows = list->accessibilityControls();
    int32_t rowCount = rows.count(), row = -1;
    for (int32_t i = 0; i < rowCount; ++i)
        if (rows.objectAtIndex(i) == this) row = i;
    const auto& children = subviews();
    int32_t part = -1;
    for (size_t j = 0; j < children.size(); ++j)
        if (children[j].get() == _activeControl.strongRef().get()) part = int32_t(j);
    // Nothing is spoken when the row is not among its list's controls or no subview is the active
    // part. The indexes count from 0 and the spoken numbers from 1.
    if (row < 0 || part < 0) return std::nullopt;
    const std::string format = GXLocalizedStringManager::accessibilityLocalizedStringForKey("indexAndTotal");
    return pf::format(format, row + 1, rowCount) + ", " +
           pf::format(format, part + 1, int32_t(children.size()));
}
