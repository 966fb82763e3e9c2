#pragma once

#include "platform/hid/HIDEvent.h"

#include <linux/input.h>

#include <optional>
#include <string_view>

namespace pf {

// Raw infrared codes of an rc-core receiver's input device: each scan code (EV_MSC/MSC_SCAN)
// becomes a raw infrared event when its report ends (EV_SYN/SYN_REPORT).
class EvdevScanDecoder {
public:
    // The signature's upper 32 bits: the RC_PROTO_* number when the device's "protocols" text
    // enables exactly one protocol, else 0.
    explicit EvdevScanDecoder(std::string_view protocols = {});

    std::optional<HIDEvent> feed(const input_event& record);
    uint64_t extendedSignature() const { return _signature; }

    // The RC_PROTO_* number of the one enabled ("[name]") protocol; nullopt for none or several.
    static std::optional<uint32_t> enabledProtocol(std::string_view protocols);

private:
    uint64_t _signature = 0;
    std::optional<uint32_t> _scan;
    uint64_t _timestamp = 0;
};

}  // namespace pf
