/*
 * Shows a page's floating buttons over a playing video while the playback time lies inside a set's
 * time window. The elapsed-time callback drives it: it drops the current set once the time has
 * left its window, or else searches the stored sets, shows the panel and fills it. Filling swaps
 * the button subviews, moves the focus, asks for layout and posts a state notification. The
 * current set is the shared state: while it is non-null no other set is searched for, and its
 * position decides the panel's corner.
 */
#include "channels/screens/KRXFeedFloatingButtonPanelControl.h"

#include "channels/pages/KRXFeedVideoFloatingButtonsElement.h"
#include "channels/screens/GXPlaybackFloatingButtonControl.h"
#include "channels/screens/KRXFeedControlConfiguring.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXNormalization.h"

namespace {

// The window is half-open: a set at 10 lasting 5 holds 10 and 14.9 but not 15, so a set that
// starts at 15 doesn't overlap it.
bool inWindow(const KRXFeedVideoFloatingButtonsElement& set, double t) {
    return t >= set.presentationTime() && t < double(set.presentationTime()) + set.presentationDuration();
}

}  // namespace

KRXFeedFloatingButtonPanelControl::KRXFeedFloatingButtonPanelControl() {
    setPanelMode(GXPanelModeVerticalFlow);
    setVerticalSpacing(10.0f);
    // The button controls are made once and reused by every set; a new set changes their feed
    // element and whether they are in the panel.
    for (auto& button : _buttons) button = pf::make<GXPlaybackFloatingButtonControl>();
    hideButtons();
}

KRXFeedFloatingButtonPanelControl::~KRXFeedFloatingButtonPanelControl() = default;

void KRXFeedFloatingButtonPanelControl::installMaker() {
    maker() = [] { return pf::Ref<GXPlaybackFloatingButtonPanelControl>(pf::make<KRXFeedFloatingButtonPanelControl>()); };
}

void KRXFeedFloatingButtonPanelControl::setButtonSets(const pf::Value& sets) {
    _buttonSets.clear();
    // Entries that are not button set elements are dropped, so the stored refs are non-null and
    // can be dereferenced without a check.
    for (const pf::Value& set : sets.arrayValue())
        if (auto element = set.objectValueAs<KRXFeedVideoFloatingButtonsElement>()) _buttonSets.push_back(element);
    // With no current set, the next time change searches the new sets instead of testing the old
    // window.
    _currentButtonSet = nullptr;
}

// Focus and visibility change together here and in hideButtons, so a hidden panel doesn't accept
// the focus.
void KRXFeedFloatingButtonPanelControl::showButtons() {
    setAcceptsFocus(true);
    setHidden(false);
}

void KRXFeedFloatingButtonPanelControl::hideButtons() {
    setAcceptsFocus(false);
    setHidden(true);
}

void KRXFeedFloatingButtonPanelControl::controlWasDeactivated() {
    hideButtons();
    // Forgetting the set lets the next time change find it again if the time is still in its
    // window.
    _currentButtonSet = nullptr;
    GXPlaybackFloatingButtonPanelControl::controlWasDeactivated();
}

void KRXFeedFloatingButtonPanelControl::playbackElapsedTimeChanged(double t) {
    if (_currentButtonSet) {
        // A seek backwards leaves the window too. After leaving, this call stops; a set that
        // begins at this moment is picked up by the next call.
        if (inWindow(*_currentButtonSet, t)) return;
        _configureForFeedElement(nullptr);
        hideButtons();
        return;
    }
    // With overlapping windows the last matching set stays. By index: showing a set tells the
    // playback screen, which may give new sets.
    for (size_t i = 0; i < _buttonSets.size(); ++i) {
        const KRXFeedVideoFloatingButtonsElement& candidate = *_buttonSets[i];
        if (candidate.presentationDuration() <= 0 || !inWindow(candidate, t)) continue;
        // Holds its own reference, since showButtons may lead to _buttonSets being replaced, and
        // `candidate` would then refer to a freed element.
        pf::Ref<KRXFeedVideoFloatingButtonsElement> set = _buttonSets[i];
        // Shown first: the set's default button can only take the focus in a panel that takes
        // it, and the playback screen makes room for the panel once it sees it shown.
        showButtons();
        _configureForFeedElement(set);
    }
}

// A null set empties the panel: no buttons are added and the focus is cleared.
void KRXFeedFloatingButtonPanelControl::_configureForFeedElement(pf::Ref<KRXFeedVideoFloatingButtonsElement> set) {
    // All are taken out first because the new set may have fewer buttons than the last one.
    for (auto& button : _buttons) button->removeFromSuperview();
    _currentButtonSet = std::move(set);
    const std::vector<pf::Ref<KRXFeedElement>> none;
    const auto& elements = _currentButtonSet ? _currentButtonSet->buttons() : none;
    KRXFeedControlConfiguring* configuring = KRXFeedControlConfiguring::shared();
    // Buttons past the third are ignored: a set of five shows its first three.
    for (size_t i = 0; i < elements.size() && i < 3; ++i) {
        GXPlaybackFloatingButtonControl& button = *_buttons[i];
        button.setFeedElement(elements[i]);
        addSubview(_buttons[i]);
        // The element's select and play scripts run through the configured event delegate.
        if (configuring) configuring->configureControlWithFeedElement(button, *elements[i]);
    }
    const int32_t index = _currentButtonSet ? _currentButtonSet->defaultIndex() : -1;
    // An index past the set's last button names one that is not in the panel: nothing is focused.
    if (index >= 0 && index < 3 && size_t(index) < elements.size()) setFocusedControl(_buttons[index].get());
    else setFocusedControl(nullptr);
    _KRXLog(5, kKRXSystemLog, "Configuring %ld floating buttons from %f for %f", int64_t(elements.size()),
            _currentButtonSet ? double(_currentButtonSet->presentationTime()) : 0.0,
            _currentButtonSet ? double(_currentButtonSet->presentationDuration()) : 0.0);
    setNeedsLayout();
    // The parent is laid out as well because the panel's size and corner depend on the set. The
    // notification goes last, so observers find the new set and buttons in place.
    if (GXControl* parent = this->parent()) parent->setNeedsLayout();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXPlaybackFloatingButtonPanelStateChanged, this);
}

// The "up" corners have the larger y, as the origin is at the bottom. In a 1920 x 1080 parent with
// margins of 85, a 300 x 200 panel at "upRight" gets the origin (1535, 795). A missing or unknown
// position leaves it at (0, 0).
pf::Rect KRXFeedFloatingButtonPanelControl::frameForFrame(const pf::Rect& frame) {
    const double W = frame.size.width, H = frame.size.height;
    const pf::Size size = sizeThatFits({W, H});
    const double mx = KRXNormToWidth(KRXNormFromWidth(kDesignMargin, kKRXReferenceResolution1080));
    const double my = KRXNormToHeight(KRXNormFromHeight(kDesignMargin, kKRXReferenceResolution1080));
    const std::string position =
        _currentButtonSet && _currentButtonSet->position() ? *_currentButtonSet->position() : std::string();
    pf::Point origin{0, 0};
    if (position == "downLeft") origin = {mx, my};
    else if (position == "upLeft") origin = {mx, H - size.height - my};
    else if (position == "downRight") origin = {W - size.width - mx, my};
    else if (position == "upRight") origin = {W - size.width - mx, H - size.height - my};
    return {origin, size};
}
