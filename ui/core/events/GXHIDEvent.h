#pragma once

#include "ui/core/events/GXEvent.h"

// An event made from a raw HID usage of the remote; the usage decides the action.
class GXHIDEvent final : public GXEvent {
public:
    static pf::Ref<GXHIDEvent> eventWithPageUsageValue(uint16_t page, uint16_t usage,
                                                       int32_t value);
    static pf::Ref<GXHIDEvent> eventWithPageUsageValueAtTime(uint16_t page, uint16_t usage,
                                                             int32_t value, double timeStamp);
    static pf::Ref<GXHIDEvent> eventWithPageUsageValueExtendedSignature(
        uint16_t page, uint16_t usage, int32_t value, uint64_t extendedSignature);
    static pf::Ref<GXHIDEvent> eventWithPageUsageValueExtendedSignatureAtTime(
        uint16_t page, uint16_t usage, int32_t value, uint64_t extendedSignature,
        double timeStamp);

    GXHIDEvent(uint16_t page, uint16_t usage, int32_t value, uint64_t extendedSignature,
               double timeStamp);

    // The action of a usage; 0 for usages that mean nothing here.
    static int32_t actionForPageUsage(uint16_t page, uint16_t usage);

    uint16_t page() const { return _page; }
    uint16_t usage() const { return _usage; }
    uint64_t extendedSignature() const { return _extendedSignature; }

    // Action, value, page, usage and signature must all agree.
    bool isEqual(const pf::Object& other) const override;
    std::string description() const override;

private:
    ~GXHIDEvent() override;

    uint16_t _page;
    uint16_t _usage;
    uint64_t _extendedSignature;
};
