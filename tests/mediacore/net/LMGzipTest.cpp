/*
 * Tests gzip compression and expansion in memory, from the exact bytes of a small member to
 * damaged input and oversized output. Compressed results are checked by the code's own gunzip, by
 * the gzip tool, and against each other for flat and chunked input. The raw inflate tests work on
 * the bare deflate stream, so they cut the 10-byte header and 8-byte trailer off a member first.
 * Helper functions build the members and the repeatable random input.
 */
#include "mediacore/net/LMGzip.h"

#include "mediacore/runtime/LMChunkBuffer.h"
#include "mediacore/runtime/LMMemory.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

pf::Bytes bytesOf(const std::string& text) { return pf::Bytes(text.begin(), text.end()); }

// Compresses into a buffer of exactly the size bound, as the compressor refuses a smaller one,
// then cuts the buffer to the length really written.
pf::Bytes member(const pf::Bytes& input) {
    pf::Bytes out(LMGzipMaxCompressedSize(uint32_t(input.size())));
    uint32_t length = 0;
    EXPECT_EQ(LMGzipCompressBytes(input.data(), uint32_t(input.size()), out.data(), uint32_t(out.size()), &length), 0);
    out.resize(length);
    return out;
}

pf::Bytes incompressible(size_t size) {
    // The fixed seed yields the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    pf::Bytes bytes(size);
    for (auto& b : bytes) b = uint8_t(random());
    return bytes;
}

}  // namespace

TEST(LMGzip, MemberOfThreeBytesHasFixedHeaderAndTrailerAndGzipReadsIt) {
    pf::Bytes written = member(bytesOf("abc"));
    const uint8_t header[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff};
    // A gzip trailer holds a checksum and then the input length, both low byte first, so the
    // length 3 of "abc" is stored as 03 00 00 00.
    const uint8_t trailer[] = {0xc2, 0x41, 0x24, 0x35, 0x03, 0x00, 0x00, 0x00};
    // Header and trailer take 10 + 8 = 18 bytes, so anything above that is the deflate stream.
    // Checking first keeps both comparisons below inside the buffer.
    ASSERT_GT(written.size(), 18u);
    EXPECT_TRUE(std::equal(header, header + 10, written.begin()));
    EXPECT_TRUE(std::equal(trailer, trailer + 8, written.end() - 8));

    vtest::TestRoot root;
    std::string path = root.path() + "/abc.gz";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // gzip opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(written.data()), written.size());
    FILE* gzip = popen(("gzip -dc " + path).c_str(), "r");
    ASSERT_NE(gzip, nullptr);
    char out[16] = {};
    size_t n = fread(out, 1, sizeof(out), gzip);
    // An exit status of 0 means gzip also accepted the checksum and the length, not just the data.
    EXPECT_EQ(pclose(gzip), 0);
    EXPECT_EQ(std::string(out, n), "abc");
}

TEST(LMGzip, OutputBelowTheBoundAndEmptyInputs) {
    // For both sizes the bound is the input plus 31 bytes. A capacity of 33 for three bytes is
    // therefore one short and is refused.
    EXPECT_EQ(LMGzipMaxCompressedSize(3), 34u);
    EXPECT_EQ(LMGzipMaxCompressedSize(1000), 1031u);
    uint8_t out[64];
    // The value 77 shows whether the length was touched. Empty or null input succeeds without
    // writing it, so a caller cannot rely on the length being set to zero.
    uint32_t length = 77;
    EXPECT_EQ(LMGzipCompressBytes("abc", 3, out, 33, &length), kLMParamErr);
    EXPECT_EQ(LMGzipCompressBytes("abc", 3, nullptr, 34, &length), kLMParamErr);
    EXPECT_EQ(LMGzipCompressBytes("abc", 0, out, 64, &length), 0);
    EXPECT_EQ(LMGzipCompressBytes(nullptr, 3, out, 64, &length), 0);
    EXPECT_EQ(length, 77u);

    LMChunkBuffer empty;
    ASSERT_EQ(LMChunkBufferInit(&empty), 0);
    EXPECT_EQ(LMGzipCompressChunkBuffer(&empty, out, sizeof(out), &length), 0);
    EXPECT_EQ(length, 77u);
    // A null chunk buffer is an error, unlike the null data pointer above, which counts as no
    // input.
    EXPECT_EQ(LMGzipCompressChunkBuffer(nullptr, out, sizeof(out), &length), kLMParamErr);
    LMChunkBufferDispose(&empty);
}

TEST(LMGzip, IncompressibleDataFitsTheBoundAndRoundTrips) {
    // Random bytes do not shrink, so these sizes press on the bound from the side where the output
    // is larger than the input.
    for (size_t size : {size_t(1), size_t(999), size_t(1000), size_t(300000)}) {
        pf::Bytes input = incompressible(size);
        pf::Value gz = LMGzipCompressData(nullptr, pf::Value(input));
        ASSERT_TRUE(gz.isData()) << size;
        EXPECT_LE(gz.dataValue().size(), LMGzipMaxCompressedSize(uint32_t(size)));
        EXPECT_EQ(LMGunzipData(nullptr, gz).dataValue(), input) << size;
    }
}

TEST(LMGzip, ChunkBufferMemberEqualsTheFlatOne) {
    LMChunkBuffer buffer;
    ASSERT_EQ(LMChunkBufferInit(&buffer), 0);
    pf::Bytes all;
    // Appends past the combining block and the first chunks, so several chunks feed deflate.
    for (int i = 0; i < 40; ++i) {
        std::string piece = "line " + std::to_string(i) + std::string(size_t(7000 + i), char('a' + i % 26));
        uint64_t written = 0;
        // The write offset is the number of bytes so far, which makes each write an append. The 40
        // pieces add up to 281050 bytes.
        ASSERT_EQ(LMChunkBufferWrite(&buffer, all.size(), piece.data(), piece.size(), &written), 0);
        all.insert(all.end(), piece.begin(), piece.end());
    }
    pf::Bytes out(LMGzipMaxCompressedSize(uint32_t(all.size())));
    uint32_t length = 0;
    ASSERT_EQ(LMGzipCompressChunkBuffer(&buffer, out.data(), uint32_t(out.size()), &length), 0);
    out.resize(length);
    // Feeding deflate chunk by chunk must give the same bytes as one flat call; a flush between
    // chunks would add to the stream and break this.
    EXPECT_EQ(out, member(all));
    EXPECT_EQ(LMGunzipData(nullptr, pf::Value(out)).dataValue(), all);
    LMChunkBufferDispose(&buffer);
}

TEST(LMGzip, GunzipRefusesDamagedMembers) {
    pf::Bytes good = member(bytesOf("hello, hello, hello"));
    ASSERT_TRUE(LMGunzipData(nullptr, pf::Value(good)).isData());
    // Each case flips one bit at an offset or cuts bytes from the end. Flipping the last byte
    // changes the top of the stored length, turning 19 into 16777235. Dropping 12 bytes removes
    // the trailer and four bytes of the deflate stream.
    struct Case { const char* what; size_t offset; int drop; } cases[] = {
        {"magic", 0, 0}, {"method", 2, 0}, {"crc", good.size() - 8, 0}, {"length", good.size() - 1, 0},
        {"no trailer", 0, 8}, {"no end marker", 0, 12},
    };
    for (const Case& c : cases) {
        pf::Bytes bad = good;
        if (c.drop) bad.resize(bad.size() - size_t(c.drop));
        else bad[c.offset] ^= 0x01;
        EXPECT_TRUE(LMGunzipData(nullptr, pf::Value(bad)).isNull()) << c.what;
    }
    EXPECT_TRUE(LMGunzipData(nullptr, pf::Value()).isNull());
}

TEST(LMGzip, GunzipSkipsOptionalHeaderFields) {
    pf::Bytes plain = member(bytesOf("payload"));
    // The flags announce an extra field, a name, a comment and a header checksum, and the gzip
    // format fixes that order, so the bytes are appended in the same order.
    pf::Bytes withFields = {0x1f, 0x8b, 8, 4 | 8 | 16 | 2, 0, 0, 0, 0, 0, 3};
    // The first two bytes give the length of the extra field, 3, low byte first.
    const uint8_t extra[] = {3, 0, 'x', 'y', 'z'};
    withFields.insert(withFields.end(), extra, extra + 5);
    // The + 1 includes the terminating zero, which is how a reader finds the end of each text.
    for (const char* text : {"name.txt", "a comment"}) withFields.insert(withFields.end(), text, text + strlen(text) + 1);
    withFields.push_back(0xab);
    withFields.push_back(0xcd);
    // Takes over the deflate stream and trailer of the plain member, leaving out its own 10-byte
    // header.
    withFields.insert(withFields.end(), plain.begin() + 10, plain.end());
    EXPECT_EQ(LMGunzipData(nullptr, pf::Value(withFields)).dataValue(), bytesOf("payload"));
    // A name that never ends runs off the data.
    pf::Bytes unterminated = {0x1f, 0x8b, 8, 8, 0, 0, 0, 0, 0, 3, 'n', 'a'};
    EXPECT_TRUE(LMGunzipData(nullptr, pf::Value(unterminated)).isNull());
}

TEST(LMGzip, InflateGrowsPastTheFirstBlockAndStopsAtTheLimit) {
    // 3145745 bytes: 17 more than three full mebibytes, so the output does not end on a round
    // block size.
    pf::Bytes zeros(3 * 1048576 + 17, 0);
    pf::Value gz = LMGzipCompressData(nullptr, pf::Value(zeros));
    ASSERT_TRUE(gz.isData());
    const pf::Bytes& g = gz.dataValue();
    for (int kind : {kLMInflateHeap, kLMInflateLibrary, kLMInflateFoundation}) {
        void* block = nullptr;
        size_t length = 0;
        ASSERT_EQ(LMInflateRaw(g.data() + 10, g.size() - 18, &block, &length, kind), 0);
        EXPECT_EQ(length, zeros.size());
        // The caller owns the block, and the kind decides which allocator made it, so it must be
        // freed by the matching function.
        if (kind == kLMInflateLibrary) LMMemFree(block);
        else free(block);
    }
    void* block = nullptr;
    size_t length = 0;
    EXPECT_EQ(LMInflateRaw(g.data() + 10, g.size() - 18, &block, &length, 3), kLMParamErr);

    // A small bomb: more zeros than any body may inflate to.
    z_stream zs = {};
    // Negative window bits make zlib write a bare deflate stream with no header or trailer, the
    // form LMInflateRaw reads.
    ASSERT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> chunk(1 << 20, 0), out(1 << 20);
    pf::Bytes bomb;
    // Runs 65 times with 1 MiB of zeros, and only the last round finishes the stream.
    for (int i = 0; i <= 64; ++i) {
        zs.next_in = chunk.data();
        zs.avail_in = uInt(chunk.size());
        // A completely filled output buffer may mean deflate has more to give, so the loop goes on
        // until some room is left.
        do {
            zs.next_out = out.data();
            zs.avail_out = uInt(out.size());
            deflate(&zs, i == 64 ? Z_FINISH : Z_NO_FLUSH);
            bomb.insert(bomb.end(), out.data(), out.data() + (out.size() - zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    EXPECT_EQ(LMInflateRaw(bomb.data(), bomb.size(), &block, &length, kLMInflateHeap), kLMMemFullErr);
}
