/*
 * Reads a HID report descriptor once, then turns raw records into events by the layout it found.
 * parseFields flattens the descriptor into fields, and fromDescriptor groups them by report ID and
 * accepts a few known shapes. A single unsupported item or report refuses the whole descriptor.
 * decode then needs just the stored length, page and kind of each report.
 */
#include "platform/hid/HidrawReportDecoder.h"

#include "platform/base/Format.h"

namespace pf {

namespace {

struct Field {
    uint8_t reportID = 0;
    uint32_t page = 0;
    uint32_t usage = 0;  // the first usage given, 0 when none
    uint32_t size = 0;
    uint32_t count = 0;
    bool constant = false;
    bool variable = false;
};

// 512 bits, or 64 bytes, not counting the report ID.
constexpr uint32_t kMaxReportBits = 64 * 8;

// Returns false so that parseFields can return it directly; callers with another result type use
// it before a comma.
bool refuse(std::string* reason, std::string text) {
    if (reason) *reason = std::move(text);
    return false;
}

// Walks the items one by one. Global values (page, size, count, report ID) last until replaced,
// while the usage is forgotten after each main item.
bool parseFields(std::span<const uint8_t> d, std::vector<Field>& fields, std::string* reason) {
    if (d.empty() || d.size() > HidrawReportDecoder::kMaxDescriptorLength)
        return refuse(reason, format("descriptor of %zu bytes", d.size()));
    uint32_t page = 0, size = 0, count = 0, usage = 0;
    uint8_t reportID = 0;
    bool haveUsage = false;
    size_t i = 0;
    while (i < d.size()) {
        const uint8_t prefix = d[i++];
        if (prefix == 0xFE) return refuse(reason, "long item");
        // The low two bits give the data length, with 3 meaning four bytes. The item 06 01 FF has
        // length 2, type 1 and tag 0, and its little-endian data sets the page to 0xFF01.
        const size_t length = (prefix & 3) == 3 ? 4 : (prefix & 3);
        // Compared with what is left rather than by adding to i, and i never exceeds the size, so
        // the subtraction can't wrap.
        if (length > d.size() - i) return refuse(reason, "item runs past the descriptor");
        uint32_t data = 0;
        for (size_t b = 0; b < length; ++b) data |= uint32_t(d[i + b]) << (8 * b);
        i += length;
        const int type = (prefix >> 2) & 3, tag = prefix >> 4;
        if (type == 1) {  // global
            if (tag == 0) page = data;
            else if (tag == 7) size = data;
            else if (tag == 8) {
                if (data == 0 || data > 0xFF) return refuse(reason, "bad report ID");
                reportID = uint8_t(data);
            } else if (tag == 9) count = data;
            else if (tag == 10 || tag == 11) return refuse(reason, "push or pop");
        } else if (type == 2) {  // local
            if ((tag == 0 || tag == 1) && !haveUsage) {
                // A four-byte usage carries its page in the upper half: 0xFF010020 is usage 0x20
                // on page 0xFF01.
                usage = length == 4 ? (data & 0xFFFF) : data;
                if (length == 4) page = data >> 16;
                haveUsage = true;
            }
        } else if (type == 0) {  // main
            if (tag == 8) {
                // These limits keep size times count at 2048 or less, so the sums in
                // fromDescriptor can't overflow.
                if (size == 0 || size > 32 || count == 0 || count > 64) return refuse(reason, "bad field size");
                fields.push_back({reportID, page, haveUsage ? usage : 0, size, count, (data & 1) != 0, (data & 2) != 0});
            } else if (tag == 9 || tag == 11) {
                return refuse(reason, "output or feature report");
            }
            if (tag != 10 && tag != 12 && tag != 8) return refuse(reason, "unknown main item");
            haveUsage = false;
            usage = 0;
        } else {
            return refuse(reason, "reserved item");
        }
    }
    return true;
}

}  // namespace

std::optional<HidrawReportDecoder> HidrawReportDecoder::fromDescriptor(std::span<const uint8_t> descriptor,
                                                                       std::string* reason) {
    std::vector<Field> fields;
    if (!parseFields(descriptor, fields, reason)) return std::nullopt;
    HidrawReportDecoder decoder;
    std::map<uint8_t, uint32_t> bits;
    std::map<uint8_t, std::vector<Field>> byReport;
    std::map<uint8_t, bool> leadsWithPadding;
    for (const Field& field : fields) {
        // Must come before the bit count is updated, which creates the entry: a missing entry is
        // what marks a report's first field.
        if (!bits.contains(field.reportID)) leadsWithPadding[field.reportID] = field.constant;
        if (field.reportID == 0) return refuse(reason, "field without a report ID"), std::nullopt;
        bits[field.reportID] += field.size * field.count;
        if (bits[field.reportID] > kMaxReportBits) return refuse(reason, "report too long"), std::nullopt;
        // Padding counts towards the length but isn't a data field. A report made only of padding
        // therefore gets no entry, and decode treats its ID as unknown.
        if (!field.constant) byReport[field.reportID].push_back(field);
    }
    for (auto& [id, data] : byReport) {
        if (bits[id] % 8) return refuse(reason, format("report %u is not whole bytes", unsigned(id))), std::nullopt;
        Report report;
        // A battery flag of 1 bit with 7 bits of padding makes 8 bits, so length 1; a selector
        // with a 32-bit value makes 40 bits, so length 5.
        report.length = bits[id] / 8;
        const Field& first = data[0];
        const bool vendorPage = first.page == kHIDPageZeltoVendor1 || first.page == kHIDPageZeltoVendor2;
        // A selector is a one-byte array field, whose value is itself the usage being reported,
        // not the state of a fixed usage.
        const bool selector = vendorPage && !first.variable && first.size == 8 && first.count == 1;
        const bool battery = first.page == kHIDPageBatterySystem && first.usage == kHIDUsageBatteryNeedReplacement &&
                             first.variable && first.size == 1 && first.count == 1;
        // Padding may only follow the report's fields, so their offsets are the ones decode reads.
        if (leadsWithPadding[id]) return refuse(reason, "padding before the report's fields"), std::nullopt;
        if (selector && data.size() == 1) {
            report.page = first.page;
        } else if (selector && data.size() == 2 && first.page == kHIDPageZeltoVendor2 && data[1].variable &&
                   data[1].size == 32 && data[1].count == 1) {
            report.page = first.page;
            report.hasData = true;
        } else if (battery && data.size() == 1) {
            report.kind = Report::Kind::Battery;
            report.page = first.page;
        } else {
            return refuse(reason, format("report %u has another shape", unsigned(id))), std::nullopt;
        }
        decoder._reports[id] = report;
    }
    if (decoder._reports.empty()) return refuse(reason, "no input report"), std::nullopt;
    return decoder;
}

// An empty result can mean a refused record or one with nothing to report; the reason is written
// only for a refusal.
std::vector<HIDEvent> HidrawReportDecoder::decode(std::span<const uint8_t> record, uint64_t timestamp,
                                                  std::string* reason) const {
    if (record.empty()) return refuse(reason, "empty record"), std::vector<HIDEvent>{};
    auto it = _reports.find(record[0]);
    if (it == _reports.end()) return refuse(reason, format("unknown report %u", unsigned(record[0]))), std::vector<HIDEvent>{};
    const Report& report = it->second;
    // The record starts with its report ID, hence the extra byte. Accepted reports have at least
    // one data byte, so record[1] exists below.
    if (record.size() != report.length + 1)
        return refuse(reason, format("record of %zu bytes for report %u", record.size(), unsigned(record[0]))),
               std::vector<HIDEvent>{};
    if (report.kind == Report::Kind::Battery) {
        // Only a set bit makes an event; a cleared one yields nothing, so no key-up is ever sent.
        if (!(record[1] & 1)) return {};
        return {HIDEvent::keyboard(timestamp, kHIDPageBatterySystem, kHIDUsageBatteryNeedReplacement, true)};
    }
    if (record[1] == 0) return {};  // the selector's "nothing"
    Bytes data;
    // A report with data is at least 5 bytes long, so its record has 6 or more and the copy of
    // bytes 2 to 5 stays inside it. The bytes keep the order they have in the record.
    if (report.hasData) data.assign(record.begin() + 2, record.begin() + 6);
    return {HIDEvent::vendorDefined(timestamp, report.page, record[1], std::move(data))};
}

}  // namespace pf
