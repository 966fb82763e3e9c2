/*
 * Builds event records and prints them. Each factory fills in just the fields of its kind and
 * leaves the others at their defaults; the kind then decides which fields the accessors and the
 * description use. Timestamps are nanoseconds passed in by the caller, usually from
 * currentTimestamp or a device's record.
 */
#include "platform/hid/HIDEvent.h"

#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"

#include <cmath>

namespace pf {

HIDEvent HIDEvent::vendorDefined(uint64_t timestamp, uint32_t usagePage, uint32_t usage, Bytes data) {
    HIDEvent event(Kind::VendorDefined, timestamp);
    event._page = usagePage;
    event._usage = usage;
    event._data = std::move(data);
    return event;
}

HIDEvent HIDEvent::keyboard(uint64_t timestamp, uint32_t usagePage, uint32_t usage, bool down) {
    HIDEvent event(Kind::Keyboard, timestamp);
    event._page = usagePage;
    event._usage = usage;
    event._down = down;
    return event;
}

HIDEvent HIDEvent::rawInfrared(uint64_t timestamp, uint32_t value, uint64_t extendedSignature) {
    HIDEvent event(Kind::RawInfrared, timestamp);
    event._value = value;
    event._signature = extendedSignature;
    return event;
}

uint64_t HIDEvent::currentTimestamp() {
    double uptime = Clock::currentUptime();
    // An uptime of 1.5 seconds gives 1500000000. Zero and below are caught first, because a
    // negative result would wrap to a huge unsigned number.
    return uptime <= 0 ? 0 : uint64_t(std::llround(uptime * 1e9));
}

const Bytes& HIDEvent::vendorDefinedData() const {
    // The accessor returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const Bytes none;
    return is(Kind::VendorDefined) ? _data : none;
}

std::string HIDEvent::description() const {
    switch (_kind) {
    case Kind::VendorDefined: {
        std::string data;
        // Every byte brings its own leading space, so two bytes print as "[ 01 02 ]" and no data
        // as "[ ]".
        for (uint8_t byte : _data) data += format(" %02X", unsigned(byte));
        return format("%llu vendor page 0x%04X usage 0x%02X data [%s ]", (unsigned long long)_timestamp,
                      _page, _usage, data);
    }
    case Kind::Keyboard:
        return format("%llu keyboard page 0x%02X usage 0x%02X %s", (unsigned long long)_timestamp, _page,
                      _usage, _down ? "down" : "up");
    case Kind::RawInfrared:
        return format("%llu raw infrared value 0x%08X signature 0x%016llX", (unsigned long long)_timestamp,
                      _value, (unsigned long long)_signature);
    }
    return {};
}

}  // namespace pf
