/*
 * Runs a menu screen whose list selection drives a preview on the left and an action button beside
 * the selected row. A scroll start removes the button and cancels any waiting update; a finalized
 * selection starts a delay timer, which then refreshes button and preview together. Activation
 * registers for these notifications and refreshes at once, and deactivation takes the same
 * registrations back. The preview is tied to its item's hash, so an unchanged item is not built
 * again. The spinner and the message exist only while shown and get their places in
 * layoutSubcontrols.
 */
#include "ui/controllers/GXMediaMenuController.h"

#include "media/model/GXDownload.h"
#include "media/model/GXMediaAsset.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXPreferences.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMediaParadeControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/appliances/GXApplianceManagerInterface.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXLegacyProvider.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXListControlInterface.h"
#include "ui/lists/GXMediatorProvider.h"

#include <cmath>

namespace {

// In seconds, shared by the preview's cross-fade and the action button's fade-in so that both
// appear at the same pace.
constexpr double kFadeDuration = 0.25;

pf::Ref<pf::Object> previewCrossfade() {
    auto fade = pf::TransitionAnimation::animation();
    fade->setType(kPFTransitionFade);
    fade->setDuration(kFadeDuration);
    fade->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    return pf::Ref<pf::Object>(fade);
}

// The row's provider and the index within it; null without one.
pf::IRef<GXProvider> providerOfRow(const GXListControl& list, int64_t index, int32_t* providerIndex) {
    *providerIndex = 0;
    // A negative index stands for no selection. The provider index has already been set to 0, so
    // the caller's variable is defined on this path too.
    if (index < 0) return nullptr;
    return list.providerForDataAtIndex(int32_t(index), providerIndex);
}

}  // namespace

// The delay is read from the theme once; a later change of the theme's value does not reach an
// existing controller.
GXMediaMenuController::GXMediaMenuController()
    : _controlDelay(GXThemeInfo::sharedTheme()->previewDelayDuration()) {
    _previewContainer = GXControl::control();
    // A new preview cross-fades in.
    _previewContainer->setActions(pf::Value::dictionary({{"sublayers", pf::Value(previewCrossfade())}}));
    addSubview(_previewContainer);
}

// Covers a controller that goes away while still active, when its observations and perhaps a
// pending timer remain.
GXMediaMenuController::~GXMediaMenuController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    cancelControlDelayTimer();
}

// MARK: Spinner and message

void GXMediaMenuController::setShowSpinner(bool show) {
    // Hiding discards the control, while showing again while it is up reuses it and merely
    // restarts the spinning.
    if (!show) {
        if (_spinner) _spinner->removeFromSuperview();
        _spinner = nullptr;
        return;
    }
    if (!_spinner) {
        _spinner = pf::make<GXWaitSpinnerControl>();
        addSubview(_spinner);
    }
    _spinner->setSpins(true);
    GXAXPostFocusContextChange(this);
    // The new spinner has no frame of its own yet; layoutSubcontrols centres it on the list.
    setNeedsLayout();
}

void GXMediaMenuController::setNoContentMessage(const std::optional<std::string>& message) {
    // A missing message and an empty one mean the same: the control is removed.
    if (!message || message->empty()) {
        if (_noContentMessageControl) _noContentMessageControl->removeFromSuperview();
        _noContentMessageControl = nullptr;
        return;
    }
    if (!_noContentMessageControl) {
        _noContentMessageControl = GXTextControl::textControl();
        addSubview(_noContentMessageControl);
    }
    _noContentMessageControl->setTextWithAttributes(*message, GXTextAttributesForFontStyle(22, 0, nullptr, 0, 1));
    GXAXPostFocusContextChange(this);
    // Needed for a changed text as well as a new control, since the frame is computed from the
    // rendered size.
    setNeedsLayout();
}

std::string GXMediaMenuController::noContentMessage() const {
    return _noContentMessageControl ? _noContentMessageControl->text() : std::string();
}

bool GXMediaMenuController::allowUnplayedMark() {
    auto prefs = KRXPreferences::preferencesForDomain("com.zelto.dorvane");
    // The mark is allowed unless the preference says otherwise: missing preferences or a missing
    // key both give true.
    return !prefs || prefs->boolForKeyDefaultValue("EnableBlueDots", true);
}

// MARK: Layout

void GXMediaMenuController::layoutSubcontrols() {
    // The base class lays out first, because the list's frame is read below and everything else is
    // placed by it.
    GXMenuController::layoutSubcontrols();
    const double W = bounds().size.width, H = bounds().size.height;
    // Rounded up to a whole unit: a width of 1280 gives 665.6, so 666.
    _previewContainer->setFrame({0, 0, std::ceil(W * 0.52), H});
    const pf::Rect listFrame = list()->frame();

    GXControl* row = list()->rowAtIndex(list()->selection());
    // Without a row in the view tree there is nothing to align with, and the button keeps the
    // frame it had.
    if (_actionControl && row && row->superview()) {
        // A width of 1280 gives a side of 50.
        const double side = std::floor(W * 0.0390625);
        const pf::Rect rowFrame = row->frame();
        // The midpoint of the row's right edge, converted from the row's parent into this
        // control's coordinates. For an edge at (1200, 300) and a side of 50 the button lands at
        // (1200, 275), centred on the row's height.
        const pf::Point edge = row->superview()->convertPointToControl(
            {rowFrame.origin.x + rowFrame.size.width, rowFrame.origin.y + rowFrame.size.height * 0.5}, this);
        _actionControl->setFrame(pf::Rect{edge.x, edge.y - side * 0.5, side, side}.integral());
    }
    if (_spinner) {
        // Centred across the list, with its middle at 60 percent of the list's height. In a list
        // 720 high starting at 0, a side of 60 puts the top at 432 - 30 = 402.
        const double side = GXThemeInfo::sharedTheme()->listIconHeight() * 0.75;
        _spinner->setFrame({listFrame.origin.x + listFrame.size.width * 0.5 - side * 0.5,
                            listFrame.origin.y + listFrame.size.height * 0.6 - side * 0.5, side, side});
    }
    if (_noContentMessageControl) {
        const pf::Size size = _noContentMessageControl->renderedSizeWithMaxSize(listFrame.size);
        // 65 percent of the free height goes above the text: with a list 600 high and a text 100
        // high it starts 325 below the list's top. Flooring keeps the origin on whole units.
        _noContentMessageControl->setFrame({std::floor(listFrame.origin.x + (listFrame.size.width - size.width) * 0.5),
                                            std::floor(listFrame.origin.y + (listFrame.size.height - size.height) * 0.65),
                                            size.width, size.height});
    }
}

// MARK: Focus and events

GXControl* GXMediaMenuController::focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint) {
    const int32_t action = event.remoteAction();
    // If there is no button, or it does not accept focus, the press falls through to the base
    // class.
    if (focusedControl() == list() && action == kGXRemoteRightButton) {
        if (_actionControl && _actionControl->acceptsFocus()) return _actionControl.get();
    } else if (_actionControl && focusedControl() == _actionControl.get()) {
        // The button belongs to the selected row, so up and down lead back to the list just as
        // left does. Other actions are left to the base class.
        switch (action) {
        case kGXRemoteUpButton:
        case kGXRemoteDownButton:
        case kGXRemoteLeftButton:
        case kGXRemoteTouchLeft:
        case kGXRemoteTouchUp:
        case kGXRemoteTouchDown: return list();
        default: break;
        }
    }
    return GXMenuController::focusedControlForEventFocusPoint(event, focusPoint);
}

bool GXMediaMenuController::gxEventAction(GXEvent& event) {
    // Handling the event may lead to this controller being released, so it is held until the call
    // returns.
    pf::Ref<GXMediaMenuController> protectedThis(this);
    const int32_t action = event.remoteAction();
    // Play goes to the appliance manager only from the list. If the manager declines, or there is
    // no provider or manager, the base class gets the event.
    if ((action == kGXRemotePlay || action == kGXRemotePlayPauseButton) && focusedControl() == list()) {
        int32_t providerIndex = 0;
        pf::IRef<GXProvider> provider = providerOfRow(*list(), list()->selection(), &providerIndex);
        GXApplianceManagerInterface* manager = GXApplianceManagerInterface::shared();
        if (provider && manager && manager->handlePlayUserInfo(provider->dataAtIndex(providerIndex), pf::Value()))
            return true;
    }
    return GXMenuController::gxEventAction(event);
}

// MARK: Following the list

void GXMediaMenuController::controlWasActivated() {
    GXMenuController::controlWasActivated();
    auto center = pf::NotificationCenter::defaultCenter();
    const pf::Object* source = list()->notificationObject();
    // The two list notifications are limited to this screen's own list, while the play state ones
    // below are taken from any sender. The removals in controlWasDeactivated must name the same
    // pairs.
    center->addObserverSelectorNameObject(this, &GXMediaMenuController::_scrollWillStart,
                                          ListControlScrollWillStartNotification, source);
    center->addObserverSelectorNameObject(this, &GXMediaMenuController::_selectionFinalized,
                                          ListControlSelectionFinalizedNotification, source);
    for (const char* name : {GXMediaAssetBecamePlayableNotification, GXMediaAssetBecameUnplayableNotification,
                             GXDownloadStateModifiedNotification})
        center->addObserverSelectorNameObject(this, &GXMediaMenuController::_playStateChanged, name, nullptr);
    // No delay on activation: the selection is not in motion. A preview whose item has kept its
    // hash stays as it is.
    _updateControls();
}

void GXMediaMenuController::controlWasDeactivated() {
    GXMenuController::controlWasDeactivated();
    // Only what activation observed ends here: the screen keeps following the window's size, and
    // a subclass what it observes for itself, while it is covered.
    auto center = pf::NotificationCenter::defaultCenter();
    const pf::Object* source = list()->notificationObject();
    center->removeObserverNameObject(this, ListControlScrollWillStartNotification, source);
    center->removeObserverNameObject(this, ListControlSelectionFinalizedNotification, source);
    for (const char* name : {GXMediaAssetBecamePlayableNotification, GXMediaAssetBecameUnplayableNotification,
                             GXDownloadStateModifiedNotification})
        center->removeObserverNameObject(this, name, nullptr);
    // A timer left pending would refresh a screen that is no longer active.
    cancelControlDelayTimer();
}

void GXMediaMenuController::_scrollWillStart(pf::Notification*) {
    // The waiting update was meant for the selection before this scroll, and the button would be
    // left beside a row that moves away. The preview stays until the next selection is finalized.
    cancelControlDelayTimer();
    _setDislaysActionControl(false);
}

void GXMediaMenuController::_selectionFinalized(pf::Notification*) { _updateControlsWithDelay(); }

// Rows show whether their items can play.
void GXMediaMenuController::_playStateChanged(pf::Notification*) { list()->reload(); }

void GXMediaMenuController::_updateControlsWithDelay() {
    // Each finalized selection restarts the wait, so quick moves cost one update. With a delay of
    // 0.5 s and selections at 0, 0.2 and 0.4 s, the refresh comes once, at 0.9 s.
    cancelControlDelayTimer();
    if (_controlDelay <= 0) {
        _updateControls();
        return;
    }
    // A strong reference would let the pending timer keep the controller alive.
    pf::Weak<GXMediaMenuController> weakThis(this);
    _controlDelayTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        _controlDelay, false, [weakThis](pf::Timer*) {
            if (auto self = weakThis.strongRef()) self->_controlDelayTimerHandler();
        });
}

void GXMediaMenuController::_controlDelayTimerHandler() {
    // Cleared first, so that a non-null timer means an update is still waiting.
    _controlDelayTimer = nullptr;
    _updateControls();
}

void GXMediaMenuController::cancelControlDelayTimer() {
    if (_controlDelayTimer) _controlDelayTimer->invalidate();
    _controlDelayTimer = nullptr;
}

void GXMediaMenuController::_updateControls() {
    // The handler, mediator and factory calls made by these updates may drop the last outside
    // reference to the controller.
    pf::Ref<GXMediaMenuController> protectedThis(this);
    _updateActionControl();
    _updatePreview();
}

void GXMediaMenuController::_updateActionControl() {
    const int64_t index = list()->selection();
    auto rowCentreX = [&] {
        GXControl* row = list()->rowAtIndex(index);
        return row ? row->frame().origin.x + row->frame().size.width * 0.5 : 0.0;
    };
    double x = rowCentreX();
    // A centre of 0 means the row is missing or has no frame yet, so the list is laid out once and
    // asked again. If the centre is still not positive, no handler is looked up and the button
    // goes away.
    if (x == 0) {
        list()->layoutIfNeeded();
        x = rowCentreX();
    }
    pf::IRef<GXSelectionHandler> handler = x > 0 ? actionSelectionHandlerForItemAtIndex(index) : nullptr;
    if (handler) {
        // Must come before the two lines below, as it creates the control they fill in. An
        // existing button is kept and just gets the new row's handler and object.
        _setDislaysActionControl(true);
        _actionControl->setSelectionHandler(std::move(handler));
        _actionControl->setObject(actionItemAtIndex(index));
    } else {
        _setDislaysActionControl(false);
    }
    setNeedsLayout();
}

void GXMediaMenuController::_setDislaysActionControl(bool show) {
    if (!show) {
        if (_actionControl) _actionControl->removeFromSuperview();
        _actionControl = nullptr;
        return;
    }
    // An existing button is left alone, so the fade-in plays when it appears and not at each
    // update.
    if (_actionControl) return;
    auto theme = GXThemeInfo::sharedTheme();
    _actionControl = pf::make<GXFocusableImageControl>();
    _actionControl->setContentMode(1);
    _actionControl->setFocusedImage(theme->menuActionFocusedImage());
    _actionControl->setUnfocusedImage(theme->menuActionUnfocusedImage());
    _actionControl->setAcceptsFocus(true);
    addSubview(_actionControl);
    auto appear = PFBasicAnimation::animationWithKeyPath("opacity");
    appear->setFromValue(pf::Value(0.0));
    appear->setToValue(pf::Value(1.0));
    appear->setDuration(kFadeDuration);
    _actionControl->addAnimationForKey(appear, "opacity");
}

// MARK: The preview

void GXMediaMenuController::_updatePreview() {
    const int64_t index = list()->selection();
    int32_t providerIndex = 0;
    pf::IRef<GXProvider> provider = providerOfRow(*list(), index, &providerIndex);
    if (!provider || provider->dataCount() == 0) {
        clearPreviewController();
        return;
    }
    // A legacy provider numbers its data differently from the list's source, so the index is
    // translated before the hash is read. previewControlForItem starts again from the list index.
    if (auto* legacy = dynamic_cast<GXLegacyProvider*>(provider.get()))
        providerIndex = legacy->providerIndexForDatasourceIndex(providerIndex);
    std::optional<std::string> hash = provider->hashForDataAtIndex(providerIndex);
    // The same item keeps its preview (a row refocused, the list reloaded).
    if (_previewControl && hash && hash == _previewControlItemHash) return;
    // Stored even if no control comes back. The check above also needs a preview, so an item
    // without one is asked again next time, as is an item without a hash.
    _previewControlItemHash = hash;
    pf::Ref<GXControl> control = previewControlForItem(index);
    // The factory is given the current preview and may return that same control, in which case it
    // stays in place.
    if (control == _previewControl) return;
    if (_previewControl) _previewControl->removeFromSuperview();
    _previewControl = control;
    if (!control) return;
    // Fills the container now; the resizing mask keeps it filled when the container changes size.
    control->setFrame({0, 0, _previewContainer->bounds().size.width, _previewContainer->bounds().size.height});
    control->setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
    _previewContainer->addSubview(control);
}

pf::Ref<GXControl> GXMediaMenuController::previewControlForItem(int64_t index) {
    int32_t providerIndex = 0;
    pf::IRef<GXProvider> provider = providerOfRow(*list(), index, &providerIndex);
    if (!provider) return nullptr;
    const pf::Value datum = provider->dataAtIndex(providerIndex);
    // A mediator in the datum supplies the preview itself. Without one, control passes on to the
    // provider's factory, and without a factory there is no preview.
    if (dynamic_cast<GXMediatorProvider*>(provider.get()))
        if (auto mediator = datum.objectValueAs<GXControlMediator>()) return pf::Ref<GXControl>(mediator->previewControl());
    pf::IRef<GXControlFactory> factory = provider->controlFactory();
    return factory ? factory->controlForData(datum, _previewControl.get(), this) : nullptr;
}

void GXMediaMenuController::resetPreviewController() {
    // Forgetting the hash makes _updatePreview build again even though the item is the same.
    _previewControlItemHash = std::nullopt;
    _updateControls();
}

// Unlike a reset, this leaves the screen without a preview until the next update.
void GXMediaMenuController::clearPreviewController() {
    _previewControlItemHash = std::nullopt;
    if (_previewControl) _previewControl->removeFromSuperview();
    _previewControl = nullptr;
}

void GXMediaMenuController::refreshControllerForModelUpdate() {
    if (topOfStack()) resetPreviewController();
}

void GXMediaMenuController::refreshControllerForModelUpdateToObject(const pf::Value& object) {
    // A controller that is not on top of its stack ignores model updates.
    if (!topOfStack()) return;
    list()->reload();
    // A parade preview is kept through an object update; any other kind is rebuilt. Which object
    // changed makes no difference.
    if (_previewControl && !dynamic_cast<GXMediaParadeControl*>(_previewControl.get())) resetPreviewController();
    (void)object;
}

std::string GXMediaMenuController::accessibilityScreenContent() const {
    return _previewControl ? _previewControl->accessibilityScreenContent() : std::string();
}
