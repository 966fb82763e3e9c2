/*
 * Translates raw HID usages into remote actions and wraps them in events. The factories funnel
 * into one that takes every value, filling in signature 0 or the current time where the caller
 * gave none. The constructor looks the action up in a fixed table and passes it to the base event,
 * while page, usage and signature stay available for comparison and logging.
 */
#include "ui/core/events/GXHIDEvent.h"

#include "platform/base/Format.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"

namespace {

struct UsageAction {
    uint32_t key;  // page << 16 | usage
    int32_t action;
};

// The page fills the upper half and the usage the lower, so different pairs cannot collide: page
// 0x0C with usage 0x40 gives 0x0C0040.
constexpr uint32_t usageKey(uint16_t page, uint16_t usage) { return uint32_t(page) << 16 | usage; }

// Several usages may share an action, but a key should appear only once, since the first match
// wins. The page matters: usage 0x86 is the menu button on page 0x01 and the top menu button on
// page 0x0C.
constexpr UsageAction kUsageActions[] = {
    {usageKey(0x01, 0x84), kGXRemoteContextMenu},
    {usageKey(0x01, 0x85), kGXRemoteMenuButton},
    {usageKey(0x01, 0x86), kGXRemoteMenuButton},
    {usageKey(0x01, 0x88), kGXRemoteQuitGracefully},
    {usageKey(0x01, 0x89), kGXRemotePlayPauseSelectButton},
    {usageKey(0x01, 0x8A), kGXRemoteRightButton},
    {usageKey(0x01, 0x8B), kGXRemoteLeftButton},
    {usageKey(0x01, 0x8C), kGXRemoteUpButton},
    {usageKey(0x01, 0x8D), kGXRemoteDownButton},
    {usageKey(0x01, 0x94), kGXRemoteQuitImmediately},
    {usageKey(0x0C, 0x40), kGXRemoteTopMenuButton},
    {usageKey(0x0C, 0x41), kGXRemotePlayPauseSelectButton},
    {usageKey(0x0C, 0x42), kGXRemoteUpButton},
    {usageKey(0x0C, 0x43), kGXRemoteDownButton},
    {usageKey(0x0C, 0x44), kGXRemoteLeftButton},
    {usageKey(0x0C, 0x45), kGXRemoteRightButton},
    {usageKey(0x0C, 0x60), kGXRemoteNowPlaying},
    {usageKey(0x0C, 0x86), kGXRemoteTopMenuButton},
    {usageKey(0x0C, 0xB0), kGXRemotePlay},
    {usageKey(0x0C, 0xB1), kGXRemotePause},
    {usageKey(0x0C, 0xB3), kGXRemoteFastForward},
    {usageKey(0x0C, 0xB4), kGXRemoteRewind},
    {usageKey(0x0C, 0xB5), kGXRemoteChapterAhead},
    {usageKey(0x0C, 0xB6), kGXRemoteChapterBack},
    {usageKey(0x0C, 0xB7), kGXRemoteStop},
    {usageKey(0x0C, 0xC6), kGXRemoteSkipAhead},
    {usageKey(0x0C, 0xC7), kGXRemoteSkipBack},
    {usageKey(0x0C, 0xCD), kGXRemotePlayPauseButton},
    {usageKey(0x0C, 0xE9), kGXRemoteUpButton},
    {usageKey(0x0C, 0xEA), kGXRemoteDownButton},
};

}  // namespace

pf::Ref<GXHIDEvent> GXHIDEvent::eventWithPageUsageValue(uint16_t page, uint16_t usage,
                                                        int32_t value) {
    return eventWithPageUsageValueExtendedSignatureAtTime(page, usage, value, 0,
                                                          GXCurrentTimeInSeconds());
}

pf::Ref<GXHIDEvent> GXHIDEvent::eventWithPageUsageValueAtTime(uint16_t page, uint16_t usage,
                                                              int32_t value, double timeStamp) {
    return eventWithPageUsageValueExtendedSignatureAtTime(page, usage, value, 0, timeStamp);
}

pf::Ref<GXHIDEvent> GXHIDEvent::eventWithPageUsageValueExtendedSignature(
    uint16_t page, uint16_t usage, int32_t value, uint64_t extendedSignature) {
    return eventWithPageUsageValueExtendedSignatureAtTime(page, usage, value, extendedSignature,
                                                          GXCurrentTimeInSeconds());
}

pf::Ref<GXHIDEvent> GXHIDEvent::eventWithPageUsageValueExtendedSignatureAtTime(
    uint16_t page, uint16_t usage, int32_t value, uint64_t extendedSignature, double timeStamp) {
    return pf::make<GXHIDEvent>(page, usage, value, extendedSignature, timeStamp);
}

// The base is built before the members, so the lookup uses the parameters and not _page or _usage.
// The originator is fixed to the remote.
GXHIDEvent::GXHIDEvent(uint16_t page, uint16_t usage, int32_t value, uint64_t extendedSignature,
                       double timeStamp)
    : GXEvent(actionForPageUsage(page, usage), value, timeStamp, kGXEventOriginatorRemote),
      _page(page),
      _usage(usage),
      _extendedSignature(extendedSignature) {}

GXHIDEvent::~GXHIDEvent() = default;

int32_t GXHIDEvent::actionForPageUsage(uint16_t page, uint16_t usage) {
    uint32_t key = usageKey(page, usage);
    // A linear scan is enough for thirty entries. An unlisted pair does not prevent the event: it
    // is created with action 0 and keeps its page and usage.
    for (const auto& entry : kUsageActions)
        if (entry.key == key) return entry.action;
    return 0;
}

bool GXHIDEvent::isEqual(const pf::Object& other) const {
    // An object of another class makes the cast null and compares unequal. Usages 0x85 and 0x86 on
    // page 0x01 share an action, yet their events differ because the usage is compared too.
    auto* event = dynamic_cast<const GXHIDEvent*>(&other);
    return event && GXEvent::isEqual(other) && event->_page == _page && event->_usage == _usage &&
           event->_extendedSignature == _extendedSignature;
}

std::string GXHIDEvent::description() const {
    // Each number appears in decimal and hexadecimal: usage 0x40 prints as "Usage = [64]/[40]".
    return GXEvent::description() + "\t" + pf::format("Page = [%d]/[%X]", _page, _page) + "\t" +
           pf::format("Usage = [%d]/[%X]", _usage, _usage) + "\t" +
           pf::format("ExtSig = [%lld]/[%llX]", _extendedSignature, _extendedSignature);
}
