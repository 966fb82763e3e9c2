/*
 * Shows pop-ups in one shared window and takes them down after a while. A post stores its settings
 * on the control, then displays it at once or queues it until the user next acts. Displaying
 * starts a timer, the timer starts a fade, and the end of the fade removes the control. The window
 * and its panel are created for the first pop-up and dropped with the last, so the other methods
 * check for a missing panel.
 */
#include "ui/controllers/GXPopUpManager.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "ui/controllers/GXPopPanelControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/controls/GXInvocationAnimationDelegate.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/window/GXWindow.h"

#include <algorithm>
#include <cmath>

namespace {

// The fade is added, found again and removed under this key.
constexpr const char* kFadeOutKey = "PopupFadeout";
constexpr int32_t kPopUpWindowLevel = 3;
constexpr double kFadeOutDuration = 0.4;
constexpr double kSmallestFactor = 0.0005;

std::string identifierOf(const GXControl& control) {
    return control.valueForKey(kGXPopUpIdentifierKey).stringValue();
}

}  // namespace

// Creation counts as user activity, so pop-ups posted soon afterwards are displayed without
// waiting for an action.
GXPopUpManager::GXPopUpManager(SingletonKey) : _lastUpdate(pf::Clock::currentUptime()) {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXPopUpManager::userDidAct, GXUserActionNotification, nullptr);
}

GXPopUpManager::~GXPopUpManager() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // Stops the timers that are still pending, as their blocks have nothing left to do.
    for (auto& [control, timer] : _fadeOutTimers) timer->invalidate();
}

// Posting.

void GXPopUpManager::postPopUpWithControlIdentifierPositionSizeOptions(
    pf::Ref<GXControl> control, const std::string& identifier, uint32_t position, pf::Size size,
    const pf::Value& options) {
    if (!control || identifier.empty()) return;
    if (std::fabs(size.width) < kSmallestFactor || std::fabs(size.height) < kSmallestFactor) return;
    pf::Ref<GXPopUpManager> protectedThis(this);
    // This compares the control itself, not the identifier. A different control with the same
    // identifier replaces the shown one further down.
    if (_panel && control->superview() == _panel.get()) {
        // Posting a shown pop-up again takes it down.
        _removePopup(*control);
        return;
    }
    double displayTime = options[kGXPopUpTimeoutValueKey].doubleValue(kDefaultDisplayTime);
    // The cap applies to requested times too, so a longer timeout is cut to the maximum.
    displayTime = std::min(displayTime, kMaximumDisplayTime);
    // The control carries its own settings, so the queue can hold plain controls, and the panel's
    // layout and the display step read what they need from them later.
    control->setValueForKey(pf::Value(identifier), kGXPopUpIdentifierKey);
    control->setValueForKey(pf::Value(int64_t(position)), kGXPopUpLayoutPreferredPositionKey);
    control->setValueForKey(pf::Value::dictionary({{"width", size.width}, {"height", size.height}}),
                            kGXProportionalSizeKey);
    control->setValueForKey(options, kGXPopUpOptionsKey);
    control->setValueForKey(pf::Value(displayTime), kGXPopUpDisplayDurationKey);
    control->setValueForKey(pf::Value(options[kGXPopUpShouldSpeakControlAfterPosting].boolValue(true)),
                            kGXPopUpShouldSpeakControlAfterPostingKey);
    // Keeps a new post from standing beside an older one of the same identifier, shown or queued.
    // It runs before the control is queued, or it would take out the new post itself.
    removePopUpWithIdentifier(identifier);
    // An immediate post skips both the queue and the activity check.
    if (options[kGXPopUpPostImmediately].boolValue()) {
        _displayPopUp(control);
        return;
    }
    _queuedPopUps.push_back(control);
    _processPopUps();
}

// True while the last user action is recent. On an idle screen posts collect in the queue, so they
// do not appear and expire unseen.
bool GXPopUpManager::_canDisplay() const {
    return pf::Clock::currentUptime() - _lastUpdate < kIdleTimeBeforeQueueing;
}

void GXPopUpManager::_processPopUps() {
    if (!_canDisplay() || _queuedPopUps.empty()) return;
    // Newest first.
    std::vector<pf::Ref<GXControl>> queue = std::move(_queuedPopUps);
    // The queue is emptied before the first display, so a post made meanwhile lands in a fresh
    // queue and does not disturb the loop.
    _queuedPopUps.clear();
    for (auto it = queue.rbegin(); it != queue.rend(); ++it) _displayPopUp(*it);
}

// The time is updated first; otherwise the check in _processPopUps would still see an idle screen
// and keep the queue back.
void GXPopUpManager::userDidAct(pf::Notification*) {
    _lastUpdate = pf::Clock::currentUptime();
    _processPopUps();
}

void GXPopUpManager::_displayPopUp(const pf::Ref<GXControl>& control) {
    if (!_popUpContainerWindow) {
        _popUpContainerWindow = GXWindow::window();
        _popUpContainerWindow->setLevel(kPopUpWindowLevel);
        _popUpContainerWindow->setAcceptsFocus(false);
        _panel = pf::make<GXPopPanelControl>();
        _popUpContainerWindow->setContent(_panel);
    }
    _panel->addSubview(control);
    _panel->setNeedsLayout();
    // An earlier timer for this control must be stopped before its map entry is replaced, or it
    // could start the fade too soon.
    cancelFadeOut(*control);
    double displayTime = control->valueForKey(kGXPopUpDisplayDurationKey).doubleValue();
    std::string identifier = identifierOf(*control);
    // The block holds the manager weakly and the pop-up by identifier, so a pending timer keeps
    // neither alive.
    pf::Weak<GXPopUpManager> weakThis(this);
    _fadeOutTimers[control.get()] = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        displayTime, false, [weakThis, identifier](pf::Timer*) {
            if (auto manager = weakThis.strongRef()) manager->_animateRemovePopupWithIdentifier(identifier);
        });
    _popUpContainerWindow->orderFront();
    if (control->valueForKey(kGXPopUpShouldSpeakControlAfterPostingKey).boolValue())
        GXAXPostFocusContextChange(control.get());
    else
        GXAXPostFocusContextChangeCacheOnly(control.get());
}

// Removal.

GXControl* GXPopUpManager::shownPopUpWithIdentifier(const std::string& identifier) const {
    // Queued pop-ups are not found here, just those on the panel.
    if (!_panel) return nullptr;
    for (const auto& child : _panel->subviews())
        if (identifierOf(*child) == identifier) return child.get();
    return nullptr;
}

void GXPopUpManager::removePopUpWithIdentifier(const std::string& identifier) {
    if (GXControl* shown = shownPopUpWithIdentifier(identifier)) _removePopup(*shown);
    auto queued = std::find_if(_queuedPopUps.begin(), _queuedPopUps.end(),
                               [&](const pf::Ref<GXControl>& c) { return identifierOf(*c) == identifier; });
    if (queued != _queuedPopUps.end()) _queuedPopUps.erase(queued);
}

// The map is keyed by the control's address, so an entry has to go before the control does;
// _removePopup calls this for that reason.
void GXPopUpManager::cancelFadeOut(GXControl& control) {
    auto it = _fadeOutTimers.find(&control);
    if (it == _fadeOutTimers.end()) return;
    it->second->invalidate();
    _fadeOutTimers.erase(it);
}

void GXPopUpManager::_animateRemovePopupWithIdentifier(const std::string& identifier) {
    GXControl* shown = shownPopUpWithIdentifier(identifier);
    // The pop-up may have been removed before the timer's call arrives.
    if (!shown) return;
    // The timer does not repeat and has already fired, so dropping the entry is enough.
    _fadeOutTimers.erase(shown);
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setToValue(0.0);
    fade->setTimingFunction(pf::TimingFunction::easeOut());
    fade->setDuration(kFadeOutDuration);
    fade->setFillMode(pf::FillMode::Both);
    // The finished fade stays on the layer. It keeps the pop-up invisible until removal, and
    // _removeAnimationFinished finds the pop-up through it.
    fade->setRemovedOnCompletion(false);
    fade->setDelegate(pf::IRef<pf::AnimationDelegate>(
        GXInvocationAnimationDelegate::delegateWithTargetStartSelectorEndSelector(
            this, static_cast<void (GXPopUpManager::*)(pf::Animation&)>(nullptr),
            &GXPopUpManager::_removeAnimationFinished)));
    shown->layer()->addAnimationForKey(fade, kFadeOutKey);
}

// Finds the pop-up by the identity of its animation rather than by identifier, so a newer pop-up
// with the same identifier is left alone.
void GXPopUpManager::_removeAnimationFinished(pf::Animation& animation, bool) {
    if (!_panel) return;
    pf::Ref<GXPopUpManager> protectedThis(this);
    // Iterates over a copy, because _removePopup changes the panel's children and may release the
    // panel.
    for (auto& child : std::vector<pf::Ref<GXControl>>(_panel->subviews()))
        if (child->layer()->animationForKey(kFadeOutKey) == &animation) _removePopup(*child);
}

void GXPopUpManager::_removePopup(GXControl& control) {
    // The panel may hold the last reference to the control, which is still needed after it leaves
    // its superview.
    pf::Ref<GXControl> protectedControl(&control);
    cancelFadeOut(control);
    // Without this a control that had faded out would keep its opacity of 0 when posted again.
    control.layer()->removeAnimationForKey(kFadeOutKey);
    control.removeFromSuperview();
    // The window stays as long as another pop-up is on the panel; after the last one, window and
    // panel go together and _displayPopUp builds new ones.
    if (!_panel || !_panel->subviews().empty()) return;
    _popUpContainerWindow->orderOut();
    _popUpContainerWindow = nullptr;
    _panel = nullptr;
}

void GXPopUpManager::_removeAllPopUpsForTesting() {
    pf::Ref<GXPopUpManager> protectedThis(this);
    _queuedPopUps.clear();
    for (auto& [control, timer] : _fadeOutTimers) timer->invalidate();
    _fadeOutTimers.clear();
    if (!_panel) return;
    // The panel is gone after the last removal, so the loop runs over a copy of its children.
    for (auto& child : std::vector<pf::Ref<GXControl>>(_panel->subviews())) _removePopup(*child);
}
