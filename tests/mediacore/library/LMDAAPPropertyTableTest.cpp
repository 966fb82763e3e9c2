#include "mediacore/library/LMDAAPPropertyTable.h"
#include "mediacore/sharing/ShContentBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// An item whose values a test sets.
class ItemDouble : public LMDAAPItemReader {
public:
    std::map<uint32_t, MetadataValue> metadata;
    std::optional<uint64_t> size;
    std::optional<int16_t> volume;
    std::optional<std::pair<uint32_t, uint32_t>> codec;
    std::optional<uint64_t> album, artist;
    std::optional<uint8_t> quality;
    bool chapters = false, videoAttribute = false;
    std::optional<bool> bookmarkable;
    std::optional<uint32_t> kind;
    std::optional<std::vector<uint64_t>> ids;
    std::optional<std::vector<VideoStream>> streams;
    std::optional<std::u16string> longText;
    std::optional<Gapless> gaplessValues;

    std::optional<MetadataValue> metadataValue(uint32_t propertyId) const override {
        auto found = metadata.find(propertyId);
        if (found == metadata.end()) return std::nullopt;
        return found->second;
    }
    std::optional<uint64_t> fileSize() const override { return size; }
    std::optional<int16_t> volumeAdjustment() const override { return volume; }
    std::optional<std::pair<uint32_t, uint32_t>> audioCodec() const override { return codec; }
    std::optional<uint64_t> albumPersistentId() const override { return album; }
    std::optional<uint64_t> artistPersistentId() const override { return artist; }
    std::optional<uint8_t> videoQuality() const override { return quality; }
    bool hasChapterData() const override { return chapters; }
    bool hasVideoAttribute() const override { return videoAttribute; }
    std::optional<bool> isBookmarkable() const override { return bookmarkable; }
    std::optional<uint32_t> mediaKind() const override { return kind; }
    std::optional<std::vector<uint64_t>> storeIds() const override { return ids; }
    std::optional<std::vector<VideoStream>> videoStreams() const override { return streams; }
    std::optional<std::u16string> longDescription() const override { return longText; }
    std::optional<Gapless> gapless() const override { return gaplessValues; }
};

// The elements a buffer holds: tag and value bytes, in order.
std::vector<std::pair<std::string, std::vector<uint8_t>>> elements(ShContentBuffer& buffer) {
    std::vector<uint8_t> bytes(size_t(buffer.length()));
    if (!bytes.empty()) {
        EXPECT_EQ(buffer.copyBytes(bytes.data(), bytes.size()), 0);
    }
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        std::string tag(bytes.begin() + long(at), bytes.begin() + long(at) + 4);
        uint32_t n = uint32_t(bytes[at + 4]) << 24 | uint32_t(bytes[at + 5]) << 16 | uint32_t(bytes[at + 6]) << 8 |
                     bytes[at + 7];
        out.push_back({tag, std::vector<uint8_t>(bytes.begin() + long(at) + 8, bytes.begin() + long(at + 8 + n))});
        at += 8 + n;
    }
    return out;
}

uint64_t number(const std::vector<uint8_t>& bytes) {
    uint64_t value = 0;
    for (uint8_t b : bytes) value = value << 8 | b;
    return value;
}

// Writes the named properties of an item, as an item writer does, and reads the elements back.
std::vector<std::pair<std::string, std::vector<uint8_t>>> write(const ItemDouble& item,
                                                                 std::initializer_list<const char*> names) {
    ShContentBuffer buffer;
    LMDAAPWriteContext context;
    context.reader = &item;
    for (const char* name : names) {
        uint32_t subTable = 0;
        const LMDAAPPropertyRow* row = LMDAAPFindPropertyByName(name, &subTable);
        EXPECT_NE(row, nullptr) << name;
        if (!row || !row->converter) continue;
        uint32_t count = 0;
        const LMDAAPPropertyRow* rows = LMDAAPPropertySubTable(subTable, &count);
        row->converter(rows, uint32_t(row - rows), &context, &buffer);
    }
    return elements(buffer);
}

TEST(LMDAAPPropertyTable, ThreeSubTablesWithUniqueNamesAndBits) {
    const uint32_t expected[] = {63, 46, 12};
    std::set<std::string> names;
    for (uint32_t table = 1; table <= kLMDAAPSubTableCount; ++table) {
        uint32_t count = 0;
        const LMDAAPPropertyRow* rows = LMDAAPPropertySubTable(table, &count);
        EXPECT_EQ(count, expected[table - 1]);
        std::set<uint64_t> bits;
        for (uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(__builtin_popcountll(rows[i].metaBit), 1) << rows[i].name;
            EXPECT_TRUE(bits.insert(rows[i].metaBit).second) << rows[i].name;
            std::string lower = rows[i].name;
            for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_TRUE(names.insert(lower).second) << rows[i].name;
            EXPECT_EQ(rows[i].typeAndFlags & 1u, 1u) << rows[i].name;
        }
    }
    EXPECT_EQ(LMDAAPPropertySubTable(4, nullptr), nullptr);
}

TEST(LMDAAPPropertyTable, NamesAndMetaBitsFindTheirRows) {
    uint32_t subTable = 0;
    const LMDAAPPropertyRow* album = LMDAAPFindPropertyByName("DAAP.SongAlbum", &subTable);
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->dmapCode, LMFourCC("asal"));
    EXPECT_EQ(subTable, 1u);
    EXPECT_EQ(LMDAAPFindPropertyByName("daap.songlongsize", &subTable)->propertyId, 12u);
    EXPECT_EQ(subTable, 2u);
    EXPECT_EQ(LMDAAPFindPropertyByName("dmap.downloadstatus", &subTable)->dmapCode, LMFourCC("mdst"));
    EXPECT_EQ(subTable, 3u);
    EXPECT_EQ(LMDAAPFindPropertyByName("daap.nosuchthing"), nullptr);
    EXPECT_EQ(LMDAAPPropertyIdForMeta(1, 1ull << 22), 7u);  // daap.songyear
    EXPECT_EQ(LMDAAPPropertyIdForMeta(2, 1ull << 6), 165u);
    EXPECT_EQ(LMDAAPPropertyIdForMeta(1, 1ull << 53), 0u);  // no row has that bit
}

TEST(LMDAAPPropertyTable, ConvertersCapSplitAndScaleTheirValues) {
    ItemDouble item;
    item.size = 5ull << 30;
    item.volume = -255;
    item.metadata[11] = {4, 70000};       // track number
    item.metadata[25] = {3, 300};         // user rating
    item.metadata[41] = {5, 5};           // store song id
    item.metadata[42] = {5, 0x100000001};  // store artist id
    item.metadata[43] = {5, 0};           // store playlist id
    auto written = write(item, {"daap.songsize", "daap.songrelativevolume", "daap.songtracknumber",
                                "daap.songuserrating", "com.zelto.lumora.lmrs-songid",
                                "com.zelto.lumora.lmrs-artistid", "com.zelto.lumora.lmrs-playlistid"});
    ASSERT_EQ(written.size(), 6u);
    EXPECT_EQ(written[0].first, "assz");
    EXPECT_EQ(number(written[0].second), 0xFFFFFFFFu);
    EXPECT_EQ(written[1].first, "asrv");
    EXPECT_EQ(int8_t(written[1].second.at(0)), -100);
    EXPECT_EQ(written[2].first, "astn");
    EXPECT_EQ(number(written[2].second), 65535u);
    EXPECT_EQ(written[3].first, "asur");
    EXPECT_EQ(number(written[3].second), 255u);
    EXPECT_EQ(written[4].first, "aeSI");
    EXPECT_EQ(written[4].second.size(), 4u);
    EXPECT_EQ(written[5].first, "aeAI");
    EXPECT_EQ(written[5].second.size(), 8u);
    EXPECT_EQ(number(written[5].second), 0x100000001u);

    item.volume = 127;
    EXPECT_EQ(int8_t(write(item, {"daap.songrelativevolume"}).at(0).second.at(0)), 49);
    // The long size is a stored field: the item writer gives it whole from the track.
    EXPECT_EQ(LMDAAPFindPropertyByName("daap.songlongsize")->converter, nullptr);
}

TEST(LMDAAPPropertyTable, TheCodecPairIsWrittenOncePerItem) {
    ItemDouble item;
    item.codec = {{LMFourCC("mp4a"), 2}};
    auto written = write(item, {"daap.songcodectype", "daap.songcodecsubtype"});
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].first, "ascd");
    EXPECT_EQ(number(written[0].second), LMFourCC("mp4a"));
    EXPECT_EQ(written[1].first, "ascs");
    EXPECT_EQ(number(written[1].second), 2u);
    item.codec = {{1, 0}};
    EXPECT_TRUE(write(item, {"daap.songcodectype"}).empty());
}

TEST(LMDAAPPropertyTable, AnyGaplessRowWritesTheWholeGroupOncePerItem) {
    ItemDouble item;
    item.gaplessValues = LMDAAPItemReader::Gapless{1, 2, 3, 4, 5};
    for (const char* asked : {"com.zelto.lumora.gapless-resy", "com.zelto.lumora.gapless-heur"}) {
        auto written = write(item, {asked, "com.zelto.lumora.gapless-enc-del", "com.zelto.lumora.gapless-dur"});
        ASSERT_EQ(written.size(), 5u) << asked;
        const std::pair<const char*, size_t> expected[] = {{"aeGH", 4}, {"aeGD", 4}, {"aeGU", 8}, {"aeGR", 8}, {"aeGE", 4}};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(written[i].first, expected[i].first) << asked;
            EXPECT_EQ(written[i].second.size(), expected[i].second) << asked;
            EXPECT_EQ(number(written[i].second), i + 1) << asked;
        }
    }
}

// Library dates count from 1904, the wire's from 1970; only the added and played dates move by
// the context's offset, and a release date too small to be one is left out.
TEST(LMDAAPPropertyTable, DatesGoOutAsSecondsSince1970) {
    const uint64_t from1904 = 2082844800;
    struct Case {
        const char* name;
        uint32_t property;
        uint64_t stored;
        std::optional<uint64_t> expected;
    };
    const Case cases[] = {
        {"daap.songdateadded", 16, from1904 + 1000, 1000 + 60},
        {"daap.songdateplayed", 23, from1904 + 5, 5 + 60},
        {"daap.songdatereleased", 34, from1904 + 1000, 1000},
        {"daap.songdatereleased", 34, 100001, uint32_t(int64_t(100001) - int64_t(from1904))},
        {"daap.songdatereleased", 34, 100000, std::nullopt},
        {"daap.songdatepurchased", 32, from1904 + 7, 7 + 60},
        {"daap.songdatepurchased", 32, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        ItemDouble item;
        item.metadata[c.property] = {11, c.stored};
        ShContentBuffer buffer;
        LMDAAPWriteContext context;
        context.reader = &item;
        context.timeOffset = 60;
        uint32_t subTable = 0, count = 0;
        const LMDAAPPropertyRow* row = LMDAAPFindPropertyByName(c.name, &subTable);
        const LMDAAPPropertyRow* rows = LMDAAPPropertySubTable(subTable, &count);
        EXPECT_EQ(row->converter(rows, uint32_t(row - rows), &context, &buffer), 1) << c.name;
        auto written = elements(buffer);
        if (!c.expected) {
            EXPECT_TRUE(written.empty()) << c.name << " " << c.stored;
            continue;
        }
        ASSERT_EQ(written.size(), 1u) << c.name;
        EXPECT_EQ(written[0].second.size(), 4u) << c.name;
        EXPECT_EQ(number(written[0].second), *c.expected) << c.name << " " << c.stored;
    }
}

// The converters of the rows whose value is no stored field: what each writes of an item, and
// what it writes when the item lacks the value.
TEST(LMDAAPPropertyTable, GroupVideoChapterStoreAndBookmarkRowsWriteTheirElements) {
    using Elements = std::vector<std::pair<std::string, std::vector<uint8_t>>>;
    auto bytes = [](std::initializer_list<uint8_t> list) { return std::vector<uint8_t>(list); };
    const std::vector<uint8_t> longZero(8, 0);
    struct Case {
        const char* what;
        std::function<void(ItemDouble&)> set;
        std::initializer_list<const char*> names;
        Elements expected;
    };
    const Case cases[] = {
        {"album and artist ids in eight bytes",
         [](ItemDouble& i) { i.album = 0x0102030405060708; i.artist = 9; },
         {"daap.songalbumid", "daap.songartistid"},
         {{"asai", bytes({1, 2, 3, 4, 5, 6, 7, 8})}, {"asri", bytes({0, 0, 0, 0, 0, 0, 0, 9})}}},
        {"no album or artist record", [](ItemDouble&) {}, {"daap.songalbumid", "daap.songartistid"}, {}},
        {"1080p video", [](ItemDouble& i) { i.quality = 2; }, {"com.zelto.lumora.is-hd-video"}, {{"aeHD", bytes({2})}}},
        {"standard definition", [](ItemDouble& i) { i.quality = 0; }, {"com.zelto.lumora.is-hd-video"},
         {{"aeHD", bytes({0})}}},
        {"no media information", [](ItemDouble&) {}, {"com.zelto.lumora.is-hd-video"}, {}},
        {"chapters: the flag, never the flattened data",
         [](ItemDouble& i) { i.chapters = true; },
         {"com.zelto.lumora.has-chapter-data", "com.zelto.lumora.flat-chapter-data"},
         {{"aeHC", bytes({1})}}},
        {"no chapters", [](ItemDouble&) {},
         {"com.zelto.lumora.has-chapter-data", "com.zelto.lumora.flat-chapter-data"}, {}},
        {"a bookmarkable track keeps position 0",
         [](ItemDouble& i) { i.bookmarkable = true; },
         {"daap.bookmarkable", "daap.songbookmark"},
         {{"asbk", bytes({1})}, {"asbo", bytes({0, 0, 0, 0})}}},
        {"a track without bookmarks", [](ItemDouble& i) { i.bookmarkable = false; },
         {"daap.bookmarkable", "daap.songbookmark"}, {{"asbk", bytes({0})}}},
        {"store ids of an extras movie",
         [](ItemDouble& i) { i.kind = 0x10002; i.ids = std::vector<uint64_t>{7, 0x100000001}; },
         {"com.zelto.lumora.adam-ids-array"},
         {{"aeAD", bytes({'a', 'e', 'A', 'i', 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 7,
                          'a', 'e', 'A', 'i', 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 1})}}},
        {"store ids of a kind that has none to send",
         [](ItemDouble& i) { i.kind = 0x10000; i.ids = std::vector<uint64_t>{7}; },
         {"com.zelto.lumora.adam-ids-array"}, {}},
        {"an empty store-id array", [](ItemDouble& i) { i.kind = 0x10002; i.ids = std::vector<uint64_t>{}; },
         {"com.zelto.lumora.adam-ids-array"}, {}},
        {"the codec of the largest video stream",
         [](ItemDouble& i) {
             i.streams = std::vector<LMDAAPItemReader::VideoStream>{
                 {640, 480, LMFourCC("mp4v")}, {1920, 1080, LMFourCC("avc1")}, {1080, 1920, LMFourCC("hvc1")}};
         },
         {"daap.songprimaryvideocodec"}, {{"asvc", bytes({'a', 'v', 'c', '1'})}}},
        {"streams too large for 32 bits of area",
         [](ItemDouble& i) {
             i.streams = std::vector<LMDAAPItemReader::VideoStream>{
                 {65536, 65536, LMFourCC("big ")}, {65535, 65535, LMFourCC("less")}};
         },
         {"daap.songprimaryvideocodec"}, {{"asvc", bytes({'b', 'i', 'g', ' '})}}},
        {"no video stream", [](ItemDouble& i) { i.streams = std::vector<LMDAAPItemReader::VideoStream>{}; },
         {"daap.songprimaryvideocodec"}, {}},
        {"a long description in UTF-8",
         [](ItemDouble& i) { i.longText = u"Caf\u00e9 \U0001F3AC"; },
         {"daap.songlongcontentdescription"},
         {{"aslc", bytes({'C', 'a', 'f', 0xC3, 0xA9, ' ', 0xF0, 0x9F, 0x8E, 0xAC})}}},
        {"video attribute without a video kind", [](ItemDouble& i) { i.videoAttribute = true; i.kind = 1; },
         {"com.zelto.lumora.has-video"}, {{"aeHV", bytes({1})}}},
        {"neither", [](ItemDouble& i) { i.kind = 1; }, {"com.zelto.lumora.has-video"}, {}},
    };
    for (const Case& c : cases) {
        ItemDouble item;
        c.set(item);
        EXPECT_EQ(write(item, c.names), c.expected) << c.what;
    }
}

TEST(LMDAAPPropertyTable, MissingValuesAreReportedNotWritten) {
    ItemDouble item;
    ShContentBuffer buffer;
    LMDAAPWriteContext context;
    context.reader = &item;
    uint32_t count = 0, subTable = 0;
    const LMDAAPPropertyRow* row = LMDAAPFindPropertyByName("daap.songtracknumber", &subTable);
    const LMDAAPPropertyRow* rows = LMDAAPPropertySubTable(subTable, &count);
    EXPECT_EQ(row->converter(rows, uint32_t(row - rows), &context, &buffer), 0);
    item.metadata[11] = {3, 5};  // a descriptor of the wrong type
    EXPECT_EQ(row->converter(rows, uint32_t(row - rows), &context, &buffer), 0);
    EXPECT_EQ(row->converter(rows, uint32_t(row - rows), nullptr, &buffer), 0);
    // A track without a long description, and chapter data that cannot be had.
    item.chapters = true;
    for (const char* name : {"daap.songlongcontentdescription", "com.zelto.lumora.flat-chapter-data"}) {
        const LMDAAPPropertyRow* other = LMDAAPFindPropertyByName(name, &subTable);
        const LMDAAPPropertyRow* otherRows = LMDAAPPropertySubTable(subTable, &count);
        EXPECT_EQ(other->converter(otherRows, uint32_t(other - otherRows), &context, &buffer), 0) << name;
    }
    EXPECT_EQ(buffer.length(), 0u);
}

}  // namespace
