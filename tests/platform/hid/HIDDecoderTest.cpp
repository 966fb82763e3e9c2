/*
 * Feeds hand-made bytes and input records to the two decoders that turn device data into HID
 * events; no device is opened. The hidraw decoder is first built from a report descriptor, which
 * it accepts or refuses with a reason, and then decodes one report at a time. The evdev decoder
 * keeps state between calls: a scan code is remembered until the sync record that completes it.
 */
#include "platform/hid/EvdevScanDecoder.h"
#include "platform/hid/HidrawReportDecoder.h"

#include <gtest/gtest.h>

#include <linux/lirc.h>

namespace {

using pf::Bytes;

// The receiver's shape: report 1 the 0xFF01 selector, report 2 the 0xFF02 selector and its
// 32-bit data, report 3 the low-battery bit and its padding.
const Bytes kAcceptedDescriptor = {
    0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01,                    // page 0xFF01, collection
    0x85, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x19, 0x00, 0x2A, 0xFF, 0x00,
    0x75, 0x08, 0x95, 0x01, 0x81, 0x00,                          // 8-bit array
    0x85, 0x02, 0x06, 0x02, 0xFF, 0x19, 0x00, 0x2A, 0xFF, 0x00,
    0x75, 0x08, 0x95, 0x01, 0x81, 0x00,                          // 8-bit array
    0x09, 0x01, 0x75, 0x20, 0x95, 0x01, 0x81, 0x02,              // 32-bit variable
    0x85, 0x03, 0x05, 0x85, 0x09, 0x4B, 0x75, 0x01, 0x95, 0x01, 0x81, 0x02,
    0x75, 0x07, 0x95, 0x01, 0x81, 0x03,                          // padding
    0xC0,
};

TEST(HIDHidrawDecoder, DecodesTheAcceptedShape) {
    std::string reason;
    auto decoder = pf::HidrawReportDecoder::fromDescriptor(kAcceptedDescriptor, &reason);
    ASSERT_TRUE(decoder) << reason;

    // The first byte is the report number and the rest its payload, here the usage 0x20 on the
    // page of report 1.
    auto pair = decoder->decode(Bytes{0x01, 0x20}, 7);
    ASSERT_EQ(pair.size(), 1u);
    EXPECT_EQ(pair[0].vendorDefinedUsagePage(), 0xFF01u);
    EXPECT_EQ(pair[0].vendorDefinedUsage(), 0x20u);
    EXPECT_TRUE(pair[0].vendorDefinedData().empty());

    auto progress = decoder->decode(Bytes{0x02, 0x04, 0x00, 0x00, 0x00, 0x3F}, 7);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].vendorDefinedUsagePage(), 0xFF02u);
    EXPECT_EQ(progress[0].vendorDefinedUsage(), 4u);
    // The four data bytes are handed on in the order they arrived, not turned into a number.
    EXPECT_EQ(progress[0].vendorDefinedData(), (Bytes{0x00, 0x00, 0x00, 0x3F}));

    auto battery = decoder->decode(Bytes{0x03, 0x01}, 7);
    ASSERT_EQ(battery.size(), 1u);
    EXPECT_EQ(battery[0].keyboardUsagePage(), 0x85u);
    EXPECT_EQ(battery[0].keyboardUsage(), 0x4Bu);
    // Only a set bit makes an event; a report with the bit clear is valid but yields none.
    EXPECT_TRUE(decoder->decode(Bytes{0x03, 0x00}, 7).empty());
}

TEST(HIDHidrawDecoder, DropsRecordsOfTheWrongLength) {
    auto decoder = pf::HidrawReportDecoder::fromDescriptor(kAcceptedDescriptor);
    ASSERT_TRUE(decoder);
    // Report 2 takes 6 bytes with its number, so 3 and 7 are wrong; then a number without payload,
    // an empty record, and report 9, which the descriptor does not have.
    const Bytes records[] = {{0x02, 0x04, 0x00}, {0x02, 0x04, 0x00, 0x00, 0x00, 0x3F, 0x00}, {0x01}, {}, {0x09, 0x20}};
    for (const Bytes& record : records) {
        std::string reason;
        EXPECT_TRUE(decoder->decode(record, 0, &reason).empty());
        EXPECT_FALSE(reason.empty());
    }
}

TEST(HIDHidrawDecoder, RefusesOtherDescriptors) {
    Bytes keyboard = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7,
                      0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0xC0};
    Bytes withOutput = kAcceptedDescriptor;
    // Inserted before the last byte, which closes the collection, so the only difference is an
    // added output item.
    withOutput.insert(withOutput.end() - 1, {0x75, 0x08, 0x95, 0x01, 0x91, 0x02});
    Bytes wideSelector = kAcceptedDescriptor;
    // Byte 19 is the report size item of report 1 and byte 20 its value, 8 before this change.
    // Edits to the descriptor above must keep this index right.
    wideSelector[19 + 1] = 0x10;  // report 1's selector of 16 bits
    // Twelve bytes end inside an item: 0x26 announces two data bytes that do not follow.
    Bytes truncated(kAcceptedDescriptor.begin(), kAcceptedDescriptor.begin() + 12);
    for (const Bytes& descriptor : {keyboard, withOutput, wideSelector, truncated, Bytes{}}) {
        std::string reason;
        EXPECT_FALSE(pf::HidrawReportDecoder::fromDescriptor(descriptor, &reason));
        EXPECT_FALSE(reason.empty());
    }
}

// The time is 3 s and 250 µs, which the decoder must give as 3000250000 ns.
input_event record(uint16_t type, uint16_t code, int32_t value) {
    input_event event{};
    event.input_event_sec = 3;
    event.input_event_usec = 250;
    event.type = type;
    event.code = code;
    event.value = value;
    return event;
}

TEST(HIDEvdevDecoder, ScanCodesBecomeRawEventsWithTheProtocol) {
    // The active protocol is the one in brackets, and its number goes into the upper 32 bits of
    // the signature. With none or several in brackets, or one without a number to report, the
    // signature is 0.
    const std::pair<const char*, uint64_t> cases[] = {
        {"[nec] rc-5", uint64_t(RC_PROTO_NEC) << 32},
        {"[nec] [rc-5]", 0},
        {"nec rc-5", 0},
        {"rc-5 [rc-6]", uint64_t(RC_PROTO_RC6_0) << 32},
        {"[lirc]", 0},
    };
    for (auto& [protocols, signature] : cases) {
        pf::EvdevScanDecoder decoder(protocols);
        EXPECT_FALSE(decoder.feed(record(EV_MSC, MSC_SCAN, 0x1E0F)));
        auto event = decoder.feed(record(EV_SYN, SYN_REPORT, 0));
        ASSERT_TRUE(event) << protocols;
        EXPECT_EQ(event->rawValue(), 0x1E0Fu);
        EXPECT_EQ(event->rawExtendedSignature(), signature) << protocols;
        EXPECT_EQ(event->timestamp(), 3000250000ull);
        EXPECT_FALSE(decoder.feed(record(EV_SYN, SYN_REPORT, 0))) << "one event per scan";
    }
    pf::EvdevScanDecoder decoder;
    // A key record without a scan code leaves nothing for the sync to complete.
    decoder.feed(record(EV_KEY, KEY_VOLUMEUP, 1));
    EXPECT_FALSE(decoder.feed(record(EV_SYN, SYN_REPORT, 0)));
}

}  // namespace
