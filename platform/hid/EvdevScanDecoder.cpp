/*
 * Turns the records read from an infrared receiver's input device into raw infrared events. The
 * constructor reduces the protocols text to a signature, which feed then stamps on the events it
 * makes. feed must see the records in the order they were read, because a scan code waits in the
 * decoder until its report ends.
 */
#include "platform/hid/EvdevScanDecoder.h"

#include <linux/lirc.h>

#include <utility>

namespace pf {

namespace {

// The names rc-core's "protocols" file shows; a name that stands for a family maps to its first
// member.
constexpr std::pair<std::string_view, uint32_t> kProtocols[] = {
    {"other", RC_PROTO_OTHER},     {"rc-5", RC_PROTO_RC5},         {"rc-5x-20", RC_PROTO_RC5X_20},
    {"rc-5-sz", RC_PROTO_RC5_SZ},  {"jvc", RC_PROTO_JVC},          {"sony", RC_PROTO_SONY12},
    {"nec", RC_PROTO_NEC},         {"sanyo", RC_PROTO_SANYO},      {"mce_kbd", RC_PROTO_MCIR2_KBD},
    {"rc-6", RC_PROTO_RC6_0},      {"sharp", RC_PROTO_SHARP},      {"xmp", RC_PROTO_XMP},
    {"cec", RC_PROTO_CEC},         {"imon", RC_PROTO_IMON},        {"rc-mm", RC_PROTO_RCMM12},
    {"xbox-dvd", RC_PROTO_XBOX_DVD},
};

}  // namespace

EvdevScanDecoder::EvdevScanDecoder(std::string_view protocols) {
    // The protocol number goes in the upper half, so 9 gives 0x900000000; with no single known
    // protocol the signature stays 0.
    if (auto protocol = enabledProtocol(protocols)) _signature = uint64_t(*protocol) << 32;
}

std::optional<uint32_t> EvdevScanDecoder::enabledProtocol(std::string_view protocols) {
    std::optional<uint32_t> found;
    int enabled = 0;
    size_t i = 0;
    while (i < protocols.size()) {
        size_t open = protocols.find('[', i);
        if (open == std::string_view::npos) break;
        size_t close = protocols.find(']', open);
        if (close == std::string_view::npos) break;
        std::string_view name = protocols.substr(open + 1, close - open - 1);
        ++enabled;
        // Each bracketed name starts afresh, so a sole unknown name such as "[foo]" yields
        // nullopt.
        found.reset();
        for (auto& [known, number] : kProtocols)
            if (known == name) found = number;
        i = close + 1;
    }
    return enabled == 1 ? found : std::nullopt;
}

std::optional<HIDEvent> EvdevScanDecoder::feed(const input_event& record) {
    if (record.type == EV_MSC && record.code == MSC_SCAN) {
        // A second scan code in the same report replaces the first.
        _scan = uint32_t(record.value);
        _timestamp = uint64_t(record.input_event_sec) * 1000000000ull + uint64_t(record.input_event_usec) * 1000ull;
        return std::nullopt;
    }
    if (record.type == EV_SYN && record.code == SYN_REPORT && _scan) {
        auto event = HIDEvent::rawInfrared(_timestamp, *_scan, _signature);
        _scan.reset();
        return event;
    }
    // The kernel lost records here, so the pending code can't be paired with its report.
    if (record.type == EV_SYN && record.code == SYN_DROPPED) _scan.reset();
    return std::nullopt;
}

}  // namespace pf
