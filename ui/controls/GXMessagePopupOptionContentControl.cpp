/*
 * Stacks three texts and a column of buttons from the top edge down and turns remote presses into
 * one callback. One frame computation serves both measuring and layout, so the two agree. Up and
 * down presses move the selected index, which also moves the focus; Select and Menu hand an index
 * to the action handler, which has to be set for them to be consumed. Activation starts the clock
 * that gates the remote events, so the control acts on none before controlWasActivated has run.
 */
#include "ui/controls/GXMessagePopupOptionContentControl.h"

#include "platform/foundation/Clock.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXMessageButton.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kSelectSound = 1;
constexpr int32_t kExitSound = 2;
constexpr int32_t kFocusMoveSound = 15;
constexpr int32_t kEdgeSound = 17;

// A gap given in the 1920 x 1080 design, in points of this screen.
double gap(double designPoints) {
    // Rounded down to whole points: on a screen 1280 points wide, 32 becomes 21.33 and then 21.
    return std::floor(KRXNormToWidth(KRXNormFromWidth(designPoints, kKRXReferenceResolution1080)));
}

pf::Value frameValue(double x, double y, double w, double h) {
    return pf::Value::dictionary({{"x", x}, {"y", y}, {"width", w}, {"height", h}});
}

}  // namespace

GXMessagePopupOptionContentControl::GXMessagePopupOptionContentControl() {
    _titleTextControl = GXTextControl::textControl();
    _primaryTextControl = GXTextControl::textControl();
    _secondaryTextControl = GXTextControl::textControl();
    addSubview(_titleTextControl);
    addSubview(_primaryTextControl);
    addSubview(_secondaryTextControl);
    setAcceptsFocus(true);
}

GXMessagePopupOptionContentControl::~GXMessagePopupOptionContentControl() = default;

pf::Ref<GXMessagePopupOptionContentControl> GXMessagePopupOptionContentControl::control() {
    return pf::make<GXMessagePopupOptionContentControl>();
}

void GXMessagePopupOptionContentControl::setTitle(const std::string& title) {
    if (title == _title) return;
    _title = title;
    _titleTextControl->setTextWithAttributes(title, GXShadowlessTextAttributesForFontStyle(32, 0, nullptr, 2, 1));
    setNeedsLayout();
}

void GXMessagePopupOptionContentControl::setPrimaryText(const std::string& text) {
    if (text == _primaryText) return;
    _primaryText = text;
    _primaryTextControl->setTextWithAttributes(text,
                                               GXShadowlessTextAttributesForFontStyle(20, 1, GXColorGray68(), 2, 1));
    setNeedsLayout();
}

void GXMessagePopupOptionContentControl::setSecondaryText(const std::string& text) {
    if (text == _secondaryText) return;
    _secondaryText = text;
    _secondaryTextControl->setTextWithAttributes(
        text, GXShadowlessTextAttributesForFontStyle(20, 1, GXColorGray68(), 2, 1));
    setNeedsLayout();
}

// Rebuilds the column from nothing. A title's position in the list is the index later passed to
// the action handler.
void GXMessagePopupOptionContentControl::setButtonTitles(std::vector<std::string> titles) {
    _buttonTitles = std::move(titles);
    for (auto& button : _buttons) button->removeFromSuperview();
    _buttons.clear();
    for (const auto& title : _buttonTitles) {
        auto button = GXMessageButton::control();
        button->setTitle(title);
        addSubview(button);
        _buttons.push_back(button);
    }
    setNeedsLayout();
}

// Out-of-range indices and the current one are ignored, so choosing index 0 on a new control moves
// no focus.
void GXMessagePopupOptionContentControl::setSelectedButtonIndex(uint32_t index) {
    if (index == _selectedButtonIndex || index >= _buttons.size()) return;
    _selectedButtonIndex = index;
    setFocusedControl(_buttons[index].get());
}

void GXMessagePopupOptionContentControl::controlWasActivated() {
    GXControl::controlWasActivated();
    _activationTime = pf::Clock::currentUptime();
}

// Works downwards from y = H, because y grows upwards and a frame's origin is its lower left
// corner. With H 600, gaps of 32 and 64, a title 40 high and two texts 30 high, the title lands at
// 560, the texts at 498 and 436, the first 60-high button at 312 and the second at 220. A text of
// no height still uses up its gap.
pf::Value GXMessagePopupOptionContentControl::_computeFramesForSize(pf::Size size) const {
    const double W = size.width, H = size.height;
    const double cx = std::floor(W / 2), g = gap(32), G = gap(64);
    pf::Value frames = pf::Value::array();
    auto place = [&](GXControl& control, double x, double y, double w, double h) {
        frames.append(pf::Value::dictionary(
            {{"view", pf::Value(pf::Ref<pf::Object>(&control))}, {"frame", frameValue(x, y, w, h)}}));
    };
    pf::Size t = _titleTextControl->sizeThatFits({W, H});
    place(*_titleTextControl, cx - std::floor(t.width / 2), H - t.height, t.width, t.height);
    double y = H - t.height - g;
    pf::Size p = _primaryTextControl->sizeThatFits({W, y});
    place(*_primaryTextControl, cx - std::floor(p.width / 2), y - p.height, p.width, p.height);
    y = y - p.height - g;
    pf::Size s = _secondaryTextControl->sizeThatFits({W, y});
    place(*_secondaryTextControl, cx - std::floor(s.width / 2), y - s.height, s.width, s.height);
    y = y - s.height - G;
    // Two passes: the widest button has to be known before the first one can be placed, as all
    // share that width and left edge.
    double widest = 0;
    for (const auto& button : _buttons) widest = std::max(widest, button->sizeThatFits({W, y}).width);
    for (const auto& button : _buttons) {
        double h = button->sizeThatFits({W, y}).height;
        place(*button, cx - std::floor(widest / 2), y - h, widest, h);
        y = y - h - g;
    }
    return frames;
}

pf::Size GXMessagePopupOptionContentControl::sizeThatFits(pf::Size proposed) const {
    return computeSizeThatFitsControlFrames(_computeFramesForSize(proposed));
}

void GXMessagePopupOptionContentControl::layoutSubcontrols() {
    layoutSubcontrolsWithControlFrames(_computeFramesForSize(bounds().size));
}

// The handler may drop the last outside reference to this control or set another handler; the
// extra reference and the copy keep both alive until the call returns. Callers check that a
// handler is set, as calling an empty std::function throws.
void GXMessagePopupOptionContentControl::callHandler(uint32_t index) {
    pf::Ref<GXMessagePopupOptionContentControl> protectedThis(this);
    ActionHandler handler = _actionHandler;
    handler(*this, index);
}

bool GXMessagePopupOptionContentControl::gxEventAction(GXEvent& event) {
    // Returning true marks the early press as handled. With an interval of 0.5 s, a press 0.3 s
    // after activation stops here and one at 0.6 s gets through.
    if (_activationTime == 0 || pf::Clock::currentUptime() - _activationTime < _minimumDisplayTimeInterval)
        return true;
    const int32_t value = event.value();
    switch (event.remoteAction()) {
    case kGXRemoteMenuButton:
        // Without a handler the press is left unhandled and no sound is played.
        if (!_actionHandler) return false;
        callHandler(_cancelIndex);
        // The control may be gone once callHandler has returned, so only a static call follows it.
        GXSoundHandler::playSound(kExitSound);
        return true;
    case kGXRemotePlayPauseSelectButton:
        if (!_actionHandler) return false;
        callHandler(_selectedButtonIndex);
        GXSoundHandler::playSound(kSelectSound);
        return true;
    case kGXRemoteUpButton:
    case kGXRemoteTouchUp:
        if (value != kGXEventValueButtonDown && value != kGXEventValueRepeat) return false;
        _moveButtonSelectionUp(value == kGXEventValueRepeat);
        return true;
    case kGXRemoteDownButton:
    case kGXRemoteTouchDown:
        if (value != kGXEventValueButtonDown && value != kGXEventValueRepeat) return false;
        _moveButtonSelectionDown(value == kGXEventValueRepeat);
        return true;
    default: return false;
    }
}

void GXMessagePopupOptionContentControl::_moveButtonSelectionUp(bool repeat) {
    uint32_t before = _selectedButtonIndex;
    setSelectedButtonIndex(_selectedButtonIndex - 1);  // from 0 this wraps and is refused
    if (!repeat) _playSoundForIndexBeforeMove(before);
}

void GXMessagePopupOptionContentControl::_moveButtonSelectionDown(bool repeat) {
    uint32_t before = _selectedButtonIndex;
    setSelectedButtonIndex(_selectedButtonIndex + 1);
    if (!repeat) _playSoundForIndexBeforeMove(before);
}

// An index equal to the one before the move means the setter refused it, so the edge sound plays.
// Held-button repeats don't come here, which keeps a long press quiet.
void GXMessagePopupOptionContentControl::_playSoundForIndexBeforeMove(uint32_t before) {
    GXSoundHandler::playSound(before == _selectedButtonIndex ? kEdgeSound : kFocusMoveSound);
}

// The array may be kept after the control is gone, so its functions hold a weak reference and then
// answer 0, null or kNotFound. The second one does no range check: an index has to be below the
// count just given.
pf::KeyValueArray<GXControl> GXMessagePopupOptionContentControl::accessibilityControls() const {
    pf::Weak<GXMessagePopupOptionContentControl> weakThis(const_cast<GXMessagePopupOptionContentControl*>(this));
    return pf::KeyValueArray<GXControl>(
        [weakThis] {
            auto strong = weakThis.strongRef();
            return strong ? int32_t(strong->_buttons.size()) : 0;
        },
        [weakThis](int32_t i) -> GXControl* {
            auto strong = weakThis.strongRef();
            return strong ? strong->_buttons[size_t(i)].get() : nullptr;
        },
        [weakThis](const GXControl* control) -> int32_t {
            auto strong = weakThis.strongRef();
            if (!strong) return pf::KeyValueArray<GXControl>::kNotFound;
            for (size_t i = 0; i < strong->_buttons.size(); ++i)
                if (strong->_buttons[i].get() == control) return int32_t(i);
            return pf::KeyValueArray<GXControl>::kNotFound;
        });
}

std::string GXMessagePopupOptionContentControl::accessibilityLabel() const {
    return GXAXJoinLabels({_titleTextControl->accessibilityLabel(), _primaryTextControl->accessibilityLabel(),
                           _secondaryTextControl->accessibilityLabel()});
}
