#include "vaz/vurozu-core/src/MediaControl/AudioData.h"
#include "vaz/vurozu-core/src/MediaControl/Buffer.h"
#include "vaz/vurozu-core/src/MediaControl/ChunkData.h"
#include "vaz/vurozu-core/src/MediaControl/DuzurazTopHeader.h"
#include "vaz/vurozu-core/src/MediaControl/ID3Header.h"
#include "vaz/vurozu-core/src/MediaControl/IFrameIndex.h"
#include "vaz/vurozu-core/src/MediaControl/IndexData.h"
#include "vaz/vurozu-core/src/MediaControl/StreamData.h"
#include "vaz/vurozu-core/src/MediaControl/StreamHeader.h"
#include "vaz/vurozu-core/src/MediaControl/TransportPacket.h"
#include "vaz/vurozu-core/src/MediaControl/VideoData.h"

#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace duzuraz::mediacontrol;

namespace {

using Bytes = std::vector<uint8_t>;

// Big-endian fields appended in order.
struct Writer {
    Bytes bytes;
    Writer& u8(uint64_t v) { return put(v, 1); }
    Writer& u16(uint64_t v) { return put(v, 2); }
    Writer& u32(uint64_t v) { return put(v, 4); }
    Writer& u64(uint64_t v) { return put(v, 8); }
    Writer& text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Writer& raw(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    Writer& put(uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // An entry: type, size, body.
    Writer& entry(int type, int32_t size, const Bytes& body) { return u8(type).u32(static_cast<uint32_t>(size)).raw(body); }
};

Bytes streamDataBody() {
    return Writer()
        .u32(123456789)
        .text("0123456789abcdef")
        .u64(20000000)   // creation: 2000 ms
        .u64(50000000)   // preroll: 5000 ms
        .u64(650000000)  // 65000 ms with the preroll
        .u64(42)
        .u8(3)
        .u64(7)
        .bytes;
}

Bytes videoDataBody(int width) {
    return Writer().u8(1).u16(0x100).u8(2).u16(width).u16(720).u16(1).u16(1).u64(417083).u16(5000).bytes;
}

Bytes audioDataBody() { return Writer().u8(1).u16(0x101).u8(6).u8(2).u32(48000).text("eng").bytes; }

Bytes chunk(uint64_t pts, uint64_t start, uint32_t size, const Bytes& block = {}) {
    return Writer().u8(0).u64(pts).u64(start).u32(size).raw(block).bytes;
}

// Version, the 32-bit field, the count, the entries, the trailer.
Bytes header(int count, const Bytes& entries, int version = 0) {
    return Writer().u8(version).u32(0xCAFE).u16(count).raw(entries).u32(0xFEED).bytes;
}

std::shared_ptr<StreamHeader> read(const Bytes& bytes) {
    Buffer buffer(bytes.data(), static_cast<int>(bytes.size()));
    return StreamHeader::create(buffer);
}

}  // namespace

TEST(StreamHeaderBuffer, ReadsBitsBytesAndStringsWithinItsRange) {
    const Bytes pair = {0x12, 0x34};
    Buffer buffer(pair.data(), 2);
    bool ok = false;
    EXPECT_EQ(buffer.getBits(4, ok), 0x1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(buffer.getByte(ok), 0x12);  // the half-read byte again
    EXPECT_EQ(buffer.getByte(ok), 0x34);
    EXPECT_TRUE(ok);
    EXPECT_EQ(buffer.getByte(ok), 0);
    EXPECT_FALSE(ok);

    const Bytes lone = {0xAB};
    Buffer shortRead(lone.data(), 1);
    EXPECT_EQ(shortRead.getShort(ok), 0xAB00);
    EXPECT_FALSE(ok);
    EXPECT_EQ(shortRead.getIndex(), 1);

    Buffer bits(pair.data(), 2);
    EXPECT_EQ(bits.getBits(33, ok), -1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(bits.getBits(0, ok), 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(bits.getIndex(), 0);
    EXPECT_EQ(bits.getBits(12, ok), 0x123);
    EXPECT_EQ(bits.getBits(8, ok), 0x4);  // four bits were left
    EXPECT_FALSE(ok);

    const Bytes wide = {0x80, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02};
    Buffer longs(wide.data(), 8);
    EXPECT_EQ(longs.getLong(ok), int64_t(0x8000000100000002ull));
    EXPECT_TRUE(ok);
    Buffer cutLong(wide.data(), 6);
    EXPECT_EQ(cutLong.getLong(ok), 0);
    EXPECT_FALSE(ok);

    const Bytes text = {'A', 'B', 0, 'D'};
    Buffer strings(text.data(), 4);
    EXPECT_EQ(strings.getNullTerminatedString(ok), "AB");
    EXPECT_TRUE(ok);
    EXPECT_EQ(strings.getIndex(), 2);
    Buffer noNul(text.data(), 2);
    EXPECT_EQ(noNul.getNullTerminatedString(ok), "");
    EXPECT_FALSE(ok);
    Buffer counted(text.data(), 1, 3);
    EXPECT_EQ(counted.getString(4, ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(counted.getIndex(), 0);
    EXPECT_EQ(counted.getBytes(3, ok), (Bytes{'B', 0, 'D'}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(counted.getUnreadLength(), 0);
}

TEST(StreamHeader, ReadsItsEntries) {
    Bytes entries = Writer()
                        .entry(1, 61, streamDataBody())
                        .entry(100, 22, videoDataBody(1280))
                        .entry(101, 12, audioDataBody())
                        .entry(7, 3, {9, 9, 9})
                        .entry(8, 0, {})
                        .entry(100, 22, videoDataBody(1920))
                        .entry(120, 44, Writer().u8(5).u8(0).raw(chunk(900000000, 0, 1000)).raw(chunk(0, 1000, 2000)).bytes)
                        .entry(104, 17, Writer().u8(1).u16(42).u64(4294967296).u32(4096).u16(0xEEEE).bytes)
                        .bytes;
    std::shared_ptr<StreamHeader> parsed = read(header(8, entries));
    ASSERT_TRUE(parsed);

    std::shared_ptr<const StreamData> stream = parsed->getStreamData();
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->getFileSize(), 123456789);
    EXPECT_EQ(stream->getFileID(), "0123456789abcdef");
    EXPECT_EQ(stream->getCreationTime(), 2000);
    EXPECT_EQ(stream->getPreroll(), 5000);
    EXPECT_EQ(stream->getDuration(), 60000);
    EXPECT_EQ(stream->getWrapInterval(), 42);
    EXPECT_EQ(stream->getAlignmentOffset(), 3);
    EXPECT_EQ(stream->getToolsVersion(), 7);

    // The later video entry replaced the earlier one.
    ASSERT_TRUE(parsed->getVideoData());
    EXPECT_EQ(parsed->getVideoData()->getWidth(), 1920);
    EXPECT_EQ(parsed->getVideoData()->getHeight(), 720);
    EXPECT_EQ(parsed->getVideoData()->getAverageBitRate(), 5000);
    ASSERT_TRUE(parsed->getAudioData());
    EXPECT_EQ(parsed->getAudioData()->getChannelCount(), 2);
    EXPECT_EQ(parsed->getAudioData()->getSampleCount(), 48000);
    EXPECT_EQ(parsed->getAudioData()->getAudioLanguageCode(), "eng");

    ASSERT_TRUE(parsed->getIndexData());
    EXPECT_EQ(parsed->getIndexData()->getFlags(), 5);
    const auto& chunks = parsed->getIndexData()->getChunks();
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0]->getPTS(), 90000);
    EXPECT_EQ(chunks[0]->getPTSInNS(), 900000000);
    EXPECT_EQ(chunks[1]->getStartOffset(), 1000);
    EXPECT_EQ(chunks[1]->getChunkSize(), 2000);
    // The I-frame offset entry's record; the header goes on after the entry's two spare bytes.
    ASSERT_TRUE(parsed->getIFrameIndexOffset());
    EXPECT_EQ(parsed->getIFrameIndexOffset()->pid, 42);
    EXPECT_EQ(parsed->getIFrameIndexOffset()->startOffset, 4294967296u);
    EXPECT_EQ(parsed->getIFrameIndexOffset()->indexSize, 4096u);
    EXPECT_FALSE(parsed->getIFrameData());

    Bytes empty = header(0, {});
    EXPECT_EQ(empty.size(), 11u);
    ASSERT_TRUE(read(empty));
    EXPECT_FALSE(read(empty)->getStreamData());
    empty.pop_back();
    EXPECT_FALSE(read(empty));
}

TEST(StreamHeader, IndexEntriesHoldOnlyWholeChunks) {
    struct Case {
        const char* what;
        int blockSize;
        int32_t size;
        size_t extra;  // bytes after the chunks inside the entry
        size_t chunks;
    };
    const Case cases[] = {
        {"two chunks exactly", 0, 44, 0, 2},
        {"two chunks and a byte", 0, 45, 1, 2},
        {"a chunk and most of another", 0, 43, 20, 1},
        {"no room for a chunk", 0, 2, 0, 0},
        {"blocks of three bytes", 3, 2 + 2 * 24, 0, 2},
    };
    for (const Case& c : cases) {
        Writer body;
        body.u8(0).u8(c.blockSize);
        for (size_t i = 0; i < c.chunks; ++i) body.raw(chunk(i, i * 10, 10, Bytes(c.blockSize, 0xB0)));
        body.raw(Bytes(c.extra, 0xEE));
        ASSERT_EQ(body.bytes.size(), size_t(c.size)) << c.what;
        // An audio entry after the index shows the cursor went on at the index's end.
        Bytes entries = Writer().entry(120, c.size, body.bytes).entry(101, 12, audioDataBody()).bytes;
        std::shared_ptr<StreamHeader> parsed = read(header(2, entries));
        ASSERT_TRUE(parsed) << c.what;
        EXPECT_EQ(parsed->getIndexData()->getChunks().size(), c.chunks) << c.what;
        ASSERT_TRUE(parsed->getAudioData()) << c.what;
        EXPECT_EQ(parsed->getAudioData()->getAudioLanguageCode(), "eng") << c.what;
        if (c.blockSize && c.chunks) {
            EXPECT_EQ(parsed->getIndexData()->getChunks()[1]->getBlock(), Bytes(c.blockSize, 0xB0)) << c.what;
        }
    }
}

TEST(StreamHeader, EntriesThatDoNotFitMakeNoHeader) {
    Bytes cutStreamData = streamDataBody();
    cutStreamData.pop_back();
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"version 1", header(0, {}, 1)},
        {"an entry longer than the header", header(1, Writer().entry(7, 100, Bytes(10)).bytes)},
        {"an index of negative size", header(1, Writer().entry(120, -1, {}).bytes)},
        {"I-frame data of negative size", header(1, Writer().entry(121, -5, {}).bytes)},
        {"a video record longer than its entry", header(1, Writer().entry(100, 10, videoDataBody(640)).bytes)},
        {"more entries than written", header(3, Writer().entry(101, 12, audioDataBody()).bytes)},
        {"an index without its block size", header(1, Writer().entry(120, 1, {0}).bytes)},
        {"stream data cut by its entry", header(1, Writer().entry(1, 60, cutStreamData).bytes)},
        {"an I-frame offset of 14 bytes",
         header(1, Writer().entry(104, 14, Writer().u8(1).u16(42).u64(1).u32(2).bytes).bytes)},
        // The entry's chunk runs past the entry though the header has the bytes.
        {"I-frame data cut by its entry",
         header(2, Writer().entry(121, 8, Writer().u8(0).u16(1).u8(1).u32(5).u32(9).u16(3).bytes).entry(7, 0, {}).bytes)},
    };
    for (const Case& c : cases) EXPECT_FALSE(read(c.bytes)) << c.what;

    // An unknown entry without a size has no body.
    EXPECT_TRUE(read(header(2, Writer().entry(9, -3, {}).entry(7, 0, {}).bytes)));
}

TEST(ID3Header, FindsTheStreamHeaderInAnotherWritersTag) {
    vtest::TestRoot root;
    // A stream header of 969 bytes (an index of 45 chunks padded by a skipped entry): with the
    // owner, its NUL and the two data bytes the frame is 1000 bytes.
    Writer index;
    index.u8(0).u8(0);
    for (int i = 0; i < 40; ++i) index.raw(chunk(uint64_t(i) * 20000000, uint64_t(i) * 4096, 4096));
    Bytes entries = Writer().entry(120, static_cast<int32_t>(index.bytes.size()), index.bytes).bytes;
    size_t padding = 969 - header(1, entries).size() - 5;
    entries = Writer().raw(entries).entry(7, static_cast<int32_t>(padding), Bytes(padding, 0)).bytes;
    const Bytes streamHeader = header(2, entries);
    ASSERT_EQ(streamHeader.size(), 969u);

    auto writeTag = [&](const std::string& owner) {
        const std::string headerPath = root.path() + "/header.bin", tagPath = root.path() + "/tag.id3";
        std::ofstream(headerPath, std::ios::binary).write(reinterpret_cast<const char*>(streamHeader.data()),
                                                          static_cast<std::streamsize>(streamHeader.size()));
        std::string output;
        EXPECT_TRUE(vtest::TestMedia::run("/usr/bin/python3 " VAZ_MEDIA_FIXTURES "/streamheader_tag.py '" + tagPath +
                                              "' '" + headerPath + "' '" + owner + "'",
                                          &output))
            << output;
        std::ifstream in(tagPath, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    };

    Bytes tag = writeTag(ID3Header::kOwner);
    ASSERT_GE(tag.size(), 20u + 1000u);
    EXPECT_EQ(ID3Header::decodeSynchsafe(uint32_t(tag[14]) << 24 | tag[15] << 16 | tag[16] << 8 | tag[17]), 1000u);
    std::shared_ptr<ID3Header> id3 = ID3Header::create(tag);
    ASSERT_TRUE(id3);
    EXPECT_EQ(id3->dataOffset(), 51);
    EXPECT_EQ(id3->headerSize(), 969);

    Buffer buffer(tag.data(), id3->dataOffset(), id3->headerSize());
    std::shared_ptr<StreamHeader> parsed = StreamHeader::create(buffer);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->getIndexData()->getChunks().size(), 40u);
    EXPECT_EQ(parsed->getIndexData()->getChunks()[39]->getPTS(), 39 * 2000);
    EXPECT_EQ(buffer.getUnreadLength(), 0);

    EXPECT_FALSE(ID3Header::create(writeTag("com.duzuraz.hls.streamheadex")));
    // A frame that claims less than its own owner, or more than the tag holds.
    for (uint8_t sizeByte : {uint8_t(30), uint8_t(0x7F)}) {
        Bytes patched = tag;
        patched[14] = patched[15] = 0;
        patched[16] = sizeByte == 30 ? 0 : 0x7F;
        patched[17] = sizeByte;
        EXPECT_FALSE(ID3Header::create(patched)) << int(sizeByte);
    }
    EXPECT_FALSE(ID3Header::create(Bytes(tag.begin(), tag.begin() + 40)));
    EXPECT_EQ(ID3Header::decodeSynchsafe(0x00000201), 257u);
    EXPECT_EQ(ID3Header::decodeSynchsafe(0x7F7F7F7F), 0x0FFFFFFFu);
}

TEST(ID3Header, TransportPacketsAndTheTopHeader) {
    const std::string id = "ABCDEFGHIJKLMNOP";
    struct Case {
        const char* what;
        Bytes packet;
        bool reads;
        int payloadAt;
    };
    const Case cases[] = {
        {"no adaptation field", Writer().u8(0x47).u16(0x4100).u8(0x10).text(id).u8(3).text("xyz").bytes, true, 21},
        {"an empty adaptation field", Writer().u8(0x47).u16(0x4100).u8(0x30).u8(0).text(id).u8(3).text("xyz").bytes,
         true, 22},
        {"an adaptation field of two", Writer().u8(0x47).u16(0x4100).u8(0x30).u8(2).u16(0).text(id).u8(1).bytes, true,
         24},
        {"an adaptation field past the end", Writer().u8(0x47).u16(0x4100).u8(0x30).u8(200).text(id).u8(1).bytes, false,
         0},
        {"no payload length", Writer().u8(0x47).u16(0x4100).u8(0x10).text(id).bytes, false, 0},
    };
    for (const Case& c : cases) {
        std::shared_ptr<TransportPacket> packet = TransportPacket::create(c.packet.data(), static_cast<int>(c.packet.size()));
        ASSERT_EQ(packet != nullptr, c.reads) << c.what;
        if (!packet) continue;
        EXPECT_EQ(std::string(packet->getHeaderObjectID()), id) << c.what;
        EXPECT_EQ(packet->getPayload() - c.packet.data(), c.payloadAt) << c.what;
    }

    const Bytes top = Writer().u16(2).u16(0xE123).u32(0xFFFFFFF0).u8(1).u32(0xDEADBEEF).bytes;
    std::shared_ptr<DuzurazTopHeader> parsed = DuzurazTopHeader::create(top.data(), static_cast<int>(top.size()));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->getVersion(), 2);
    EXPECT_EQ(parsed->getHeaderObjectPID(), 0x0123);
    EXPECT_EQ(parsed->getStartOffset(), -16);
    EXPECT_EQ(parsed->getCrc(), 0xDEADBEEFu);
    EXPECT_FALSE(DuzurazTopHeader::create(top.data(), 12));
}
