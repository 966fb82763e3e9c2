/*
 * Feeds PLS and M3U playlist texts to the parsers and compares what reaches a callback with the
 * expected entries and status. The callback, record(), turns each delivery into a line of text in
 * a Delivered and can stop the parse. The fixture creates real files in three folders, beside the
 * playlist, in the media folder and outside both, because whether a path is delivered depends on
 * the file existing and on where it lies. Web addresses need neither files nor a base.
 */
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMMediaInfo.h"
#include "mediacore/library/LMPlaylistFiles.h"
#include "mediacore/runtime/LMFileRef.h"

#include "tests/mediacore/library/LibraryTestSupport.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What a parse delivered: "HTTP url" or "FILE path", with " | title" when a title came along.
struct Delivered {
    std::vector<std::string> entries;
    bool informationGiven = false;  // some delivery carried an information record
    int stopAfter = -1;             // answer -128 once this many were delivered
};

// The parser passes user through untouched, so it must point to a Delivered. The address is taken
// by its length, not up to a terminator.
OSStatus record(LMFourCharCode kind, const LMPlaylistFileEntry* entry, const LMMediaInfoBasic* info, void* user) {
    auto* delivered = static_cast<Delivered*>(user);
    std::string text = kind == kLMPlaylistEntryWeb ? "HTTP " + std::string(entry->url, entry->urlLength)
                                                   : "FILE " + std::string(entry->file.path);
    if (info) {
        delivered->informationGiven = true;
        // The name is read only when bit 0 of maskA is set; an information record without it adds
        // no title.
        if (info->maskA & 0x1) {
            std::u16string title(reinterpret_cast<const char16_t*>(info->name + 1), info->name[0]);
            // Narrows each UTF-16 unit to one char, which is right for ASCII titles only.
            text += " | " + std::string(title.begin(), title.end());
        }
    }
    delivered->entries.push_back(text);
    // Checked after the entry is stored: with stopAfter at 1, one entry is kept and the parse is
    // stopped. A negative value never stops it.
    if (delivered->stopAfter >= 0 && int(delivered->entries.size()) >= delivered->stopAfter) return -128;
    return 0;
}

class PlaylistFilesTest : public mctest::LibraryContextTest {
protected:
    void SetUp() override {
        // Runs first because the media folder is stored in the context further down.
        LibraryContextTest::SetUp();
        lists = root.pathFor("Lists");
        media = root.pathFor("Media");
        outside = root.pathFor("Elsewhere");
        for (const std::string& folder : {lists, media, outside}) fs::create_directories(folder);
        for (const std::string& file : {lists + "/a.mp3", lists + "/song.mp3", lists + "/é.mp3", media + "/m.mp3",
                                        outside + "/x.mp3"})
            std::ofstream(file) << "audio";
        // The link lies beside the playlist but its target does not, so it tests where a path
        // really leads.
        fs::create_symlink(outside + "/x.mp3", lists + "/link.mp3");
        ASSERT_EQ(LMFileRefFromPath(media.c_str(), &context->mediaFolder), 0);
        std::ofstream(lists + "/list.pls") << "";
        // The base is the playlist file itself, not its folder. It is empty because the tests pass
        // the text as a string.
        ASSERT_EQ(LMFileRefFromPath((lists + "/list.pls").c_str(), &base), 0);
    }
    std::string file(const std::string& path) { return "FILE " + path; }

    vtest::TestRoot root;
    std::string lists, media, outside;
    LMFileRef base{};
};

TEST_F(PlaylistFilesTest, PLSEntriesTakeTheTitleAfterTheirFileLine) {
    struct Case {
        const char* text;
        bool withBase;
        std::vector<std::string> entries;
        OSStatus status;
    };
    const std::vector<Case> cases = {
        {"[playlist]\nFile1=http://h/a.mp3\nTitle1=A\nFile2=http://h/b.mp3\nNumberOfEntries=2\n", false,
         {"HTTP http://h/a.mp3 | A", "HTTP http://h/b.mp3"}, 0},
        // Numbers do not pair: the title goes to the entry before it, whatever its number.
        {"File2=http://h/b\r\nTitle7=Seven\r\nFile1=http://h/a", false, {"HTTP http://h/b | Seven", "HTTP http://h/a"}, 0},
        // A title before any "File" line names no entry.
        {"[playlist]\nTitle=Station\nFile1=http://h/a\nFile2=http://h/b\nTitle2=B\n", false,
         {"HTTP http://h/a", "HTTP http://h/b | B"}, 0},
        {"file1=http://h/a\nFILE1=http://h/b\n", false, {}, 0},
        {"File1=\nFile1\nFile=http://h/c\n", false, {"HTTP http://h/c"}, 0},
        {"File1=a.mp3\n", false, {}, -43},
        {"File1=HTTP://h/a.mp3\n", false, {}, -43},
        {"", false, {}, 0},
        // Beside the playlist, in the media folder, not outside them (nor through a link), and the
        // entries after a refused one still come.
        {"File1=a.mp3\nFile2=../Elsewhere/x.mp3\nFile3=link.mp3\nFile4=http://h/z\n", true, {}, 0},
    };
    for (const Case& c : cases) {
        Delivered delivered;
        const OSStatus status = LMPlaylistParsePLS(c.text, c.withBase ? &base : nullptr, record, &delivered);
        // The folders are known only at run time, so the row with a base leaves its entries unused
        // and is compared with a list built here. Another such row would be held to the same list.
        if (c.withBase) {
            EXPECT_EQ(delivered.entries, (std::vector<std::string>{file(lists + "/a.mp3"), "HTTP http://h/z"})) << c.text;
            EXPECT_EQ(status, 0) << c.text;
        } else {
            EXPECT_EQ(delivered.entries, c.entries) << c.text;
            EXPECT_EQ(status, c.status) << c.text;
        }
    }
    Delivered delivered;
    const std::string paths = "File1=" + media + "/m.mp3\nFile2=" + outside + "/x.mp3\nFile3=/etc/passwd\n";
    // Only m.mp3 is delivered. The refusals do not end the parse, and the status is that of the
    // last entry, -43 here; in the table row above a web address came last and gave 0.
    EXPECT_EQ(LMPlaylistParsePLS(paths.c_str(), &base, record, &delivered), -43) << "the last entry's status";
    EXPECT_EQ(delivered.entries, std::vector<std::string>{file(media + "/m.mp3")});
    EXPECT_EQ(LMPlaylistParsePLS(nullptr, nullptr, record, &delivered), -50);
}

TEST_F(PlaylistFilesTest, M3UTitlesOnlyInAnExtendedFileAndOnlyForTheNextPath) {
    struct Case {
        const char* text;
        bool utf8;
        std::vector<std::string> entries;
        OSStatus status;
    };
    const std::string a = file(lists + "/a.mp3"), song = file(lists + "/song.mp3");
    // The first line must be exactly "#EXTM3U": with a trailing space the title is ignored. A
    // title is what follows the first comma, so "Radio, live" keeps its own, and no comma or
    // nothing after it means no title. SONG.MP3 finds song.mp3, and a missing file is passed over
    // with status 0.
    const std::vector<Case> cases = {
        {"#EXTM3U\n#EXTINF:123,My Song\nsong.mp3\na.mp3\n", false, {song + " | My Song", a}, 0},
        {"#EXTM3U \n#EXTINF:123,My Song\nsong.mp3\n", false, {song}, 0},
        {"#EXTM3U\n#EXTINF:123\nsong.mp3\n#EXTINF:5,\nhttp://h/s\n", false, {song, "HTTP http://h/s"}, 0},
        {"#EXTM3U\r\n#EXTINF:-1,Radio, live\r\nhttp://h/live\r\n", false, {"HTTP http://h/live | Radio, live"}, 0},
        {"# a comment\n\nSONG.MP3\n", false, {song}, 0},
        {"é.mp3\n", true, {file(lists + "/é.mp3")}, 0},
        {"nothing.mp3\n", false, {}, 0},
    };
    for (const Case& c : cases) {
        Delivered delivered;
        EXPECT_EQ(LMPlaylistParseM3U(c.text, &base, record, &delivered, c.utf8), c.status) << c.text;
        EXPECT_EQ(delivered.entries, c.entries) << c.text;
    }
    // An entry without a title carries no information at all.
    Delivered plain;
    EXPECT_EQ(LMPlaylistParseM3U("http://h/a\n", nullptr, record, &plain, false), 0);
    EXPECT_FALSE(plain.informationGiven);

    Delivered withoutBase;
    // Without a base both paths fail with -43, unlike a missing file beside a playlist, which
    // gives 0.
    EXPECT_EQ(LMPlaylistParseM3U("HTTP://h/a.mp3\n", nullptr, record, &withoutBase, false), -43);
    EXPECT_EQ(LMPlaylistParseM3U("/etc/passwd\n", nullptr, record, &withoutBase, false), -43);
    EXPECT_TRUE(withoutBase.entries.empty());

    Delivered stopped;
    stopped.stopAfter = 1;
    // The callback's own status comes back unchanged, and the two later addresses are never
    // delivered.
    EXPECT_EQ(LMPlaylistParseM3U("http://h/1\nhttp://h/2\nhttp://h/3\n", nullptr, record, &stopped, false), -128);
    EXPECT_EQ(stopped.entries, std::vector<std::string>{"HTTP http://h/1"});
    Delivered stoppedPLS;
    stoppedPLS.stopAfter = 1;
    EXPECT_EQ(LMPlaylistParsePLS("File1=http://h/1\nFile2=http://h/2\n", nullptr, record, &stoppedPLS), -128);
    EXPECT_EQ(stoppedPLS.entries, std::vector<std::string>{"HTTP http://h/1"});
}

TEST_F(PlaylistFilesTest, AWebAddressKeepsItsFirst512Bytes) {
    const std::string url = "http://h/" + std::string(600, 'a');
    Delivered delivered;
    // The address is 9 + 600 = 609 bytes long; the first 512 are kept, so 503 of the letters
    // remain, and the cut is no error.
    EXPECT_EQ(LMPlaylistResolveEntry(url.data(), int64_t(url.size()), nullptr, nullptr, record, &delivered, false), 0);
    ASSERT_EQ(delivered.entries.size(), 1u);
    EXPECT_EQ(delivered.entries[0], "HTTP " + url.substr(0, 512));
    EXPECT_EQ(LMPlaylistResolveEntry("http", 4, &base, nullptr, record, &delivered, false), 0)
        << "too short for a web address, and no such file";
    EXPECT_EQ(delivered.entries.size(), 1u);
}

}  // namespace
