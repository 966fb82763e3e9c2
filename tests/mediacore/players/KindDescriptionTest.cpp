/*
 * Checks how a track location gets its file type and the text that describes its kind. The
 * extension in a URL gives a four-character type, the plug-ins' tables map type and codec to a
 * class, and the class, the kind of location and the purchase flag select a long and a short text.
 * The first three tests call the lookups directly. The fixture's tests register rows with a fake
 * plug-in first, since the lookup asks those rows for their tables.
 */
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMKindDescription.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/players/LMPlayTypes.h"
#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMString.h"

#include "tests/mediacore/support/ContextFixture.h"
#include "tests/mediacore/support/FakePlayPlugin.h"

#include <gtest/gtest.h>

#include <fstream>

using mctest::FakePlayPlugin;
using mctest::FakePlayRow;

namespace {

// The pointer must be the start of a whole UStr255, because it is turned back into a reference to
// one.
std::string text(const UniChar* ustr) { return LMString(reinterpret_cast<const UStr255&>(*ustr)).getUTF8CString(); }

LMPlaySpec urlSpec(const char* url) {
    LMPlaySpec spec{};
    spec.kind = kLMLocationHTTP;
    // Copies at most one byte less than the field holds. The spec starts out zeroed, so a
    // terminator remains even after a URL that is too long.
    std::strncpy(spec.url, url, sizeof spec.url - 1);
    return spec;
}

TEST(PlayPluginTypes, FileTypesComeFromTheURLOrTheFileExtension) {
    struct Case {
        const char* url;
        LMFourCharCode type;
    };
    // The extension is put in capitals and padded with blanks to four characters, so ".x" gives "X
    // " and "song.mp3?x=1" gives "MP3 " without the query. A URL with no extension gives four
    // blanks, which is not the same as the 0 for a kind without URLs or a null spec.
    for (Case c : {Case{"http://h/a.flac", LMFourCC("FLAC")}, Case{"http://h/a.x", LMFourCC("X   ")},
                   Case{"http://127.0.0.1/song.mp3?x=1", LMFourCC("MP3 ")}, Case{"http://h/Song.m4a", LMFourCC("M4A ")},
                   Case{"http://h/dir/", LMFourCC("    ")}, Case{"", LMFourCC("    ")}}) {
        SCOPED_TRACE(c.url);
        LMPlaySpec spec = urlSpec(c.url);
        EXPECT_EQ(LMPlaySpecGetFileType(kLMLocationHTTP, &spec), c.type);
        EXPECT_EQ(LMPlaySpecGetFileType(kLMLocationSHRD, &spec), c.type);
    }
    LMPlaySpec spec = urlSpec("http://h/a.mp3");
    EXPECT_EQ(LMPlaySpecGetFileType(kLMLocationCD, &spec), 0u);
    EXPECT_EQ(LMPlaySpecGetFileType(kLMLocationHTTP, nullptr), 0u);
}

TEST(PlayPluginTypes, AnEntryOfTheCodecWinsOverOneForAnyCodec) {
    // Codec 0 in an entry stands for any codec, and an entry with type 0 ends the table. The
    // general entry comes first on purpose: codec 5 must still find the second one, while 7 falls
    // back to the first.
    const LMPlayTypeEntry table[] = {{LMFourCC("MP3 "), 0, LMFourCC("MPEG")},
                                     {LMFourCC("MP3 "), 5, LMFourCC("Five")},
                                     {0, 0, 0},
                                     {LMFourCC("AFTR"), 0, 0}};
    EXPECT_EQ(LMFindTypeEntry(table, LMFourCC("MP3 "), 5), &table[1]);
    EXPECT_EQ(LMFindTypeEntry(table, LMFourCC("MP3 "), 7), &table[0]);
    EXPECT_EQ(LMFindTypeEntry(table, LMFourCC("MP3 "), 0), &table[0]);
    // Asking for type 0 gives null and not the closing entry, which has the same type.
    EXPECT_EQ(LMFindTypeEntry(table, 0, 5), nullptr);
    EXPECT_EQ(LMFindTypeEntry(table, LMFourCC("AFTR"), 0), nullptr);  // past the end
    EXPECT_EQ(LMFindTypeEntry(nullptr, LMFourCC("MP3 "), 0), nullptr);
}

TEST(PlayPluginTypes, DescriptionsDependOnTheLocationKindSummary) {
    // Filled with ones beforehand to show that the masks are overwritten and not added to: bit 0
    // is clear in 0x2000006.
    uint32_t masks[2] = {1, 1}, second[2] = {1, 1};
    const uint32_t* ids = LMKindDescriptionDependencies(masks, second);
    EXPECT_EQ(ids[0], 133u);
    // The list of identifiers ends with 0, so 133 is the only one.
    EXPECT_EQ(ids[1], 0u);
    EXPECT_EQ(masks[0], 0x2000006u);
    EXPECT_EQ(masks[1], 0x2000000u);
    EXPECT_EQ(second[0], 0u);
    EXPECT_EQ(second[1], 0u);
}

class KindDescriptionTest : public mctest::ContextFixture {
protected:
    // The context comes first, as both the fake plug-in and the database are made from it.
    void SetUp() override {
        create();
        fake = std::make_unique<FakePlayPlugin>(context);
        ASSERT_EQ(LMDatabaseCreate(context, LMFourCC("lib "), &database), 0);
    }
    void TearDown() override {
        // The fake plug-in stays until the cleanup has run, so a call into its rows during
        // teardown still finds them.
        cleanup();
        fake.reset();
    }
    std::unique_ptr<FakePlayPlugin> fake;
    LMDatabase* database = nullptr;
};

TEST_F(KindDescriptionTest, TypesAreLookedUpInThePluginsThatDeclareThem) {
    // The tables are static because the rows hold pointers to them and not copies.
    static const LMPlayTypeEntry none[] = {{0, 0, 0}};
    static const LMPlayTypeEntry mp3[] = {{LMFourCC("MP3 "), 0, LMFourCC("MPEG")}, {0, 0, 0}};
    static const LMPlayTypeInfo declares{1, {none, mp3}};
    // Row 9 alone declares types. Rows 4 and 18 are there to show that the search passes them by.
    for (int32_t index : {4, 18, 7, 9}) {
        FakePlayRow row{"P" + std::to_string(index), index};
        row.typeInfo = index == 9 ? &declares : nullptr;
        ASSERT_EQ(fake->add(row), 0);
    }
    // Drops the messages caused by adding the rows, so that only those of the search are counted.
    fake->log.clear();
    int32_t index = -1;
    EXPECT_EQ(LMPlayPluginFindTypeEntry(0, 0, &index), nullptr);
    // A search that finds nothing sets the index to 0, replacing the -1 put there before.
    EXPECT_EQ(index, 0);
    std::vector<int32_t> asked;
    for (const auto* m : fake->heard("geil")) asked.push_back(m->index);
    // Rows 7 and 9 were asked, in that order; 4 and 18 were not.
    EXPECT_EQ(asked, (std::vector<int32_t>{7, 9}));

    const LMPlayTypeEntry* entry = LMPlayPluginFindTypeEntry(LMFourCC("MP3 "), 0, &index);
    ASSERT_EQ(entry, &mp3[0]);  // found in the second table
    EXPECT_EQ(index, 9);
    EXPECT_EQ(LMPlayPluginFindTypeEntry(LMFourCC("OGG "), 0, &index), nullptr);
    EXPECT_EQ(index, 0);

    LMPlaySpec spec = urlSpec("http://127.0.0.1/song.mp3?x=1");
    uint32_t typeClass = 0;
    // The whole path in one call: the URL gives "MP3 ", row 9's table turns it into the class
    // "MPEG", and the index names the row that answered.
    EXPECT_EQ(LMTrackLocationGetPlayType(kLMLocationHTTP, &spec, &typeClass, &index), LMFourCC("MP3 "));
    EXPECT_EQ(typeClass, LMFourCC("MPEG"));
    EXPECT_EQ(index, 9);
}

TEST_F(KindDescriptionTest, EachClassKindAndStoreFlagHasItsText) {
    static const LMFourCharCode classes[] = {
        LMFourCC("MPEG"), LMFourCC("M4A "), LMFourCC("M4B "), LMFourCC("M4V "), LMFourCC("MP4 "), LMFourCC("MooV"),
        LMFourCC("3gp "), LMFourCC("3gp2"), LMFourCC("AIFF"), LMFourCC("WAVE"), LMFourCC("Sd2f"), LMFourCC("EPUB"),
        LMFourCC("PDF "), LMFourCC("PLS "), LMFourCC("RMP ")};
    static std::vector<LMPlayTypeEntry> table;
    // The vector is static and keeps its entries if the test is run again in the same process.
    table.clear();
    for (LMFourCharCode c : classes) table.push_back({c, 0, c});  // each class under a type of its name
    table.push_back({0, 0, 0});
    static LMPlayTypeInfo info{};
    // The address of the entries is taken after the last push_back, since a later one could move
    // them.
    info = LMPlayTypeInfo{uint32_t(table.size() - 1), {table.data(), nullptr}};
    FakePlayRow row{"Types", 7};
    row.typeInfo = &info;
    ASSERT_EQ(fake->add(row), 0);

    struct Case {
        LMFourCharCode kind;
        LMFourCharCode type;
        uint16_t codec;
        bool purchased;
        const char* text;
        const char* shortText;
    };
    // For "M4A " the codec decides the wording: 502 reads as AAC and 601 as lossless. A purchase
    // puts "Purchased" in front, and for video it also drops "MPEG-4". HTTP says "stream" in the
    // long text only, while a shared location adds "(shared)" to both. A type in no table leaves
    // the long text empty; the short one is "Unknown" for a file and empty for kLMLocationDWNL.
    const Case cases[] = {
        {kLMLocationFILE, LMFourCC("MPEG"), 0, false, "MPEG audio file", "MPEG audio"},
        {kLMLocationFILE, LMFourCC("M4A "), 502, false, "AAC audio file", "AAC audio"},
        {kLMLocationFILE, LMFourCC("M4A "), 601, false, "Lossless audio file", "Lossless audio"},
        {kLMLocationFILE, LMFourCC("M4A "), 502, true, "Purchased AAC audio file", "Purchased AAC audio"},
        {kLMLocationFILE, LMFourCC("M4B "), 0, false, "Audiobook file", "Audiobook"},
        {kLMLocationFILE, LMFourCC("M4V "), 0, false, "MPEG-4 video file", "MPEG-4 video"},
        {kLMLocationFILE, LMFourCC("MP4 "), 0, false, "MPEG-4 video file", "MPEG-4 video"},
        {kLMLocationFILE, LMFourCC("M4V "), 0, true, "Purchased video file", "Purchased video"},
        {kLMLocationFILE, LMFourCC("MooV"), 0, false, "Movie file", "Movie"},
        {kLMLocationFILE, LMFourCC("3gp "), 0, false, "3GPP video file", "3GPP video"},
        {kLMLocationFILE, LMFourCC("3gp2"), 0, false, "3GPP video file", "3GPP video"},
        {kLMLocationFILE, LMFourCC("AIFF"), 0, false, "AIFF audio file", "AIFF audio"},
        {kLMLocationFILE, LMFourCC("WAVE"), 0, false, "WAV audio file", "WAV audio"},
        {kLMLocationFILE, LMFourCC("Sd2f"), 0, false, "Audio file", "Audio"},
        {kLMLocationFILE, LMFourCC("EPUB"), 0, false, "Book", "Book"},
        {kLMLocationFILE, LMFourCC("PDF "), 0, false, "PDF document", "PDF document"},
        {kLMLocationFILE, LMFourCC("PLS "), 0, false, "Playlist file", "Playlist"},
        {kLMLocationFILE, LMFourCC("RMP "), 0, false, "Playlist file", "Playlist"},
        {kLMLocationHTTP, LMFourCC("MPEG"), 0, false, "MPEG audio stream", "MPEG audio"},
        {kLMLocationSHRD, LMFourCC("M4A "), 502, false, "AAC audio file (shared)", "AAC audio (shared)"},
        {kLMLocationFILE, LMFourCC("ZZZZ"), 0, false, "", "Unknown"},
        {kLMLocationDWNL, LMFourCC("ZZZZ"), 0, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(mctest::fourCC(c.kind) + " " + mctest::fourCC(c.type) + " " + c.text);
        LMTrack* track = LMTrackCreate(database, c.kind, nullptr, nullptr, 0, 0);
        LMTrackLocation* location = track->locations;
        // Set directly, so the text depends on the type and codec of the case and not on a URL.
        location->fileType = c.type;
        // No table entry names codec 1, so the entries for any codec still match.
        location->codecCode = c.codec ? c.codec : 1;
        if (c.purchased) {
            // The store information must exist before its flags can be set. Bit 0x2 is what makes
            // the text say "Purchased".
            ASSERT_TRUE(LMTrackLocationEnsureStoreInfo(location));
            location->storeInfo->flags |= 0x2;
        }
        UStr255 full, brief;
        EXPECT_EQ(LMTrackLocationGetKindDescription(location, full, brief), 0);
        EXPECT_EQ(text(full), c.text);
        EXPECT_EQ(text(brief), c.shortText);
    }
}

TEST_F(KindDescriptionTest, AnUncachedTypeIsFoundFromThePlaySpecAndCached) {
    static const LMPlayTypeEntry mp3[] = {{LMFourCC("MP3 "), 0, LMFourCC("MPEG")}, {0, 0, 0}};
    static const LMPlayTypeInfo declares{1, {mp3, nullptr}};
    FakePlayRow row{"Types", 7};
    row.typeInfo = &declares;
    ASSERT_EQ(fake->add(row), 0);
    LMTrack* track = LMTrackCreate(database, kLMLocationHTTP, nullptr, nullptr, 0, 0);
    LMTrackLocation* location = track->locations;
    // Only the URL is given here, and the file type is left for the description call to work out.
    ASSERT_EQ(LMTrackLocationSetLocationString(location, "http://127.0.0.1/song.mp3?x=1"), 0);
    location->codecCode = 1;
    UStr255 full;
    // The short text is optional, and null leaves it out.
    EXPECT_EQ(LMTrackLocationGetKindDescription(location, full, nullptr), 0);
    EXPECT_EQ(text(full), "MPEG audio stream");
    // The type found through the URL is written back to the location, where a later call can read
    // it.
    EXPECT_EQ(location->fileType, LMFourCC("MP3 "));
    // The track's description is the location's.
    LMTrackSetDescriptionFromLocation(track, 0);
    EXPECT_NE(track->description, 0u);
}

}  // namespace
