/*
 * Feeds hand-written big-endian bytes to two index record parsers and checks the fields read, the
 * printed description and how far the buffer moved. Each parser is given a section length besides
 * the buffer's own size, and gives no record when either one is too small.
 */
#include "vaz/vurozu-core/src/MediaControl/Buffer.h"
#include "vaz/vurozu-core/src/MediaControl/IFrameIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace duzuraz::mediacontrol;

namespace {

using Bytes = std::vector<uint8_t>;

// The layout is 1 byte of flags, 2 of pid, 8 of start offset and 4 of index size, 15 in all. The
// start offset has its fourth byte set to 1, which gives 2^32 and so shows that the value is not
// cut to 32 bits.
TEST(IFrameIndexOffset, ReadsItsFifteenBytes) {
    const Bytes bytes = {0x01, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0xEE};
    Buffer buffer(bytes.data(), static_cast<int>(bytes.size()));
    auto record = IFrameIndexOffsetObject::create(buffer, 15);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->flags, 1);
    EXPECT_EQ(record->pid, 42);
    EXPECT_EQ(record->startOffset, 4294967296u);
    EXPECT_EQ(record->indexSize, 4096u);
    EXPECT_EQ(record->description(), "Flags: 1\nPid: 42\nStart Offset: 4294967296\nIndex Size: 4096\n");
    // The sixteenth byte, 0xEE, is left unread.
    EXPECT_EQ(buffer.getIndex(), 15);

    // A section too short for the record, or bytes that end inside it, give none.
    for (auto [length, available] : {std::pair{14u, 16}, std::pair{15u, 14}, std::pair{0u, 16}}) {
        Buffer cut(bytes.data(), available);
        EXPECT_FALSE(IFrameIndexOffsetObject::create(cut, length)) << length << " of " << available;
    }
}

// A section is one byte, a 2-byte chunk count, then for each chunk a 1-byte entry count and its
// 10-byte entries (4 + 4 + 2). The second row thus takes 3 + 1 + 1 + 10 = 15 bytes.
TEST(IFrameData, ReadsChunksOfEntries) {
    struct Case {
        const char* what;
        Bytes bytes;
        uint32_t length;
        bool reads;
        // Counts chunks, not frames: the row with two frames in one chunk expects 1.
        uint16_t entryCount;
        std::vector<std::string> frames;  // descriptions
        // Checked only for rows that read; the 0 in the failing rows says nothing about the
        // buffer's position.
        int consumed;
    } cases[] = {
        {"no chunks", {0, 0, 0}, 3, true, 0, {}, 3},
        {"an empty chunk then one frame",
         {7, 0, 2, 0, 1, 0, 0, 0, 5, 0, 0, 0, 9, 0, 3},
         15,
         true,
         2,
         {"Chunk: 1\nPts Offset: 5\nPacket Offset: 9\nNum Packets: 3\n"},
         15},
        {"two frames in one chunk",
         {0, 0, 1, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 4, 0xFF, 0xFF},
         24,
         true,
         1,
         {"Chunk: 0\nPts Offset: 1\nPacket Offset: 2\nNum Packets: 3\n",
          "Chunk: 0\nPts Offset: 4294967295\nPacket Offset: 4\nNum Packets: 65535\n"},
         24},
        // Leftover bytes of the section are the header's to skip.
        {"bytes after the last chunk", {0, 0, 0, 9, 9}, 5, true, 0, {}, 3},
        {"section ends inside an entry", {0, 0, 1, 1, 0, 0, 0, 5, 0, 0, 0, 9, 0, 3}, 8, false, 0, {}, 0},
        {"bytes end inside an entry", {0, 0, 1, 1, 0, 0, 0, 5}, 14, false, 0, {}, 0},
        {"missing chunk", {0, 0, 2, 0}, 4, false, 0, {}, 0},
        {"a count larger than the section", {0, 0, 1, 255, 1, 2, 3}, 7, false, 0, {}, 0},
        {"no room for the count", {0, 0}, 2, false, 0, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Buffer buffer(c.bytes.data(), static_cast<int>(c.bytes.size()));
        auto record = IFrameData::create(buffer, c.length);
        ASSERT_EQ(static_cast<bool>(record), c.reads);
        if (!record) continue;
        EXPECT_EQ(record->entryCount, c.entryCount);
        std::vector<std::string> frames;
        for (const auto& frame : record->iFrameIndexObjects) frames.push_back(frame.description());
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(buffer.getIndex(), c.consumed);
    }
}

}  // namespace
