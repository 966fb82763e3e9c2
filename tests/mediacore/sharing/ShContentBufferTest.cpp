/*
 * Checks the byte buffer that holds tagged elements: a four-character code, a four-byte big-endian
 * length, then the payload. Tests that write fill a buffer and compare a full copy of its bytes
 * with a hand-written list, while tests that read start from a ready block and follow the cursor
 * across it. A container goes in with length zero and is patched once its children are written.
 * One test also passes the bytes to Perl's Net::DAAP::DMAP, so a separate decoder confirms the
 * nesting.
 */
#include "mediacore/sharing/ShContentBuffer.h"

#include "mediacore/net/LMGzip.h"
#include "mediacore/runtime/LMMemory.h"
#include "tests/mediacore/sharing/ShellCommand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// An empty buffer never reaches copyBytes here: data() of an empty vector may be null, and a null
// destination is an error tested below. The check inside is EXPECT because gtest's fatal
// assertions need a function returning void.
std::vector<uint8_t> contents(ShDynamicBuffer& buffer) {
    std::vector<uint8_t> bytes(buffer.length());
    if (!bytes.empty()) {
        EXPECT_EQ(buffer.copyBytes(bytes.data(), bytes.size()), 0);
    }
    return bytes;
}

std::vector<uint8_t> hex(std::initializer_list<int> values) { return std::vector<uint8_t>(values.begin(), values.end()); }

// The block comes from LMMemAlloc; the tests pass it to the buffer's constructor and do not free
// it themselves.
uint8_t* copyToBlock(const std::vector<uint8_t>& bytes) {
    auto* block = static_cast<uint8_t*>(LMMemAlloc(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

TEST(ShContentBuffer, WritesElementsBigEndianWithExactLengths) {
    ShContentBuffer buffer;
    buffer.addInt(LMFourCC("mstt"), 200);
    // The length counts the payload only, so four bytes follow it and the whole element takes 12;
    // 200 is 0xC8.
    EXPECT_EQ(contents(buffer), hex({0x6D, 0x73, 0x74, 0x74, 0, 0, 0, 4, 0, 0, 0, 0xC8}));

    buffer.clear();
    buffer.addLong(LMFourCC("mper"), 0x0102030405060708ull);
    EXPECT_EQ(contents(buffer), hex({'m', 'p', 'e', 'r', 0, 0, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8}));

    buffer.clear();
    buffer.addByte(LMFourCC("muty"), 0xFE);
    buffer.addShort(LMFourCC("mshc"), 0xABCD);
    EXPECT_EQ(contents(buffer), hex({'m', 'u', 't', 'y', 0, 0, 0, 1, 0xFE, 'm', 's', 'h', 'c', 0, 0, 0, 2, 0xAB, 0xCD}));

    // Empty values: a NULL C string still writes its element, empty data and strings write nothing.
    buffer.clear();
    uint8_t byte = 1;
    buffer.addData(LMFourCC("mper"), &byte, 0);
    buffer.addData(LMFourCC("mper"), nullptr, 4);
    buffer.addPFString(LMFourCC("minm"), pf::Value(""));
    // A value that is not a string is skipped like an empty one, without a header being left
    // behind.
    buffer.addPFString(LMFourCC("minm"), pf::Value(5));
    EXPECT_EQ(buffer.length(), 0u);
    buffer.addCString(LMFourCC("minm"), nullptr);
    EXPECT_EQ(contents(buffer), hex({'m', 'i', 'n', 'm', 0, 0, 0, 0}));

    buffer.clear();
    // The first unit is the character count, 3, but the element's length counts UTF-8 bytes: two
    // for é, one for a and three for the euro sign make 6.
    UStr255 name = {3, u'\u00e9', u'a', u'\u20ac'};
    buffer.addUStr(LMFourCC("minm"), name);
    buffer.addPFString(LMFourCC("minm"), pf::Value("ok"));
    EXPECT_EQ(contents(buffer), hex({'m', 'i', 'n', 'm', 0, 0, 0, 6, 0xC3, 0xA9, 'a', 0xE2, 0x82, 0xAC,
                                     'm', 'i', 'n', 'm', 0, 0, 0, 2, 'o', 'k'}));
}

TEST(ShContentBuffer, NestedContainersArePatchedAndDecodeElsewhere) {
    ShContentBuffer buffer;
    buffer.addContainerHeader(LMFourCC("mlog"), 0);
    // Taken right after the 8-byte header, this offset serves twice: the length field sits 4 bytes
    // before it, and the current length minus it is the size of the children. Here it is 8, so the
    // last patch writes 61 - 8 = 53 at offset 4.
    uint64_t outer = buffer.length();
    buffer.addInt(LMFourCC("mstt"), 200);
    buffer.addContainerHeader(LMFourCC("mlcl"), 0);
    uint64_t inner = buffer.length();
    buffer.addContainerHeader(LMFourCC("mlit"), 0);
    uint64_t empty = buffer.length();
    // Patched before any child is added, so the length stays 0 and the name that follows belongs
    // to the listing, not to this item.
    buffer.patchUInt32(empty - 4, uint32_t(buffer.length() - empty));
    buffer.addCString(LMFourCC("minm"), "Track");
    buffer.patchUInt32(inner - 4, uint32_t(buffer.length() - inner));
    buffer.addInt(LMFourCC("mlid"), 7);
    buffer.patchUInt32(outer - 4, uint32_t(buffer.length() - outer));

    std::vector<uint8_t> bytes = contents(buffer);
    // The sum lists header, int, header, header, name and int in written order. It is fatal
    // because the lines below index fixed positions.
    ASSERT_EQ(bytes.size(), 8u + 12 + 8 + 8 + 13 + 12);
    EXPECT_EQ(bytes[7], 53);        // the outer length
    EXPECT_EQ(bytes[8 + 12 + 7], 21);  // the listing's
    EXPECT_EQ(bytes[8 + 12 + 8 + 7], 0);  // the childless container's

    mctest::TempBytesFile file(bytes);
    std::string decoded = mctest::runCommand(
        "perl -MNet::DAAP::DMAP=dmap_unpack -MData::Dumper -e '$Data::Dumper::Indent=0; $Data::Dumper::Terse=1;"
        " local $/; open(my $f, \"<\", $ARGV[0]) or die; binmode $f; print Dumper(dmap_unpack(<$f>))' " +
        file.path());
    EXPECT_EQ(decoded,
              "[['dmap.loginresponse',[['dmap.status',200],['dmap.listing',[['dmap.listingitem',[]],"
              "['dmap.itemname','Track']]],['dmap.sessionid',7]]]]");
}

TEST(ShContentBuffer, CompressesOnceAndTheResultGunzips) {
    ShContentBuffer buffer;
    for (int i = 0; i < 500; ++i) buffer.addInt(LMFourCC("miid"), uint32_t(i));
    // Kept from before compression: 500 elements of 12 bytes, 6000 in all, to compare sizes and
    // the gunzipped result with.
    pf::Value original = buffer.copyPFData();
    ASSERT_EQ(buffer.compress(), 0);
    EXPECT_TRUE(buffer.isCompressed());
    pf::Value compressed = buffer.copyPFData();
    EXPECT_LT(compressed.dataValue().size(), original.dataValue().size());
    // A second call is refused and leaves the compressed bytes as they were, so the data is never
    // wrapped in gzip twice.
    EXPECT_EQ(buffer.compress(), -50);
    EXPECT_EQ(buffer.copyPFData(), compressed);
    EXPECT_EQ(LMGunzipData(nullptr, compressed), original);
}

// A body lent from a data value is sent from the value's own bytes, and what the buffer does
// after (appends, a patch, compression, clearing) never changes the value.
TEST(ShContentBuffer, LentBytesAreReadAndNeverWritten) {
    std::vector<uint8_t> body;
    for (int i = 0; i < 3000; ++i) body.push_back(uint8_t(i * 7));
    const pf::Value lent = pf::Value(pf::Bytes(body));
    // Neither a null value nor empty data can be lent.
    EXPECT_EQ(ShContentBuffer().lendData(pf::Value()), -50);
    EXPECT_EQ(ShContentBuffer().lendData(pf::Value(pf::Bytes())), -50);

    ShContentBuffer buffer;
    buffer.addInt(LMFourCC("mstt"), 200);
    ASSERT_EQ(buffer.lendData(lent), 0);
    EXPECT_EQ(contents(buffer), body) << "the earlier contents went";
    buffer.appendUInt32(0x01020304);
    std::vector<uint8_t> appended = body;
    for (int b : {1, 2, 3, 4}) appended.push_back(uint8_t(b));
    EXPECT_EQ(contents(buffer), appended);
    // Offset 4 lies inside the lent bytes, so bytes 4 to 7 become AA BB CC DD. Only a patch there
    // can show whether the value's own storage is touched.
    buffer.patchUInt32(4, 0xAABBCCDD);
    std::vector<uint8_t> patched = appended;
    for (int i = 0; i < 4; ++i) patched[size_t(4 + i)] = uint8_t(0xAABBCCDD >> (24 - 8 * i));
    EXPECT_EQ(contents(buffer), patched) << "the patch lands in the buffer's own copy";
    EXPECT_EQ(lent.dataValue(), pf::Bytes(body)) << "and not in the value";

    ShContentBuffer compressed;
    ASSERT_EQ(compressed.lendData(lent), 0);
    ASSERT_EQ(compressed.compress(), 0);
    EXPECT_EQ(LMGunzipData(nullptr, compressed.copyPFData()), lent);
    compressed.clear();
    EXPECT_EQ(compressed.length(), 0u);
    EXPECT_EQ(lent.dataValue(), pf::Bytes(body));
}

TEST(ShContentBuffer, CopiesOnlyWhatFitsAndNothingWhenEmpty) {
    ShContentBuffer buffer;
    EXPECT_TRUE(buffer.copyPFData().isNull());
    buffer.appendCString("abcdef");
    // Three bytes cannot take the six held. The call still returns 0 and the first byte keeps its
    // x, so a zero result does not prove that anything was copied.
    char small[3] = {'x', 'x', 'x'};
    EXPECT_EQ(buffer.copyBytes(small, sizeof(small)), 0);
    EXPECT_EQ(small[0], 'x');
    EXPECT_EQ(buffer.copyBytes(nullptr, 100), -50);
    EXPECT_EQ(buffer.setBytes(nullptr, 4), -50);
    EXPECT_EQ(buffer.length(), 6u);
}

TEST(ShContentBuffer, ReadsBackAtTheCursor) {
    std::vector<uint8_t> bytes = {'c', 'm', 'p', 'a', 0, 0, 0, 2, 0x12, 0x34, 0xFF, 'x', 'y', 'z'};
    ShContentBuffer buffer(copyToBlock(bytes), uint32_t(bytes.size()), false);
    EXPECT_EQ(buffer.readUInt32(), LMFourCC("cmpa"));
    EXPECT_EQ(buffer.readUInt32(), 2u);
    uint64_t value = 99;
    // A width of 3 is refused: nothing is consumed, the output is set to zero instead of keeping
    // 99, and the cursor stays at 8 for the valid read that follows.
    EXPECT_EQ(buffer.readValue(3, &value), 0u);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(buffer.cursor(), 8u);
    EXPECT_EQ(buffer.readValue(2, &value), 2u);
    EXPECT_EQ(value, 0x1234u);
    buffer.skip(1);

    // More asked for than is left: the rest and a closing zero byte, nothing read from beyond.
    uint64_t read = 0;
    uint8_t* rest = buffer.readBytes(4000, &read);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(read, 3u);
    EXPECT_STREQ(reinterpret_cast<char*>(rest), "xyz");
    // The caller owns what readBytes returns and releases it with LMMemFree.
    LMMemFree(rest);
    EXPECT_EQ(buffer.cursor(), 14u);
    EXPECT_EQ(buffer.readBytes(-1), nullptr);

    // Past the end the number reads as zeros, and the cursor still moves.
    EXPECT_EQ(buffer.readValue(4, &value), 4u);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(buffer.cursor(), 18u);
}

TEST(ShContentBuffer, TenBytesLeftOfFourThousandAsked) {
    std::vector<uint8_t> bytes(14, 'a');
    ShContentBuffer buffer(copyToBlock(bytes), uint32_t(bytes.size()), false);
    buffer.skip(4);
    uint64_t read = 0;
    uint8_t* rest = buffer.readBytes(4000, &read);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(read, 10u);
    // Ten bytes were read, so index 10 is the closing zero, one past the count reported in read.
    EXPECT_EQ(rest[10], 0);
    EXPECT_EQ(buffer.cursor(), 14u);
    LMMemFree(rest);
}

}  // namespace
