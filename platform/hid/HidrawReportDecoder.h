#pragma once

#include "platform/hid/HIDEvent.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pf {

// The receiver's hidraw reports. One descriptor shape is accepted: per report ID either a vendor
// page (0xFF01 or 0xFF02) with an 8-bit array selector of the vendor usage, on 0xFF02 followed by
// a 32-bit data field, or the Battery System page's "need replacement" usage as a 1-bit variable;
// constant padding may follow. Everything is checked against the bytes given before it is read.
class HidrawReportDecoder {
public:
    // The kernel's own limit on a report descriptor.
    static constexpr size_t kMaxDescriptorLength = 4096;

    // Nullopt, with the reason in `reason`, for a descriptor of another shape.
    static std::optional<HidrawReportDecoder> fromDescriptor(std::span<const uint8_t> descriptor,
                                                             std::string* reason = nullptr);

    // The events of one input record (report ID first); none, with the reason, for a record
    // whose length is not its report's.
    std::vector<HIDEvent> decode(std::span<const uint8_t> record, uint64_t timestamp,
                                 std::string* reason = nullptr) const;

private:
    struct Report {
        enum class Kind { Vendor, Battery } kind = Kind::Vendor;
        uint32_t page = 0;
        bool hasData = false;
        size_t length = 0;  // bytes after the report ID
    };
    std::map<uint8_t, Report> _reports;
};

}  // namespace pf
