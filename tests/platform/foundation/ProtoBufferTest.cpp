/*
 * Checks the protocol buffer wire format byte by byte, in writing and in reading. The writer's
 * output is compared with literal bytes. The reader is judged by the value it returns, by where it
 * stops and by its error flag, because a failed read still returns zero or an empty string.
 * Regions set with mark and undone with recall confine the reader to an embedded message, and
 * skipField passes over fields nobody asked for.
 */
#include "platform/foundation/ProtoBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>

namespace {

pf::Bytes bytes(std::initializer_list<uint8_t> list) { return pf::Bytes(list); }

TEST(ProtoBuffer, WriterEncodings) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*write)(pf::ProtoWriter&);
        pf::Bytes expected;
    };
    // A tag is the field number times 8 plus the wire type: field 2 with type 2 gives 0x12, and
    // field 22 with type 0 gives 176, which itself takes two bytes, B0 01. Numbers go out seven
    // bits at a time, lowest first, so 300 becomes AC 02. A negative int32 is widened to 64 bits
    // first, hence ten bytes. Zero, false and empty values are written, not left out.
    const Case cases[] = {
        {"int32 0", [](pf::ProtoWriter& w) { w.writeInt32Field(1, 0); }, bytes({0x08, 0x00})},
        {"int32 300", [](pf::ProtoWriter& w) { w.writeInt32Field(1, 300); }, bytes({0x08, 0xAC, 0x02})},
        {"negative int32 takes ten bytes",
         [](pf::ProtoWriter& w) { w.writeInt32Field(1, -1); },
         bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
        {"int32 minimum",
         [](pf::ProtoWriter& w) { w.writeInt32Field(1, std::numeric_limits<int32_t>::min()); },
         bytes({0x08, 0x80, 0x80, 0x80, 0x80, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
        {"int64 3600000", [](pf::ProtoWriter& w) { w.writeInt64Field(22, 3600000); },
         bytes({0xB0, 0x01, 0x80, 0xDD, 0xDB, 0x01})},
        {"bool", [](pf::ProtoWriter& w) { w.writeBoolField(5, true); w.writeBoolField(5, false); },
         bytes({0x28, 0x01, 0x28, 0x00})},
        {"string", [](pf::ProtoWriter& w) { w.writeStringField(2, "ab"); }, bytes({0x12, 0x02, 'a', 'b'})},
        {"empty string", [](pf::ProtoWriter& w) { w.writeStringField(2, ""); }, bytes({0x12, 0x00})},
        {"embedded message",
         [](pf::ProtoWriter& w) {
             // Built in a writer of its own, because its length, 2, has to stand in front of its
             // bytes.
             pf::ProtoWriter inner;
             inner.writeInt32Field(1, 1);
             w.writeMessageField(3, inner);
         },
         bytes({0x1A, 0x02, 0x08, 0x01})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::ProtoWriter writer;
        c.write(writer);
        EXPECT_EQ(writer.data(), c.expected);
    }
}

TEST(ProtoBuffer, VarintReadingRules) {
    struct Case {
        const char* name;
        pf::Bytes input;
        uint64_t value;
        size_t position;
        bool error;
    };
    // The position counts bytes used even when the read fails: a lone 0x80 is consumed and then
    // reported as an error. An over-long number is no error; it reads as 0 after ten bytes and
    // leaves the eleventh for the next read.
    const Case cases[] = {
        {"one byte", bytes({0x05}), 5, 1, false},
        {"two bytes", bytes({0xAC, 0x02}), 300, 2, false},
        {"ten bytes ending", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), UINT64_MAX, 10, false},
        {"tenth byte still continuing reads 0 behind ten bytes",
         bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), 0, 10, false},
        {"cut short", bytes({0x80}), 0, 1, true},
        {"nothing", bytes({}), 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::ProtoReader reader(c.input);
        EXPECT_EQ(reader.readVarint(), c.value);
        EXPECT_EQ(reader.position(), c.position);
        EXPECT_EQ(reader.hasError(), c.error);
    }
}

TEST(ProtoBuffer, ErrorIsStickyAndReadsZero) {
    // The one byte serves the first read. The second finds nothing and sets the error, which later
    // reads must not clear.
    pf::ProtoReader reader(bytes({0x01}));
    EXPECT_TRUE(reader.readBool());
    EXPECT_FALSE(reader.readBool());
    EXPECT_TRUE(reader.hasError());
    EXPECT_EQ(reader.readString(), "");
    EXPECT_TRUE(reader.hasError());

    // A string longer than what is left is refused before anything is taken.
    pf::ProtoReader longString(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a'}));
    EXPECT_EQ(longString.readString(), "");
    EXPECT_TRUE(longString.hasError());
}

TEST(ProtoBuffer, MarkLimitsAndRecallRestores) {
    // A region of two bytes inside five.
    pf::ProtoReader reader(bytes({0x02, 0x07, 0x08, 0x09, 0x0A}));
    pf::ProtoReader::Mark mark;
    ASSERT_TRUE(reader.mark(mark));
    EXPECT_EQ(reader.end(), 3u);
    EXPECT_EQ(reader.readVarint(), 7u);
    // What is left of the region is passed over on recall.
    reader.recall(mark);
    EXPECT_EQ(reader.end(), 5u);
    EXPECT_EQ(reader.readVarint(), 9u);
    EXPECT_FALSE(reader.hasError());

    // Reading past the region's end is an error even with bytes behind it.
    pf::ProtoReader inner(bytes({0x01, 0x80, 0x01}));
    ASSERT_TRUE(inner.mark(mark));
    EXPECT_EQ(inner.readVarint(), 0u);
    EXPECT_TRUE(inner.hasError());

    // A region longer than the bytes is refused.
    pf::ProtoReader tooLong(bytes({0x05, 0x01}));
    EXPECT_FALSE(tooLong.mark(mark));
    EXPECT_TRUE(tooLong.hasError());
}

TEST(ProtoBuffer, SkipField) {
    struct Case {
        const char* name;
        uint32_t tag;
        pf::Bytes value;  // followed by the marker byte 0x2A
        bool skipped;
    };
    // The low three bits choose the wire type, so 0x08 to 0x0F are all field 1. In the group, 10
    // 01 is a number field, 1B 1C an empty inner group, and 0C closes the outer one.
    const Case cases[] = {
        {"varint", 0x08, bytes({0x96, 0x01}), true},
        {"fixed64", 0x09, bytes({1, 2, 3, 4, 5, 6, 7, 8}), true},
        {"length-delimited", 0x0A, bytes({0x02, 'a', 'b'}), true},
        {"fixed32", 0x0D, bytes({1, 2, 3, 4}), true},
        {"group with nested group", 0x0B, bytes({0x10, 0x01, 0x1B, 0x1C, 0x0C}), true},
        {"end-group alone", 0x0C, bytes({}), false},
        {"wire type 6", 0x0E, bytes({}), false},
        {"wire type 7", 0x0F, bytes({}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto input = c.value;
        input.push_back(0x2A);
        pf::ProtoReader reader(input);
        EXPECT_EQ(reader.skipField(c.tag), c.skipped);
        if (c.skipped) {
            // Reading the marker shows that the skip stopped exactly behind the value, neither
            // short nor past it.
            EXPECT_EQ(reader.readVarint(), 0x2Au);
        }
    }
    // Fixed widths and lengths that run past the end.
    for (uint32_t tag : {0x09u, 0x0Au, 0x0Du, 0x0Bu}) {
        SCOPED_TRACE(tag);
        pf::ProtoReader reader(bytes({0x03, 0x01}));
        EXPECT_FALSE(reader.skipField(tag));
    }
    // Groups nested deeper than any message of the box are refused, not followed.
    pf::Bytes deep(100, 0x0B);
    pf::ProtoReader reader(deep);
    EXPECT_FALSE(reader.skipField(0x0B));
}

}  // namespace
