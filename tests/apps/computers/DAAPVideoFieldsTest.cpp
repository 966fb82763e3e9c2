// The fields the video lists read, as the box's sharing server writes them (the code and wire
// width of each field come from the media core's own property table), read back through the
// Lanshare DAAP client.
#include "platform/services/KRXLNSDAAPLibraryReader.h"

#include "mediacore/library/LMDAAPPropertyTable.h"
#include "platform/services/KRXDMAPBuffer.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "tests/sharing/RunningBox.h"
#include "tests/support/LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string text(const pf::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string codeText(uint32_t code) {
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// The number of bytes the server writes a field's number in.
int widthOfType(uint32_t type) {
    switch (type) {
    case 1: case 2: return 1;
    case 3: case 4: return 2;
    case 7: case 8: return 8;
    default: return 4;
    }
}

// One field of one item: its name in the server's table, the value on the wire (a number, or a
// string for a text field) and what the library then holds.
struct Field {
    const char* name;
    pf::Value wire;
    const char* property;
    pf::Value expected;
};

std::vector<Field> fields() {
    return {
        {"com.zelto.lumora.series-name", pf::Value("Harbour Lights"), kKRXDataPropertyShowName, pf::Value("Harbour Lights")},
        {"com.zelto.lumora.episode-sort", pf::Value(int64_t(3)), kKRXDataPropertyEpisodeNumber, pf::Value(int64_t(3))},
        {"com.zelto.lumora.season-num", pf::Value(int64_t(2)), kKRXDataPropertySeasonNumber, pf::Value(int64_t(2))},
        {"daap.songdatereleased", pf::Value(int64_t(1600000000)), kKRXDataPropertyDateReleased,
         pf::Value(pf::Date::dateWithTimeIntervalSince1970(1600000000))},
        {"com.zelto.lumora.is-hd-video", pf::Value(int64_t(1)), kKRXDataPropertyIsHD, pf::Value(int64_t(1))},
        {"daap.songhasbeenplayed", pf::Value(int64_t(1)), kKRXDataPropertyHasBeenPlayed, pf::Value(true)},
        {"daap.songuserplaycount", pf::Value(int64_t(4)), kKRXDataPropertyUserPlayCount, pf::Value(int64_t(4))},
        {"daap.songbookmark", pf::Value(int64_t(90500)), kKRXDataPropertyBookmarkTime, pf::Value(90.5)},
        {"daap.songdescription", pf::Value("A heist."), kKRXDataPropertyDescription, pf::Value("A heist.")},
        {"daap.songcontentrating", pf::Value(int64_t(2)), kKRXDataPropertyContentRating, pf::Value(int64_t(2))},
        {"com.zelto.lumora.content-rating", pf::Value("mpaa|PG|200|"), kKRXDataPropertyExtendedContentRating,
         pf::Value("mpaa|PG|200|")},
        {"daap.songtime", pf::Value(int64_t(5400000)), kKRXDataPropertyDuration, pf::Value(5400.0)},
        {"daap.songgenre", pf::Value("Crime"), kKRXDataPropertyGenre, pf::Value("Crime")},
        {"com.zelto.lumora.extended-media-kind", pf::Value(int64_t(0x8002)), kKRXDataPropertyMediaType,
         pf::Value(kKRXDataTypeMovieRental)},
        {"com.zelto.lumora.extended-media-kind", pf::Value(int64_t(0x8040)), kKRXDataPropertyMediaType,
         pf::Value(kKRXDataTypeTVShowRental)},
        {"com.zelto.lumora.extended-media-kind", pf::Value(int64_t(0x400)), kKRXDataPropertyMediaType,
         pf::Value(kKRXDataTypeHomeVideo)},
        {"com.zelto.lumora.mediakind", pf::Value(int64_t(0x40)), kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeTVShow)},
        {"com.zelto.lumora.mediakind", pf::Value(int64_t(0x2)), kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeMovie)},
    };
}

void writeNumber(KRXDMAPBuffer& b, const std::string& code, int64_t value, int width) {
    switch (width) {
    case 1: return b.addInt8DataToAdd(code, int8_t(value));
    case 2: return b.addInt16DataToAdd(code, int16_t(value));
    case 8: return b.addInt64DataToAdd(code, value);
    default: return b.addInt32DataToAdd(code, int32_t(value));
    }
}

std::string reply(const char* code, const std::function<void(KRXDMAPBuffer&)>& fill) {
    auto buffer = pf::make<KRXDMAPBuffer>();
    size_t top = buffer->addHeader(code);
    buffer->addInt32DataToAdd("mstt", 200);
    fill(*buffer);
    EXPECT_TRUE(buffer->updateHeaderAtOffset(top));
    return text(buffer->bufferData());
}

vtest::HTTPReply answered(std::string body) {
    vtest::HTTPReply answer;
    answer.status = 200;
    answer.body = std::move(body);
    return answer;
}

}  // namespace

TEST(DAAPVideoFields, WhatTheBoxsServerWritesOfAVideoReadsBackUnchanged) {
    const std::vector<Field> table = fields();
    std::vector<std::string> asked;
    for (const Field& field : table) {
        const LMDAAPPropertyRow* row = LMDAAPFindPropertyByName(field.name);
        ASSERT_NE(row, nullptr) << field.name;
        ASSERT_NE(row->dmapCode, 0u) << field.name << " is written";
    }
    auto items = [&](KRXDMAPBuffer& b) {
        size_t list = b.addHeader("mlcl");
        for (size_t i = 0; i < table.size(); ++i) {
            const LMDAAPPropertyRow* row = LMDAAPFindPropertyByName(table[i].name);
            const std::string code = codeText(row->dmapCode);
            size_t entry = b.addHeader("mlit");
            b.addInt32DataToAdd("miid", int32_t(100 + i));
            b.addStrDataToAdd("minm", "Item " + std::to_string(i));
            if (table[i].wire.isString()) b.addStrDataToAdd(code, table[i].wire.stringValue());
            else writeNumber(b, code, table[i].wire.intValue(), widthOfType(LMDAAPRowType(*row)));
            EXPECT_TRUE(b.updateHeaderAtOffset(entry));
        }
        EXPECT_TRUE(b.updateHeaderAtOffset(list));
    };
    vtest::LoopbackHTTPServer server([&](const vtest::HTTPRequestRecord& request) {
        const std::string path = request.target.substr(0, request.target.find('?'));
        if (path == "/server-info") return answered(reply("msrv", [](KRXDMAPBuffer&) {}));
        if (path == "/login") return answered(reply("mlog", [](KRXDMAPBuffer& b) { b.addInt32DataToAdd("mlid", 5); }));
        if (path == "/databases")
            return answered(reply("avdb", [](KRXDMAPBuffer& b) {
                size_t list = b.addHeader("mlcl");
                size_t entry = b.addHeader("mlit");
                b.addInt32DataToAdd("miid", 1);
                EXPECT_TRUE(b.updateHeaderAtOffset(entry));
                EXPECT_TRUE(b.updateHeaderAtOffset(list));
            }));
        if (path == "/databases/1/items") return answered(reply("adbs", items));
        if (path == "/databases/1/containers") return answered(reply("aply", [](KRXDMAPBuffer& b) {
                size_t list = b.addHeader("mlcl");
                EXPECT_TRUE(b.updateHeaderAtOffset(list));
            }));
        vtest::HTTPReply missing;
        missing.status = 404;
        return missing;
    });
    auto reader = pf::make<KRXLNSDAAPLibraryReader>("127.0.0.1", uint16_t(server.port()));
    pf::Ref<KRXDataLibrary> library;
    pf::Ref<pf::Error> error;
    std::thread([&] { library = reader->readLibrarySynchronously(&error); }).join();
    ASSERT_TRUE(library) << (error ? error->description() : "");

    const auto contents = library->contents();
    ASSERT_EQ(contents.items.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(std::string(table[i].name) + " " + table[i].wire.description());
        EXPECT_EQ(contents.items[i][table[i].property], table[i].expected);
        EXPECT_NE(std::string(KRXLNSDAAPLibraryReader::kItemMeta).find(table[i].name), std::string::npos) << "asked for";
    }
    // A field the item does not have stays absent rather than zero.
    EXPECT_TRUE(contents.items[0][kKRXDataPropertyEpisodeNumber].isNull());
    EXPECT_TRUE(contents.items[0][kKRXDataPropertyHasBeenPlayed].isNull());
}

namespace {

// What the library the box shares holds of one item, as the video lists read it.
struct Kept {
    const char* property;
    pf::Value value;
};

// Reads the box's share through the Lanshare DAAP client while the main loop answers it.
pf::Ref<KRXDataLibrary> readShare(shtest::RunningBox& box, pf::Ref<pf::Error>* error) {
    auto reader = pf::make<KRXLNSDAAPLibraryReader>("127.0.0.1", box.port);
    pf::Ref<KRXDataLibrary> library;
    std::atomic<bool> done{false};
    std::thread reading([&] {
        library = reader->readLibrarySynchronously(error);
        done = true;
    });
    shtest::RunningBox::pumpUntil([&] { return done.load(); });
    reading.join();
    return library;
}

const pf::Value* itemNamed(const KRXDataLibrary::Contents& contents, const std::string& name) {
    for (const auto& item : contents.items)
        if (item[kKRXDataPropertyName] == pf::Value(name)) return &item;
    return nullptr;
}

}  // namespace

TEST(DAAPVideoFields, WhatTheBoxsSharingServerSendsOfAVideoReadsBackUnchanged) {
    if (!shtest::inFreshProcess()) return;
    shtest::RunningBox box(3);
    ASSERT_NE(box.port, 0);
    const std::vector<Kept> fields = {
        {kKRXDataPropertyShowName, pf::Value("Harbour Lights")},
        {kKRXDataPropertyEpisodeNumber, pf::Value(int64_t(3))},
        {kKRXDataPropertySeasonNumber, pf::Value(int64_t(2))},
        {kKRXDataPropertyDateReleased, pf::Value(pf::Date::dateWithTimeIntervalSince1970(1600000000))},
        {kKRXDataPropertyDateAdded, pf::Value(pf::Date::dateWithTimeIntervalSince1970(1700000000))},
        {kKRXDataPropertyIsHD, pf::Value(true)},
        {kKRXDataPropertyHasBeenPlayed, pf::Value(true)},
        {kKRXDataPropertyUserPlayCount, pf::Value(int64_t(4))},
        {kKRXDataPropertyBookmarkTime, pf::Value(90.5)},
        {kKRXDataPropertyLongDescription, pf::Value("Two keepers, one lamp and a winter of storms.")},
        {kKRXDataPropertyDescription, pf::Value("A winter of storms.")},
        {kKRXDataPropertyRentalStartDate, pf::Value(pf::Date::dateWithTimeIntervalSince1970(1700100000))},
        {kKRXDataPropertyRentalDurationSeconds, pf::Value(int64_t(30 * 86400))},
        {kKRXDataPropertyRentalPlaybackStartDate, pf::Value(pf::Date::dateWithTimeIntervalSince1970(1700200000))},
        {kKRXDataPropertyRentalPlaybackDurationSeconds, pf::Value(int64_t(48 * 3600))},
        {kKRXDataPropertyContentRating, pf::Value(int64_t(2))},
        {kKRXDataPropertyExtendedContentRating, pf::Value("mpaa|PG|200|")},
        {kKRXDataPropertyDuration, pf::Value(2700.0)},
        {kKRXDataPropertyGenre, pf::Value("Drama")},
    };
    pf::Value episode = pf::Value::dictionary(
        {{kKRXDataPropertyName, "Storm Watch"}, {kKRXDataPropertyMediaType, kKRXDataTypeTVShowRental}});
    for (const Kept& field : fields) episode.setObjectForKey(field.value, field.property);
    (void)box.cloud->library()->addItem(std::move(episode));
    // Each kind the lists tell apart, on an item of its own; one whose played state is false.
    struct Kind {
        const char* name;
        pf::Ref<KRXDataType> type;
    };
    const std::vector<Kind> kinds = {{"A Movie", kKRXDataTypeMovie},          {"A Home Video", kKRXDataTypeHomeVideo},
                                     {"A Movie Rental", kKRXDataTypeMovieRental}, {"A TV Episode", kKRXDataTypeTVShow},
                                     {"A Podcast", kKRXDataTypePodcast},      {"A Lesson", kKRXDataTypeLumoraU}};
    for (const Kind& kind : kinds)
        (void)box.cloud->library()->addItem(pf::Value::dictionary({{kKRXDataPropertyName, kind.name},
                                                                   {kKRXDataPropertyMediaType, kind.type},
                                                                   {kKRXDataPropertyHasBeenPlayed, false}}));

    pf::Ref<pf::Error> error;
    auto library = readShare(box, &error);
    ASSERT_TRUE(library) << (error ? error->description() : "");
    const auto contents = library->contents();
    const pf::Value* read = itemNamed(contents, "Storm Watch");
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)[kKRXDataPropertyMediaType], pf::Value(kKRXDataTypeTVShowRental));
    for (const Kept& field : fields) {
        SCOPED_TRACE(field.property);
        EXPECT_EQ((*read)[field.property], field.value);
    }
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const pf::Value* item = itemNamed(contents, kind.name);
        ASSERT_TRUE(item);
        EXPECT_EQ((*item)[kKRXDataPropertyMediaType], pf::Value(kind.type));
        EXPECT_EQ((*item)[kKRXDataPropertyHasBeenPlayed], pf::Value(false));
        // A field the item does not have stays absent rather than zero.
        EXPECT_TRUE((*item)[kKRXDataPropertyEpisodeNumber].isNull());
        EXPECT_TRUE((*item)[kKRXDataPropertyDateReleased].isNull());
    }
    // The fixture's songs stay songs.
    const pf::Value* song = itemNamed(contents, box.fixture.tracks[1].title);
    ASSERT_TRUE(song);
    EXPECT_EQ((*song)[kKRXDataPropertyMediaType], pf::Value(kKRXDataTypeSong));
}
