#include "tests/vaz/RODO/RodoTestSupport.h"

#include "vaz/vurozu-core/src/RODO/Asn1.h"

using namespace rodotest;
using rodo::Buffer;
using rodo::OctetString;

namespace {

Bytes pattern(size_t n) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

Bytes encoded(const Bytes& value) {
    Buffer buffer;
    EXPECT_TRUE(buffer.put(OctetString(value)));
    return buffer.toByteArray();
}

TEST(RodoBlockEncoding, LengthDeterminantsAndFragments) {
    struct Case {
        size_t length;
        Bytes head;          // the octets before the value
        size_t tailAt;       // where the second determinant sits, 0 for none
        Bytes tail;          // the octets there
        size_t total;
    };
    const Case cases[] = {
        {5, {0x05}, 0, {}, 6},
        {127, {0x7F}, 0, {}, 128},
        {128, {0x80, 0x80}, 0, {}, 130},
        {300, {0x81, 0x2C}, 0, {}, 302},
        {16383, {0xBF, 0xFF}, 0, {}, 16385},
        {16384, {0xC1}, 16385, {0x00}, 16386},
        {32768, {0xC2}, 32769, {0x00}, 32770},
        {20000, {0xC1}, 16385, {0x8E, 0x20}, 20003},
        {70000, {0xC4}, 65537, {0x91, 0x70}, 70003},
    };
    for (const Case& c : cases) {
        const Bytes value = pattern(c.length);
        const Bytes out = encoded(value);
        ASSERT_EQ(out.size(), c.total) << c.length;
        EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), out.begin())) << c.length;
        if (c.tailAt) {
            EXPECT_TRUE(std::equal(c.tail.begin(), c.tail.end(), out.begin() + static_cast<long>(c.tailAt)))
                << c.length;
        }
        Buffer in(out);
        OctetString back;
        ASSERT_TRUE(in.nextOctetString(back)) << c.length;
        EXPECT_EQ(back.toByteArray(), value) << c.length;
        EXPECT_EQ(in.unread(), 0u);
    }
    // The empty value is one empty last part.
    EXPECT_EQ(encoded({}), Bytes{0x00});
    Buffer in(Bytes{0x00});
    OctetString back(Bytes{1});
    EXPECT_TRUE(in.nextOctetString(back));
    EXPECT_TRUE(back.toByteArray().empty());
}

TEST(RodoBlockEncoding, DecoderAcceptsLongFormsAndRejectsDamage) {
    Bytes longForm = {0x80, 0x05, 1, 2, 3, 4, 5, 0xEE};
    Buffer in(longForm);
    OctetString value;
    ASSERT_TRUE(in.nextOctetString(value));
    EXPECT_EQ(value.toByteArray(), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(in.unread(), 1u);

    Bytes fragmentOnly = {0xC1};
    const Bytes body = pattern(16384);
    fragmentOnly.insert(fragmentOnly.end(), body.begin(), body.end());
    const Bytes bad[] = {{0xC0}, {0xC5, 1}, {0xFF}, {}, {0x05, 1, 2}, {0x81}, {0x80, 0x05, 1}, fragmentOnly};
    for (const Bytes& input : bad) {
        Buffer damaged(input);
        OctetString kept(Bytes{9, 9});
        EXPECT_FALSE(damaged.nextOctetString(kept)) << toHex(input);
        EXPECT_EQ(kept.toByteArray(), (Bytes{9, 9})) << "a failed decode keeps the old value";
    }
}

TEST(RodoBlockEncoding, NumbersAndBuffers) {
    Buffer out;
    ASSERT_TRUE(out.put(rodo::UInt32(2)));
    ASSERT_TRUE(out.put(rodo::UInt8(0xAB)));
    EXPECT_EQ(out.toByteArray(), (Bytes{0, 0, 0, 2, 0xAB}));
    EXPECT_EQ(rodo::UInt32(0x01020304).toString(), "[UInt32: 0x 01 02 03 04]");
    EXPECT_EQ(rodo::UInt8(5).toString(), "[UInt8: 0x 05]");

    Buffer in(Bytes{0, 0, 1, 0, 7, 8});
    rodo::UInt32 number;
    ASSERT_TRUE(in.nextUInt32(number));
    EXPECT_EQ(number.value(), 256u);
    EXPECT_FALSE(in.nextUInt32(number));
    EXPECT_EQ(in.unread(), 2u) << "a short number consumes nothing";
    rodo::UInt8 byte;
    EXPECT_TRUE(in.nextUInt8(byte));
    EXPECT_EQ(in.toByteArray().size(), 6u) << "reading never shortens the content";
    uint32_t untouched = 42;
    EXPECT_FALSE(rodo::UInt32::decodeBytes(Bytes{1, 2, 3}, untouched));
    EXPECT_EQ(untouched, 42u);

    Buffer growing;
    growing.put(Bytes(10, 1));
    EXPECT_EQ(growing.capacity(), 1024u);
    growing.put(Bytes(1014, 1));
    growing.put(Bytes(5000, 2));
    EXPECT_EQ(growing.capacity(), 6024u);
    EXPECT_EQ(growing.writeIndex(), 6024u);

    EXPECT_EQ(rodo::BigNum(Bytes{0, 0, 1}).encode(), Bytes{1});
    EXPECT_TRUE(rodo::BigNum().encode().empty());
    const rodo::BigNum big(Bytes{0x80, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(rodo::BigNum(big.getBIGNUM()).encode(), (Bytes{0x80, 0, 0, 0, 0, 0, 0, 0, 1}));
}

}  // namespace
