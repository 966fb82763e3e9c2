#include "ui/core/events/GXEvent.h"

#include "platform/base/Format.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"

#include <algorithm>
#include <array>

namespace {

const char* const kActionNames[] = {
    nullptr,
    "kGXRemoteMenuButton",
    "kGXRemoteTopMenuButton",
    "kGXRemoteUpButton",
    "kGXRemoteDownButton",
    "kGXRemotePlayPauseSelectButton",
    "kGXRemoteLeftButton",
    "kGXRemoteRightButton",
    "kGXRemoteRewindButton",
    "kGXRemoteFastForwardButton",
    "kGXRemotePlayPauseButton",
    "kGXRemotePlayPauseButtonHold",
    "kGXRemoteSelectButton",
    "kGXRemoteSkipAhead",
    "kGXRemoteSkipBack",
    "kGXRemotePause",
    "kGXRemotePlay",
    "kGXRemoteStop",
    "kGXRemoteFastForward",
    "kGXRemoteRewind",
    "kGXRemoteChapterAhead",
    "kGXRemoteChapterBack",
    "kGXRemoteContextMenu",
    nullptr,  // 23: made from a hold's release, never named
    "kGXRemoteNowPlaying",
    "kGXRemoteVolumeUp",
    "kGXRemoteVolumeDown",
    "kGXRemoteVolumeMuteOn",
    "kGXRemoteVolumeMuteOff",
    "kGXRemoteVolumeMuteToggle",
    "kGXRemoteQuitGracefully",
    "kGXRemoteQuitImmediately",
    "kGXRemoteTouchStart",
    "kGXRemoteTouchMove",
    "kGXRemoteTouchEnd",
    "kGXRemoteTouchLeft",
    "kGXRemoteTouchRight",
    "kGXRemoteTouchUp",
    "kGXRemoteTouchDown",
    "kGXRemoteTouchSwipeLeft",
    "kGXRemoteTouchSwipeRight",
    "kGXRemoteTouchSwipeUp",
    "kGXRemoteTouchSwipeDown",
    "kGXRemoteTouchMultiSwipeLeft",
    "kGXRemoteTouchMultiSwipeRight",
    "kGXRemoteTouchMultiSwipeUp",
    "kGXRemoteTouchMultiSwipeDown",
    "kGXRemoteTouchSwipeInvalidated",
    "kGXRemoteTouchTurbo",
    "kGXKeyEvent",
    "kGXKeyEventFlagsChanged",
    "kGXKeyEventDeleteCharacter",
    "kGXKeyEventClearDisplay",
    "kGXLowBatteryWarningEvent",
    nullptr,  // 54
    "kGXUnpairRemoteEvent",
    "kGXNextGroupKey",
    "kGXPreviousGroupKey",
    "kGXExecuteKey",
};

const char* const kValueNames[] = {
    "kGXEventValueButtonUp", "kGXEventValueButtonDown", "kGXEventValueRepeat",
    "kGXEventValueEaseOut",  "kGXEventValueKeyHeld",
};

constexpr std::array<double, 4> kRepeatDelays = {0.5, 0.2, 0.15, 0.1};

}  // namespace

pf::Ref<GXEvent> GXEvent::eventWithActionValue(int32_t action, int32_t value) {
    return pf::make<GXEvent>(action, value);
}

pf::Ref<GXEvent> GXEvent::eventWithActionValueAtTime(int32_t action, int32_t value,
                                                     double timeStamp) {
    return pf::make<GXEvent>(action, value, timeStamp);
}

pf::Ref<GXEvent> GXEvent::eventWithActionValueAtTimeOriginator(int32_t action, int32_t value,
                                                               double timeStamp,
                                                               uint32_t originator) {
    return pf::make<GXEvent>(action, value, timeStamp, originator);
}

pf::Ref<GXEvent> GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
    int32_t action, int32_t value, double timeStamp, uint32_t originator,
    pf::Value eventDictionary) {
    return pf::make<GXEvent>(action, value, timeStamp, originator, std::move(eventDictionary));
}

pf::Ref<GXEvent> GXEvent::eventWithEventOriginator(const GXEvent& event, uint32_t originator) {
    return eventWithEventOriginatorEventDictionary(event, originator, event._eventDictionary);
}

pf::Ref<GXEvent> GXEvent::eventWithEventOriginatorEventDictionary(const GXEvent& event,
                                                                  uint32_t originator,
                                                                  pf::Value eventDictionary) {
    return pf::make<GXEvent>(event._action, event._value, event._timeStamp, originator,
                             std::move(eventDictionary));
}

GXEvent::GXEvent(int32_t action, int32_t value)
    : GXEvent(action, value, GXCurrentTimeInSeconds()) {}

GXEvent::GXEvent(int32_t action, int32_t value, double timeStamp, uint32_t originator,
                 pf::Value eventDictionary)
    : _eventDictionary(std::move(eventDictionary)),
      _action(action),
      _timeStamp(timeStamp),
      _value(value),
      _originator(originator) {}

GXEvent::~GXEvent() = default;

bool GXEvent::isDirectionalEvent() const {
    switch (_action) {
    case kGXRemoteUpButton:
    case kGXRemoteDownButton:
    case kGXRemoteLeftButton:
    case kGXRemoteRightButton:
    case kGXRemoteTouchLeft:
    case kGXRemoteTouchRight:
    case kGXRemoteTouchUp:
    case kGXRemoteTouchDown:
        return true;
    default:
        return false;
    }
}

double GXEvent::repeatDelay(uint32_t repeatCount) {
    int64_t index = std::clamp<int64_t>(int64_t(repeatCount) - 1, 0, 3);
    return kRepeatDelays[size_t(index)];
}

double GXEvent::nextRepeatDelay() const {
    int64_t count = _eventDictionary[kGXEventValueRepeatCountKey].intValue(0);
    return repeatDelay(uint32_t(std::max<int64_t>(count, 0)) + 1);
}

bool GXEvent::checkEditingEventWithBeginBlockEndBlock(
    const std::function<bool()>& beginBlock, const std::function<bool()>& endBlock) const {
    auto end = [&] { return endBlock ? endBlock() : false; };
    if (_action == kGXRemoteMenuButton) return end();
    if (_action == kGXRemoteContextMenu) {
        if (beginBlock && beginBlock()) return true;
        return end();
    }
    if (_value == kGXEventValueButtonDown &&
        (_action == kGXRemoteUpButton || _action == kGXRemotePlayPauseSelectButton))
        return end();
    return false;
}

std::string GXEvent::actionName(int32_t action) {
    if (action < 0 || size_t(action) >= std::size(kActionNames) || !kActionNames[action])
        return "<unknown>";
    return kActionNames[action];
}

std::string GXEvent::_actionDescription() const { return actionName(_action); }

std::string GXEvent::_valueDescription() const {
    if (_value < 0 || size_t(_value) >= std::size(kValueNames)) return "<unknown>";
    return kValueNames[_value];
}

bool GXEvent::isEqual(const pf::Object& other) const {
    auto* event = dynamic_cast<const GXEvent*>(&other);
    return event && event->_action == _action && event->_value == _value;
}

size_t GXEvent::hash() const { return size_t(uint32_t(_action)) * 31 + size_t(uint32_t(_value)); }

std::string GXEvent::description() const {
    std::string valueName = _valueDescription();
    std::string actionText = _actionDescription();
    return pf::format("Value : %d/0x%X (%@)", _value, _value, valueName) + " \t" +
           pf::format("action : %d/0x%x (%@)", _action, _action, actionText) + " \t" +
           pf::format("Dictionary : %@", _eventDictionary) + " \t" +
           pf::format("Originator : %d", _originator) + " \t" +
           pf::format("TStmp = %f", _timeStamp);
}
