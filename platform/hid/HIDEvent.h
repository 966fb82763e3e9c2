#pragma once

#include "platform/base/Value.h"

#include <cstdint>
#include <string>

namespace pf {

inline constexpr uint32_t kHIDPageZeltoVendor1 = 0xFF01;
inline constexpr uint32_t kHIDPageZeltoVendor2 = 0xFF02;
inline constexpr uint32_t kHIDPageBatterySystem = 0x85;
inline constexpr uint32_t kHIDUsageBatteryNeedReplacement = 0x4B;
inline constexpr uint32_t kHIDUsageRawInfrared = 0xC0;
// The most a device's vendor event carries: a status or a progress. The decoders drop longer
// fields; only a scripted receiver makes other lengths, so that clients' checks can be tried.
inline constexpr size_t kHIDVendorDataMaxLength = 4;

// One event of the HID event system: a plain record, copied to every client that receives it.
// The accessors of a kind answer 0 (or empty) for an event of another kind.
class HIDEvent {
public:
    enum class Kind { VendorDefined, Keyboard, RawInfrared };

    static HIDEvent vendorDefined(uint64_t timestamp, uint32_t usagePage, uint32_t usage, Bytes data = {});
    static HIDEvent keyboard(uint64_t timestamp, uint32_t usagePage, uint32_t usage, bool down);
    static HIDEvent rawInfrared(uint64_t timestamp, uint32_t value, uint64_t extendedSignature);
    // Now on the monotonic clock (the process's clock, so a test's manual clock), in nanoseconds.
    static uint64_t currentTimestamp();

    Kind kind() const { return _kind; }
    uint64_t timestamp() const { return _timestamp; }

    uint32_t vendorDefinedUsagePage() const { return is(Kind::VendorDefined) ? _page : 0; }
    uint32_t vendorDefinedUsage() const { return is(Kind::VendorDefined) ? _usage : 0; }
    const Bytes& vendorDefinedData() const;

    uint32_t keyboardUsagePage() const { return is(Kind::Keyboard) ? _page : 0; }
    uint32_t keyboardUsage() const { return is(Kind::Keyboard) ? _usage : 0; }
    bool keyboardDown() const { return is(Kind::Keyboard) && _down; }

    uint32_t rawUsagePage() const { return is(Kind::RawInfrared) ? kHIDPageZeltoVendor1 : 0; }
    uint32_t rawUsage() const { return is(Kind::RawInfrared) ? kHIDUsageRawInfrared : 0; }
    uint32_t rawValue() const { return is(Kind::RawInfrared) ? _value : 0; }
    uint64_t rawExtendedSignature() const { return is(Kind::RawInfrared) ? _signature : 0; }

    // One line for tools; it shows codes, so it is for the console and debug logs only.
    std::string description() const;

private:
    HIDEvent(Kind kind, uint64_t timestamp) : _kind(kind), _timestamp(timestamp) {}
    bool is(Kind kind) const { return _kind == kind; }

    Kind _kind;
    uint64_t _timestamp;
    uint32_t _page = 0;
    uint32_t _usage = 0;
    bool _down = false;
    uint32_t _value = 0;
    uint64_t _signature = 0;
    Bytes _data;
};

}  // namespace pf
