#include "vaz/vurozu-core/src/MediaControl/MP4Atom.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Parser.h"

#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace duzuraz::mediacontrol;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

uint32_t bigEndian32(const Bytes& bytes, size_t at) { return ReadUnalignedInt32_ntoh(bytes.data() + at); }

void put32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A box with its true size, or the size given.
Bytes box(uint32_t type, const Bytes& body, int64_t size = -1) {
    Bytes out;
    put32(out, size >= 0 ? static_cast<uint32_t>(size) : static_cast<uint32_t>(8 + body.size()));
    put32(out, type);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr uint32_t kFtyp = 0x66747970;
constexpr uint32_t kFree = 0x66726565;

// Where each top-level box of a file starts, by type (the last one of a type wins).
struct TopLevel {
    std::vector<std::pair<uint32_t, uint64_t>> boxes;
    uint64_t first(uint32_t type) const {
        for (const auto& [t, offset] : boxes)
            if (t == type) return offset;
        return ~uint64_t(0);
    }
    uint64_t last(uint32_t type) const {
        uint64_t found = ~uint64_t(0);
        for (const auto& [t, offset] : boxes)
            if (t == type) found = offset;
        return found;
    }
};

TopLevel walk(const Bytes& file) {
    TopLevel top;
    for (size_t at = 0; at + 8 <= file.size() && bigEndian32(file, at) >= 8; at += bigEndian32(file, at))
        top.boxes.push_back({bigEndian32(file, at + 4), at});
    return top;
}

// A source that hands out a few bytes per read, as a socket might.
class TrickleStream final : public MP4Feed::Stream {
public:
    explicit TrickleStream(const Bytes& bytes) : bytes_(bytes) {}
    int64_t read(uint8_t* destination, size_t count) override {
        size_t n = std::min({count, size_t(7), bytes_.size() - at_});
        std::memcpy(destination, bytes_.data() + at_, n);
        at_ += n;
        return static_cast<int64_t>(n);
    }

private:
    const Bytes& bytes_;
    size_t at_ = 0;
};

// The ffmpeg file (moov, a global sidx, then the fragments) and the synthetic headers, made once.
class MP4ParserTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new vtest::TestRoot;
        path_ = root_->path() + "/fragmented.mp4";
        std::string output;
        ok_ = vtest::TestMedia::run("ffmpeg -y -loglevel error -f lavfi -i testsrc=duration=6:size=320x240:rate=25 "
                                    "-c:v mpeg4 -g 25 -movflags +frag_keyframe+empty_moov+global_sidx+skip_trailer "
                                    "-f mp4 '" + path_ + "'",
                                    &output);
        if (ok_) ok_ = vtest::TestMedia::run("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path_ + "'",
                                             &output);
        duration_ = ok_ ? std::stod(output) : 0;
        failure_ = output;
        file_ = readFile(path_);
    }
    static void TearDownTestSuite() {
        delete root_;
        root_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(ok_ && !file_.empty()) << failure_; }

    static Bytes synthetic(const std::string& arguments) {
        std::string out = root_->path() + "/synthetic.mp4";
        std::string output;
        EXPECT_TRUE(vtest::TestMedia::run("/usr/bin/python3 " VAZ_MEDIA_FIXTURES "/fragmented_header.py '" + out + "' " +
                                              arguments,
                                          &output))
            << output;
        return readFile(out);
    }

    static int parse(MP4Parser& parser, const Bytes& bytes) {
        parser.Init(MP4FeedType_memory, bytes.data(), bytes.size());
        return parser.Parse();
    }

    static inline vtest::TestRoot* root_ = nullptr;
    static inline std::string path_;
    static inline Bytes file_;
    static inline bool ok_ = false;
    static inline double duration_ = 0;
    static inline std::string failure_;
};

}  // namespace

TEST_F(MP4ParserTest, FindsMoovAndTheSegmentIndexOfAnFfmpegFile) {
    const TopLevel top = walk(file_);
    const uint64_t moov = top.first(kMP4BoxMoov);
    const uint64_t firstMoof = top.first(kMP4BoxMoof);
    ASSERT_LT(moov, file_.size());
    ASSERT_LT(firstMoof, file_.size());

    MP4Parser parser(kMP4BoxSidx);
    ASSERT_EQ(parse(parser, file_), 1);
    const MP4Info& info = parser.getInfo();
    EXPECT_FALSE(info.wantSsix);
    EXPECT_EQ(info.moovOffset, moov);
    EXPECT_EQ(info.moovSize, bigEndian32(file_, moov));
    EXPECT_EQ(info.sidxOffset, top.first(kMP4BoxSidx));
    EXPECT_EQ(info.sidxSize, bigEndian32(file_, info.sidxOffset));
    // It stops at the end of the sidx, before any fragment.
    EXPECT_EQ(info.bytesConsumed, info.sidxOffset + info.sidxSize);
    EXPECT_EQ(info.moofOffset, 0u);
    EXPECT_EQ(info.sidxOffset + info.sidxSize + info.firstOffset, firstMoof);

    ASSERT_FALSE(info._sidx_index_table.empty());
    uint64_t referenced = 0, duration = 0, longest = 0;
    for (const SidxIndexTableEntry_tag& entry : info._sidx_index_table) {
        EXPECT_EQ(entry.referenceType, 0u);
        EXPECT_EQ(entry.startsWithSap, 1u);
        referenced += entry.referencedSize;
        duration += entry.subsegmentDuration;
        longest = std::max<uint64_t>(longest, entry.subsegmentDuration);
    }
    EXPECT_EQ(referenced, file_.size() - firstMoof);
    ASSERT_GT(info.timeScale, 0u);
    EXPECT_NEAR(double(duration) / info.timeScale, duration_, double(longest) / info.timeScale);
}

TEST_F(MP4ParserTest, FileAndStreamFeedsReadWhatMemoryReads) {
    MP4Parser fromMemory(kMP4BoxSidx);
    ASSERT_EQ(parse(fromMemory, file_), 1);

    MP4Parser fromFile(kMP4BoxSidx);
    fromFile.Init(MP4FeedType_file, path_.c_str(), 0);
    ASSERT_EQ(fromFile.Parse(), 1);

    TrickleStream trickle(file_);
    MP4Parser fromStream(kMP4BoxSidx);
    fromStream.Init(MP4FeedType_stream, &trickle, 0);
    ASSERT_EQ(fromStream.Parse(), 1);

    for (MP4Parser* other : {&fromFile, &fromStream}) {
        const MP4Info& a = fromMemory.getInfo();
        const MP4Info& b = other->getInfo();
        EXPECT_EQ(a.bytesConsumed, b.bytesConsumed);
        EXPECT_EQ(a.moovOffset, b.moovOffset);
        EXPECT_EQ(a.sidxOffset, b.sidxOffset);
        EXPECT_EQ(a.firstOffset, b.firstOffset);
        EXPECT_EQ(a._sidx_index_table.size(), b._sidx_index_table.size());
    }

    MP4Parser missing(kMP4BoxSidx);
    const std::string none = root_->path() + "/none.mp4";
    missing.Init(MP4FeedType_file, none.c_str(), 0);
    EXPECT_EQ(missing.Parse(), 0);
    MP4Parser unknownFeed(kMP4BoxSidx);
    unknownFeed.Init(4, file_.data(), file_.size());
    EXPECT_EQ(unknownFeed.Parse(), 0);
}

TEST_F(MP4ParserTest, FragmentsAheadOfTheStopBoxAreSkippedWhole) {
    // No ssix in the file: the parse walks every box to the end, noting the last moof.
    MP4Parser parser(kMP4BoxSsix);
    ASSERT_EQ(parse(parser, file_), 1);
    EXPECT_TRUE(parser.getInfo().wantSsix);
    EXPECT_EQ(parser.getInfo().moofOffset, walk(file_).last(kMP4BoxMoof));
    EXPECT_EQ(parser.getInfo().bytesConsumed, file_.size());

    // A header cut inside a fragment fails instead of waiting for the rest.
    Bytes cut(file_.begin(), file_.begin() + static_cast<long>(walk(file_).first(kMP4BoxMdat) + 100));
    MP4Parser truncated(kMP4BoxSsix);
    EXPECT_EQ(parse(truncated, cut), 0);
}

TEST_F(MP4ParserTest, AVersionOneIndexAndItsSubsegmentRanges) {
    const Bytes header = synthetic("--version 1 --first-offset 4294967312 --earliest 8589934592 "
                                   "--references 1000:90000,2000:45000,3000:45000 --ranges 3,1");
    ASSERT_FALSE(header.empty());
    MP4Parser parser(kMP4BoxSsix);
    ASSERT_EQ(parse(parser, header), 1);
    const MP4Info& info = parser.getInfo();
    EXPECT_EQ(info.firstOffset, 4294967312u);
    EXPECT_EQ(info.timeScale, 90000u);
    ASSERT_EQ(info._sidx_index_table.size(), 3u);
    EXPECT_EQ(info._sidx_index_table[1].referencedSize, 2000u);
    EXPECT_EQ(info._sidx_index_table[1].subsegmentDuration, 45000u);
    EXPECT_EQ(info._sidx_index_table[1].sapType, 1u);
    ASSERT_EQ(info._ssix_index_table.size(), 2u);
    // Three ranges keep the first two sizes (their level bytes dropped); one leaves the second 0.
    EXPECT_EQ(info._ssix_index_table[0].firstRangeSize, 100u);
    EXPECT_EQ(info._ssix_index_table[0].secondRangeSize, 200u);
    EXPECT_EQ(info._ssix_index_table[1].firstRangeSize, 100u);
    EXPECT_EQ(info._ssix_index_table[1].secondRangeSize, 0u);
    // Stopped at the end of the ssix: the moof after it is not reached.
    EXPECT_EQ(info.moofOffset, 0u);

    const Bytes old = synthetic("--version 0 --first-offset 77 --references 5:1");
    MP4Parser versionZero(kMP4BoxSidx);
    ASSERT_EQ(parse(versionZero, old), 1);
    EXPECT_EQ(versionZero.getInfo().firstOffset, 77u);
    EXPECT_EQ(versionZero.getInfo()._sidx_index_table.size(), 1u);
}

TEST_F(MP4ParserTest, ScanForBoxTellsWhetherTheHeaderIsComplete) {
    const uint64_t sidx = walk(file_).first(kMP4BoxSidx);
    const uint64_t sidxEnd = sidx + bigEndian32(file_, sidx);
    EXPECT_EQ(MP4Parser::scanForBox(file_.data(), sidxEnd - 1, kMP4BoxSidx), -1);
    EXPECT_EQ(MP4Parser::scanForBox(file_.data(), sidxEnd, kMP4BoxSidx), 0);
    EXPECT_EQ(MP4Parser::scanForBox(file_.data(), file_.size(), kMP4BoxSsix), 1);
    EXPECT_EQ(MP4Parser::scanForBox(file_.data(), sidx + 4, kMP4BoxSidx), -1);

    const Bytes mdatFirst = box(kFtyp, Bytes(8)) + box(kMP4BoxMdat, Bytes(4));
    EXPECT_EQ(MP4Parser::scanForBox(mdatFirst.data(), mdatFirst.size(), kMP4BoxSsix), 1);
    for (int64_t size : {0, 1, 7}) {
        const Bytes bad = box(kFtyp, Bytes(8), size) + box(kMP4BoxSidx, Bytes(24));
        EXPECT_EQ(MP4Parser::scanForBox(bad.data(), bad.size(), kMP4BoxSidx), -1) << size;
    }
}

TEST_F(MP4ParserTest, BoxSizesThatDoNotAddUpFailTheParse) {
    const Bytes child = box(kFree, Bytes(16));
    struct Case {
        const char* what;
        Bytes header;
        int result;
    };
    Bytes sidxBody;
    put32(sidxBody, 0);           // version 0, flags
    put32(sidxBody, 1);           // reference id
    put32(sidxBody, 1000);        // time scale
    put32(sidxBody, 0);           // earliest presentation time
    put32(sidxBody, 0);           // first offset
    put32(sidxBody, 0x00000005);  // reserved, 5 references but room for none
    Bytes ssixBody;
    put32(ssixBody, 0);
    put32(ssixBody, 1);           // one sub-segment
    put32(ssixBody, 1000);        // claiming 1000 ranges
    const Case cases[] = {
        {"a well-formed moov", box(kMP4BoxMoov, child), 1},
        {"a child larger than its parent", box(kMP4BoxMoov, box(kFree, Bytes(16), 40)), 0},
        {"a box of size 0", box(kFree, Bytes(16), 0) + box(kMP4BoxSidx, sidxBody), 0},
        {"a box of size 7", box(kFree, Bytes(16), 7), 0},
        {"a 64-bit size", box(kFree, Bytes(16), 1), 0},
        {"a body longer than declared", box(kMP4BoxMoov, child, 20), 0},
        {"a child of size 0", box(kMP4BoxMoov, box(kFree, Bytes(8), 0)), 0},
        {"more references than the sidx holds", box(kMP4BoxSidx, sidxBody), 0},
        {"more ranges than the ssix holds", box(kMP4BoxSsix, ssixBody), 0},
        {"a box reaching past the data", box(kFree, Bytes(16), 4000), 0},
    };
    for (const Case& c : cases) {
        MP4Parser parser(kMP4BoxSsix);
        EXPECT_EQ(parse(parser, c.header), c.result) << c.what;
    }
}
