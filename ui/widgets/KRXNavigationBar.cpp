#include "ui/widgets/KRXNavigationBar.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/TimerGXAdditions.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/window/GXScreen.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kSelectionChangeSound = 15;
constexpr double kCommitDelay = 0.6;
// The shortest rest after a move before a release commits it.
constexpr double kReleaseRest = 0.1 + 0.2;

double designWidth(double length) { return KRXNormToWidth(KRXNormFromWidth(length, 2)); }
double designHeight(double length) { return KRXNormToHeight(KRXNormFromHeight(length, 2)); }

pf::Ref<PFBasicAnimation> slide(const std::string& key) {
    auto animation = PFBasicAnimation::animationWithKeyPath(key);
    animation->setTimingFunction(pf::TimingFunction::linear());
    animation->setDuration(0.2);
    return animation;
}

int32_t indexOfItem(const pf::Value& items, const pf::Value& item) {
    if (item.isNull()) return kKRXNavigationBarNotFound;
    const auto& array = items.arrayValue();
    for (size_t i = 0; i < array.size(); ++i)
        if (array[i] == item) return int32_t(i);
    return kKRXNavigationBarNotFound;
}

}  // namespace

KRXNavigationBar::KRXNavigationBar(uint32_t style)
    : _panel(pf::make<GXPanelControl>()), _glow(pf::make<KRXImageControl>()), _barStyle(style) {
    if (style == 0) {
        _panelHeight = 67;
        _topMargin = 16;
        _backgroundGradient = GXImageControl::imageControl();
        loadGradient();
        addSubview(_backgroundGradient);
        setBackgroundColor(pf::Ref<PFColor>(GXColorPageBackground()));
    } else if (style == 1) {
        _panelHeight = 70;
        setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 0.85));
    }
    _glow->setActions(pf::Value::dictionary(
        {{"position", pf::Value(slide("position"))}, {"bounds", pf::Value(slide("bounds"))}}));
    _glow->setAnchorPoint(style == 0 ? pf::Point{0.5, 0.57} : pf::Point{0.5, 0.5});
    addSubview(_glow);
    _panel->setPanelMode(GXPanelModeHorizontalFlow);
    _panel->setActions(pf::Value::dictionary({{"position", pf::Value(slide("position"))}}));
    _panel->setAnchorPoint({0, 0});
    addSubview(_panel);
    setAcceptsFocus(true);
}

KRXNavigationBar::~KRXNavigationBar() {
    if (_updateSelectedIndexTimer) _updateSelectedIndexTimer->invalidate();
    if (_bindingAdaptor) _bindingAdaptor->releaseBindingAdaptor();
}

void KRXNavigationBar::loadGradient() {
    if (_backgroundGradient) _backgroundGradient->setImage(imageFromPrimaryBundle("bg_gradient", "png"));
}

size_t KRXNavigationBar::itemCount() const { return _items.arrayValue().size(); }

bool KRXNavigationBar::commitPending() const {
    return _updateSelectedIndexTimer && _updateSelectedIndexTimer->isValid();
}

void KRXNavigationBar::registerControlCreationBlock(ControlCreationBlock block) {
    _controlCreationBlock = std::move(block);
    _rebuildPanel = true;
    setNeedsLayout();
}

void KRXNavigationBar::setItems(const pf::Value& items) {
    if (items == _items) return;
    const pf::Value previousItem = _selectedItem;
    const int32_t previousIndex = _selectedIndex;
    _items = items.isArray() ? items : pf::Value::array();
    if (!_needsUpdateOfSelectedItem) _restoreSelection(previousItem, previousIndex);
    _rebuildPanel = true;
    setNeedsLayout();
}

void KRXNavigationBar::setSelectedItem(const pf::Value& item) {
    if (item == _selectedItem) return;
    _selectedItem = item;
    _updateRepositioning();
}

void KRXNavigationBar::setSelectedIndex(int32_t index) {
    _focusedIndex = index;
    _updateSelectedIndex();
}

// --- Bindings ------------------------------------------------------------------------------

const std::string& KRXNavigationBar::ItemsBinding() {
    static const std::string name = "ItemsBinding";
    return name;
}

const std::string& KRXNavigationBar::SelectedItemBinding() {
    static const std::string name = "SelectedItemBinding";
    return name;
}

void KRXNavigationBar::bindItemsBindingToObjectWithKeyPathOptions(pf::Object& object,
                                                                  const std::string& keyPath,
                                                                  const pf::Value& options) {
    if (!_bindingAdaptor) _bindingAdaptor = KRXBindingAdaptor::bindingAdaptorForObject(*this);
    pf::Weak<KRXNavigationBar> weakSelf(this);
    _bindingAdaptor->establishBinding(ItemsBinding(), object, keyPath, options, [weakSelf] {
        if (auto self = weakSelf.strongRef()) self->updateBoundItems();
    });
    updateBoundItems();
}

void KRXNavigationBar::bindSelectedItemBindingToObjectWithKeyPathOptions(
    pf::Object& object, const std::string& keyPath, const pf::Value& options) {
    if (!_bindingAdaptor) _bindingAdaptor = KRXBindingAdaptor::bindingAdaptorForObject(*this);
    pf::Weak<KRXNavigationBar> weakSelf(this);
    _bindingAdaptor->establishBinding(SelectedItemBinding(), object, keyPath, options, [weakSelf] {
        if (auto self = weakSelf.strongRef()) self->updateBoundSelectedItem();
    });
    updateBoundSelectedItem();
}

void KRXNavigationBar::updateBoundItems() {
    _rebuildPanel = true;
    _needsUpdateOfItems = true;
    setNeedsLayout();
}

void KRXNavigationBar::updateBoundSelectedItem() {
    _needsUpdateOfSelectedItem = true;
    setNeedsLayout();
}

// --- Events and the commit of the selection ------------------------------------------------

bool KRXNavigationBar::gxEventAction(GXEvent& event) {
    const int32_t value = event.value();
    const int32_t action = event.remoteAction();
    if (value == 1 || value == 2 || value == 3) {
        const bool back = action == kGXRemoteLeftButton || action == kGXRemoteTouchLeft ||
                          action == kGXPreviousGroupKey;
        const bool forward = action == kGXRemoteRightButton || action == kGXRemoteTouchRight ||
                             action == kGXNextGroupKey;
        const int32_t f = _focusedIndex;
        int32_t next = f;
        if (f != kKRXNavigationBarNotFound) {
            if (back && f > 0) next = f - 1;
            if (forward && size_t(f) + 1 < itemCount()) next = f + 1;
        }
        if (next != f) {
            _focusedIndex = next;
            _updateRepositioning();
            _timeSinceFocusMoved = pf::Clock::currentUptime();
            _setupSelectedIndexTimer(kCommitDelay);
            if (value == 1) GXSoundHandler::playSound(kSelectionChangeSound);
            return true;
        }
        if (!back && !forward && commitPending()) _updateSelectedIndex();
        return GXControl::gxEventAction(event);
    }
    if (value == 0 && commitPending()) {
        const double rested = pf::Clock::currentUptime() - _timeSinceFocusMoved;
        if (rested < kReleaseRest)
            _updateSelectedIndexTimer->setFireDate(
                pf::Clock::currentDate().dateByAddingTimeInterval(kReleaseRest - rested));
        else
            _updateSelectedIndex();
        return true;
    }
    return GXControl::gxEventAction(event);
}

void KRXNavigationBar::_clearSelectedIndexTimer() {
    if (!_updateSelectedIndexTimer) return;
    // The bar stays alive until the event that commits ends.
    invalidateWithObject(_updateSelectedIndexTimer.get(), pf::Ref<pf::Object>(this));
    _updateSelectedIndexTimer = nullptr;
}

void KRXNavigationBar::_setupSelectedIndexTimer(double interval) {
    _clearSelectedIndexTimer();
    pf::Weak<KRXNavigationBar> weakSelf(this);
    _updateSelectedIndexTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        interval, false, [weakSelf](pf::Timer*) {
            if (auto self = weakSelf.strongRef()) self->_updateSelectedIndex();
        });
}

void KRXNavigationBar::_updateSelectedIndex() {
    _clearSelectedIndexTimer();
    if (_selectedIndex == _focusedIndex) return;
    pf::Ref<KRXNavigationBar> protectedThis(this);
    _setSelectedIndex(_focusedIndex);
    _selectedCategoryDidChange();
}

void KRXNavigationBar::_setSelectedIndex(int32_t index) {
    _selectedIndex = index;
    _focusedIndex = index;
    const auto& items = _items.arrayValue();
    setSelectedItem(index >= 0 && size_t(index) < items.size() ? items[size_t(index)] : pf::Value());
    _setPanelFocusedControl();
}

void KRXNavigationBar::_setPanelFocusedControl() {
    if (_selectedIndex == kKRXNavigationBarNotFound) return;
    const auto& children = _panel->subviews();
    if (_selectedIndex < 0 || size_t(_selectedIndex) >= children.size()) return;
    _panel->setFocusedControl(children[size_t(_selectedIndex)].get());
}

void KRXNavigationBar::_selectedCategoryDidChange() {
    if (_bindingAdaptor) _bindingAdaptor->setValueForBinding(_selectedItem, SelectedItemBinding());
}

void KRXNavigationBar::_restoreSelection(const pf::Value& previousItem, int32_t previousIndex) {
    int32_t index = indexOfItem(_items, previousItem);
    if (index == kKRXNavigationBarNotFound) index = previousIndex;
    if (index == kKRXNavigationBarNotFound || index < 0 || size_t(index) >= itemCount())
        index = itemCount() > 0 ? 0 : kKRXNavigationBarNotFound;
    _setSelectedIndex(index);
    _selectedCategoryDidChange();
}

// --- Layout --------------------------------------------------------------------------------

pf::Size KRXNavigationBar::sizeThatFits(pf::Size) const {
    return {GXScreen::drawingBounds().size.width, GXScaleHeightToScreen(_panelHeight + _topMargin)};
}

pf::Ref<GXControl> KRXNavigationBar::_titleControlForObject(const pf::Value& item) {
    pf::Ref<GXControl> control = _controlCreationBlock ? _controlCreationBlock(item) : nullptr;
    if (!control) control = GXControl::control();
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    fade->setDuration(0.2);
    pf::Value actions = control->actions().isDictionary() ? control->actions() : pf::Value::dictionary();
    actions.setObjectForKey(pf::Value(fade), "opacity");
    control->setActions(actions);
    return control;
}

void KRXNavigationBar::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    if (_backgroundGradient) {
        double h = _backgroundGradient->image() ? _backgroundGradient->pixelBounds().height : 0;
        _backgroundGradient->setFrame({0, size.height - h, size.width, h});
    }
    if (_needsUpdateOfItems) {
        _needsUpdateOfItems = false;
        if (_bindingAdaptor) setItems(_bindingAdaptor->valueForBinding(ItemsBinding()));
    }
    if (_needsUpdateOfSelectedItem) {
        _needsUpdateOfSelectedItem = false;
        if (_bindingAdaptor)
            _setSelectedIndex(indexOfItem(_items, _bindingAdaptor->valueForBinding(SelectedItemBinding())));
    }
    if (_rebuildPanel) {
        _panel->setHorizontalSpacing(68);
        std::vector<pf::Ref<GXControl>> controls;
        for (const auto& item : _items.arrayValue()) controls.push_back(_titleControlForObject(item));
        _panel->setControls(controls);
        _rebuildPanel = false;
        _setPanelFocusedControl();
    }
    const double y0 = _barStyle == 0 ? designHeight(6) : 0;
    _panel->setBounds({0, y0, _panel->sizeThatFits({0, 0}).width, GXScaleHeightToScreen(_panelHeight)});
    double glowHeight = _glow->image() ? _glow->image()->pixelBounds().size.height : 0;
    _setGlowBounds({0, 0, GXScaleWidthToScreen(323), glowHeight});
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    _updateRepositioning();
    pf::Transaction::commit();
}

void KRXNavigationBar::_setGlowBounds(const pf::Rect& rect) {
    // A change of height (a new glow picture) jumps; a change of width follows the focus.
    if (_glow->bounds().size.height != rect.size.height) {
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
        _glow->setBounds(rect);
        pf::Transaction::commit();
    } else {
        _glow->setBounds(rect);
    }
}

void KRXNavigationBar::_updateRepositioning() {
    if (_rebuildPanel) return;
    const double m = GXScaleWidthToScreen(86);
    const double available = bounds().size.width - 2 * m;
    pf::Point P;
    double pre = 0, post = 0;
    if (_focusedIndex != kKRXNavigationBarNotFound)
        P = _panel->positionForControlAtIndexPreSizePostSize(size_t(_focusedIndex), &pre, &post);
    const double rowWidth = _panel->bounds().size.width;
    double o = 0;
    if (rowWidth <= available)
        o = (available - rowWidth) / 2;
    else if (P.x > available / 2)
        o = std::max(available / 2 - P.x, available - rowWidth);
    _panel->setCenter(GXPixelAlignedPosition({m + o, 0}, _panel->bounds(), _panel->anchorPoint()));

    pf::Point glowAt = _panel->convertPointToControl(P, this);
    pf::Rect glowBounds(0, 0, designWidth(92) + pre + post,
                        _glow->image() ? _glow->image()->pixelBounds().size.height : 0);
    pf::Point position = GXPixelAlignedPosition(glowAt, glowBounds, _glow->anchorPoint());
    if (_barStyle == 0) position.y += designHeight(6);
    _glow->setCenter(position);
    _setGlowBounds(glowBounds);
    _glow->setAlpha(_focusedIndex == kKRXNavigationBarNotFound ? 0 : 1);
    const auto& children = _panel->subviews();
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->setAlpha(int32_t(i) == _focusedIndex ? 1.0 : 0.45);
}

void KRXNavigationBar::_setupGlowImage() {
    auto image = imageFromPrimaryBundle("BarGlow2", "png");
    _glow->setImage(image);
    if (image) {
        float c = float(std::floor((image->pixelBounds().size.width - designWidth(3)) / 2));
        _glow->setCapInsets({0, c, 0, c});
    }
    _updateRepositioning();
}

void KRXNavigationBar::controlWasFocused() {
    GXControl::controlWasFocused();
    _setupGlowImage();
    _glow->setHidden(false);
}

void KRXNavigationBar::controlWasUnfocused() {
    GXControl::controlWasUnfocused();
    if (commitPending()) _updateSelectedIndex();
    _glow->setImage(nullptr);
    _glow->setHidden(true);
}

void KRXNavigationBar::windowMaxBoundsChanged() {
    GXControl::windowMaxBoundsChanged();
    loadGradient();
    _setupGlowImage();
}
