/*
 * Checks how media files are named, moved and placed in folders according to their track's texts,
 * and how a file is classified by type and extension. Most tests work on real files below a test
 * root: they attach a file to a track, make one call, then look at both the disk and the path that
 * comes back. Organizing combines naming, folder choice and moving, so its tests also watch the
 * state bits it keeps in the location's flags.
 */
#include "mediacore/library/LMAlbum.h"
#include "mediacore/library/LMLibraryFolders.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMPreferences.h"

#include "tests/mediacore/library/LibraryTestSupport.h"
#include "tests/mediacore/support/UStr.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using mctest::UStr;
namespace fs = std::filesystem;

namespace {

// Index into the user's preference block; a non-zero byte there puts track numbers into file
// names.
constexpr size_t kTrackNumbersPreference = 84;

// Creates missing parent folders and replaces older content. The stream is a temporary, so the
// file is closed and complete when the statement ends.
void writeFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << content;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Uses EXPECT because ASSERT needs a function returning void; after a failure the caller still
// gets a ref, so the path is part of the message.
LMFileRef refFor(const std::string& path) {
    LMFileRef ref{};
    EXPECT_EQ(LMFileRefFromPath(path.c_str(), &ref), 0) << path;
    return ref;
}

class LibraryFilesTest : public mctest::LibraryDatabaseTest {
protected:
    // The folder exists before its ref is taken, and the context gets that ref as the media
    // folder, the boundary the later tests measure against. Numbers in file names are switched on
    // here; a test that wants them off sets the byte itself.
    void SetUp() override {
        LibraryDatabaseTest::SetUp();
        media = root.pathFor("Media");
        fs::create_directories(media);
        context->mediaFolder = refFor(media);
        LMPrefBlockSet8(context->userPreferences, kTrackNumbersPreference, 1);
    }
    // A track of the library with one 'FILE' location at `path` (made with some content).
    LMTrack* trackWithFile(const std::string& path, const char16_t* name, const char16_t* artist,
                           const char16_t* album, uint16_t trackNumber) {
        writeFile(path, "audio of " + path);
        LMTrack* track = LMTrackCreate(database, LMFourCC("FILE"), nullptr, nullptr, 0, 0);
        EXPECT_NE(track, nullptr);
        EXPECT_EQ(LMTrackSetText(track, LMTrackText::name, UStr(name)), 0);
        EXPECT_EQ(LMTrackSetText(track, LMTrackText::artist, UStr(artist)), 0);
        EXPECT_EQ(LMTrackSetText(track, LMTrackText::albumName, UStr(album)), 0);
        track->trackNumber = trackNumber;
        LMTrackLocation* location = track->locations;
        location->state = 1;
        location->fileType = LMFourCC("MP3 ");
        location->payload.file.file = refFor(path);
        return track;
    }
    // Bits 8 and 9 of the flags hold the organize state, 0 to 3: flags of 0x300 give 3.
    static uint32_t organizeState(const LMTrackLocation* location) { return (location->flags >> 8) & 3; }

    vtest::TestRoot root;
    std::string media;
};

TEST_F(LibraryFilesTest, FileNamesCarryNumbersQualityAndVersion) {
    struct Case {
        bool numbers;
        uint32_t disc, discCount, track, quality;
        const char* version;
        const char16_t* expected;
    };
    // The disc prefix needs a disc number, a track number and a disc count other than 1. Disc 2 of
    // 2 with track 3 gives "2-03", disc 1 of 1 only "03". A track number of 0 drops the whole
    // prefix, disc included, and so does switching the preference off, while the quality and
    // version suffixes depend on neither. An empty version adds nothing, just like null.
    const Case cases[] = {
        {true, 2, 2, 3, 1, "1.2", u"2-03 Song (HD) (v1.2)"},
        {true, 1, 1, 3, 1, "1.2", u"03 Song (HD) (v1.2)"},
        {true, 0, 0, 3, 2, "", u"03 Song (1080p HD)"},
        {true, 2, 0, 12, 0, nullptr, u"2-12 Song"},  // an unknown disc count is not "one disc"
        {true, 2, 2, 0, 0, nullptr, u"Song"},
        {false, 2, 2, 3, 1, "1.2", u"Song (HD) (v1.2)"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        LMPrefBlockSet8(context->userPreferences, kTrackNumbersPreference, c.numbers);
        UStr name;
        ASSERT_EQ(LMLibraryMakeFileName(context, UStr(u"Song"), c.disc, c.discCount, c.track, c.quality, c.version, name),
                  0);
        EXPECT_EQ(name.text(), c.expected);
    }
    UStr cleared(u"old");
    EXPECT_EQ(LMLibraryMakeFileName(context, nullptr, 0, 0, 1, 0, nullptr, cleared), kLMParamErr);
    // The output is emptied on failure too, so a caller can't go on with the old name.
    EXPECT_EQ(cleared.units[0], 0);
    EXPECT_EQ(LMLibraryMakeFileName(nullptr, UStr(u"Song"), 0, 0, 1, 0, nullptr, cleared), kLMParamErr);
}

TEST_F(LibraryFilesTest, SubfoldersTakeTheWantedSpellingAndMustBeFolders) {
    fs::create_directories(media + "/the band/inside");
    LMFileRef folder{};
    // Only the case differs, so the existing folder is renamed and what is inside it comes along.
    // The checks tell both spellings apart, which needs a case-sensitive file system.
    ASSERT_EQ(LMLibraryMakeSubfolder(&context->mediaFolder, UStr(u"The Band"), 0, false, &folder), 0);
    EXPECT_EQ(std::string(folder.path), media + "/The Band");
    EXPECT_TRUE(fs::exists(media + "/The Band/inside"));
    EXPECT_FALSE(fs::exists(media + "/the band"));

    fs::create_directories(media + "/dup");
    fs::create_directories(media + "/Dup");
    // If both spellings exist, the exact one is taken and the other is left as it is; renaming
    // would collide.
    ASSERT_EQ(LMLibraryMakeSubfolder(&context->mediaFolder, UStr(u"Dup"), 0, false, &folder), 0);
    EXPECT_EQ(std::string(folder.path), media + "/Dup");
    EXPECT_TRUE(fs::is_directory(media + "/dup"));

    writeFile(media + "/Plain", "not a folder");
    EXPECT_EQ(LMLibraryMakeSubfolder(&context->mediaFolder, UStr(u"Plain"), 0, false, &folder), kLMDirNotFoundErr);
    EXPECT_EQ(readFile(media + "/Plain"), "not a folder");
}

TEST_F(LibraryFilesTest, MovingEmptiesOldFoldersUpToTheMediaFolderOnly) {
    const std::string source = media + "/Old Artist/Old Album/track.mp3";
    writeFile(source, "music");
    writeFile(root.pathFor("Outside/Lone/other.mp3"), "elsewhere");
    fs::create_directories(media + "/New/Album");
    LMFileRef moved{};
    const LMFileRef target = refFor(media + "/New/Album");
    EXPECT_EQ(LMLibraryMoveFile(database, nullptr, nullptr, &target, nullptr, nullptr, &moved), kLMParamErr);
    const LMFileRef file = refFor(source);
    // The name comes without an extension and none is given, so the source's ".mp3" is kept. Old
    // Album becomes empty and goes, then Old Artist; the climb ends at the media folder.
    ASSERT_EQ(LMLibraryMoveFile(database, nullptr, &file, &target, UStr(u"01 Song"), nullptr, &moved), 0);
    EXPECT_EQ(std::string(moved.path), media + "/New/Album/01 Song.mp3");
    EXPECT_EQ(readFile(moved.path), "music");
    EXPECT_FALSE(fs::exists(media + "/Old Artist"));
    EXPECT_TRUE(fs::is_directory(media));

    // A file from outside the media folder moves in, and its own folders stay.
    const LMFileRef outside = refFor(root.pathFor("Outside/Lone/other.mp3"));
    ASSERT_EQ(LMLibraryMoveFile(database, nullptr, &outside, &target, UStr(u"02 Other"), UStr(u"m4a"), &moved), 0);
    EXPECT_EQ(std::string(moved.path), media + "/New/Album/02 Other.m4a");
    EXPECT_TRUE(fs::is_directory(root.pathFor("Outside/Lone")));

    // A name with path characters stays a name inside the target folder.
    writeFile(media + "/loose.mp3", "loose");
    const LMFileRef loose = refFor(media + "/loose.mp3");
    ASSERT_EQ(LMLibraryMoveFile(database, nullptr, &loose, &target, UStr(u"../../escape"), nullptr, &moved), 0);
    // The slashes and dots mustn't be read as steps up: the parent of the result has to be the
    // target folder itself.
    EXPECT_EQ(fs::path(moved.path).parent_path().string(), media + "/New/Album");
    EXPECT_FALSE(fs::exists(root.pathFor("escape.mp3")));

    // An item of the new name is never replaced.
    writeFile(media + "/again.mp3", "second");
    const LMFileRef again = refFor(media + "/again.mp3");
    EXPECT_EQ(LMLibraryMoveFile(database, nullptr, &again, &target, UStr(u"01 Song"), nullptr, &moved),
              kLMDuplicateErr);
    EXPECT_EQ(readFile(media + "/New/Album/01 Song.mp3"), "music");
    EXPECT_EQ(readFile(media + "/again.mp3"), "second");
}

TEST_F(LibraryFilesTest, OrganizingMovesTheFileUnderItsMetadata) {
    LMTrack* track = trackWithFile(media + "/Incoming/raw.mp3", u"Song", u"Band", u"Record", 3);
    LMTrackLocation* location = track->locations;
    // The fifth argument forces the move, whatever the organize-on-change setting is. The folder
    // comes from artist and album, the name from track number 3 and the title, and the location's
    // path is updated to match the disk.
    ASSERT_EQ(LMTrackLocationOrganizeFile(location, 0, 0, nullptr, true, 0), 0);
    EXPECT_EQ(std::string(location->payload.file.file.path), media + "/Band/Record/03 Song.mp3");
    EXPECT_TRUE(fs::exists(media + "/Band/Record/03 Song.mp3"));
    EXPECT_FALSE(fs::exists(media + "/Incoming"));
    EXPECT_EQ(handler.count("tdfl"), 1);
    EXPECT_EQ(handler.count("tdul"), 1);
    EXPECT_EQ(organizeState(location), 0u);

    // Texts that look like paths name folders and files inside the media folder.
    LMTrack* hostile = trackWithFile(media + "/x.mp3", u"../../../escape", u"..", u"../..", 0);
    // An artist of ".." and an album of "../.." would climb out if used as they are, so the check
    // compares the resulting ref with the media folder instead of expecting certain names.
    ASSERT_EQ(LMTrackLocationOrganizeFile(hostile->locations, 0, 0, nullptr, true, 0), 0);
    LMFileRef mediaRef = refFor(media);
    EXPECT_TRUE(LMFileRefIsAncestorOf(&mediaRef, &hostile->locations->payload.file.file));
    EXPECT_TRUE(fs::exists(hostile->locations->payload.file.file.path));
}

TEST_F(LibraryFilesTest, TrackFoldersFollowAlbumArtistSortNamesAndCompilations) {
    LMTrack* track = trackWithFile(media + "/a.mp3", u"Song", u"Artist", u"Record", 1);
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::albumArtist, UStr(u"Album Artist")), 0);
    ASSERT_EQ(LMTrackSetSortText(track, LMTrackSortSlot::albumArtist, UStr(u"Sorted Artist")), 0);
    ASSERT_EQ(LMTrackSetSortText(track, LMTrackSortSlot::album, UStr(u"Sorted Record")), 0);
    struct Case {
        uint8_t sortNaming;
        bool compilation;
        const char* folder;
    };
    // The album artist is preferred to the track's artist. Sort naming swaps both folder names for
    // sort texts, and a compilation puts "Compilations" in place of the artist. The same track
    // runs through the rows, so the flag is set or cleared each time.
    for (Case c : {Case{0, false, "/Album Artist/Record"}, Case{1, false, "/Sorted Artist/Sorted Record"},
                   Case{0, true, "/Compilations/Record"}}) {
        SCOPED_TRACE(c.folder);
        context->sortFieldNaming = c.sortNaming;
        track->flags = c.compilation ? (track->flags | kLMTrackCompilation) : (track->flags & ~kLMTrackCompilation);
        LMFileRef folder{};
        ASSERT_EQ(LMDatabaseRequestTrackFolder(database, track, &folder), 0);
        EXPECT_EQ(std::string(folder.path), media + c.folder);
    }
    LMFileRef folder{};
    EXPECT_EQ(LMDatabaseRequestTrackFolder(database, track, nullptr), kLMParamErr);
    EXPECT_EQ(LMDatabaseRequestTrackFolder(database, nullptr, &folder), kLMParamErr);
}

TEST_F(LibraryFilesTest, LinksInTheMediaFolderNeitherLeadFilesOutNorGo) {
    // "Band" leads out of the media folder, "Alias" to a folder inside it.
    const std::string elsewhere = root.pathFor("Elsewhere/Band");
    fs::create_directories(elsewhere + "/Record");
    fs::create_directory_symlink(elsewhere, media + "/Band");
    fs::create_directories(media + "/Real/Album");
    fs::create_directory_symlink(media + "/Real", media + "/Alias");
    fs::create_directories(root.pathFor("Outside"));
    const LMFileRef mediaRef = refFor(media);
    const LMFileRef throughOut = refFor(media + "/Band/Record");
    const LMFileRef throughIn = refFor(media + "/Alias/Album");
    const LMFileRef dotted = refFor(media + "/Real/../../Outside");
    // The path text starts with the media folder, but "Band" is a link to Elsewhere, so
    // containment has to be judged on the resolved path. In the same way the dotted path goes from
    // Real up to the media folder and on to the root, ending in Outside. A folder isn't its own
    // ancestor.
    EXPECT_FALSE(LMFileRefIsAncestorOf(&mediaRef, &throughOut));
    EXPECT_TRUE(LMFileRefIsAncestorOf(&mediaRef, &throughIn));
    EXPECT_FALSE(LMFileRefIsAncestorOf(&mediaRef, &dotted));
    EXPECT_FALSE(LMFileRefIsAncestorOf(&mediaRef, &mediaRef));

    // A track whose folder would be the outward link stays where it is, and nothing is made
    // outside.
    LMTrack* outward = trackWithFile(media + "/Incoming/raw.mp3", u"Song", u"Band", u"Tour", 1);
    LMFileRef folder{};
    EXPECT_EQ(LMDatabaseRequestTrackFolder(database, outward, &folder), kLMDirNotFoundErr);
    // Organizing returns 0 though the folder request fails: a file that can't be placed stays, and
    // that isn't an error for the caller.
    ASSERT_EQ(LMTrackLocationOrganizeFile(outward->locations, 0, 0, nullptr, true, 0), 0);
    EXPECT_EQ(std::string(outward->locations->payload.file.file.path), media + "/Incoming/raw.mp3");
    EXPECT_TRUE(fs::exists(media + "/Incoming/raw.mp3"));
    EXPECT_FALSE(fs::exists(elsewhere + "/Tour"));
    LMFileRef moved{};
    EXPECT_EQ(LMLibraryMoveFile(database, nullptr, &outward->locations->payload.file.file, &throughOut, UStr(u"x"),
                                nullptr, &moved),
              kLMDirNotFoundErr);
    EXPECT_TRUE(fs::exists(media + "/Incoming/raw.mp3"));
    // A file reached through it lies outside and is left alone.
    LMTrack* reached = trackWithFile(elsewhere + "/Record/old.mp3", u"Old", u"Other", u"Record", 2);
    // The track was built with the file's real path; the ref is now taken through the link, so
    // that the path looks as if it lay inside the media folder.
    reached->locations->payload.file.file = refFor(media + "/Band/Record/old.mp3");
    ASSERT_EQ(LMTrackLocationOrganizeFile(reached->locations, 0, 0, nullptr, true, 0), 0);
    EXPECT_TRUE(fs::exists(elsewhere + "/Record/old.mp3"));

    // The last file out of an album under the inward link empties the album folder; the link
    // and what it leads to stay.
    LMTrack* inward = trackWithFile(media + "/Real/Album/song.mp3", u"Tune", u"Group", u"Album", 4);
    inward->locations->payload.file.file = refFor(media + "/Alias/Album/song.mp3");
    ASSERT_EQ(LMTrackLocationOrganizeFile(inward->locations, 0, 0, nullptr, true, 0), 0);
    EXPECT_EQ(std::string(inward->locations->payload.file.file.path), media + "/Group/Album/04 Tune.mp3");
    EXPECT_FALSE(fs::exists(media + "/Real/Album"));
    // Cleaning up removes the emptied Album but stops at the link above it, so Real stays even
    // though nothing is left in it.
    EXPECT_TRUE(fs::is_symlink(media + "/Alias"));
    EXPECT_TRUE(fs::is_directory(media + "/Real"));
    EXPECT_TRUE(fs::is_symlink(media + "/Band"));
}

TEST_F(LibraryFilesTest, ExtrasAreFiledUnderTheirMoviesTitle) {
    context->alternateFolderLayout = 1;
    struct Item {
        const char16_t* name;
        uint32_t kind;
        uint16_t number;
    };
    // Album order: the 0x80 item first, then the film; extras always sort behind.
    const Item items[] = {{u"Trailer", 0x82, 1}, {u"The Film", 0x2, 2}, {u"Making Of", 0x10002, 3}};
    LMTrack* tracks[3] = {};
    for (int i = 0; i < 3; ++i) {
        tracks[i] = trackWithFile(media + "/In/" + std::to_string(i) + ".m4v", items[i].name, u"Studio",
                                  u"Film Album", items[i].number);
        ASSERT_TRUE(LMTrackEnsureExtraInfo(tracks[i]));
        // The three kinds share bit 0x2, so only the further bits 0x80 and 0x10000 set the trailer
        // and the making-of apart from the film.
        tracks[i]->extraInfo->storedMediaKind = items[i].kind;
    }
    LMAlbum* album = nullptr;
    const uint32_t words[2] = {};
    ASSERT_EQ(LMAlbumCreate(database, tracks[1]->albumName, 0, 0, false, 0, 0, words, &album), 0);
    // Joining one album is what links the extra to its film: the folder request for "Making Of"
    // finds the title "The Film" there, not "Trailer", although that has the lowest number.
    for (LMTrack* track : tracks) ASSERT_EQ(LMAlbumAddTrack(track, album), 0);
    LMFileRef folder{};
    ASSERT_EQ(LMDatabaseRequestTrackFolder(database, tracks[2], &folder), 0);
    EXPECT_EQ(std::string(folder.path), media + "/Movies/The Film");
    // Without an album of its own an extra keeps its own title.
    ASSERT_EQ(LMAlbumRemoveTrack(tracks[2]), 0);
    ASSERT_EQ(LMDatabaseRequestTrackFolder(database, tracks[2], &folder), 0);
    EXPECT_EQ(std::string(folder.path), media + "/Movies/Making Of");
    LMAlbumRelease(album);
}

TEST_F(LibraryFilesTest, OrganizingHappensOnlyWhenItShould) {
    struct Case {
        const char* what;
        bool inside;
        bool force;
        uint8_t onChange;
        // The location's organize state: 1 skips the containment check, 2 marks work in progress,
        // which force overrides, and 3 forbids organizing even when forced.
        uint32_t state;
        LMFourCharCode kind;
        bool moves;
    };
    // Without force the context's on-change setting decides. Force doesn't lift the containment
    // rule: only state 1 lets in a file from outside the media folder.
    const Case cases[] = {
        {"asked for", true, true, 0, 0, LMFourCC("FILE"), true},
        {"not asked, not organising", true, false, 0, 0, LMFourCC("FILE"), false},
        {"organising on change", true, false, 1, 0, LMFourCC("FILE"), true},
        {"outside the media folder", false, false, 1, 0, LMFourCC("FILE"), false},
        {"outside, forced", false, true, 0, 0, LMFourCC("FILE"), false},
        {"outside, containment skipped", false, true, 0, 1, LMFourCC("FILE"), true},
        {"never organise", true, true, 1, 3, LMFourCC("FILE"), false},
        {"already in progress", true, false, 1, 2, LMFourCC("FILE"), false},
        {"in progress, forced", true, true, 1, 2, LMFourCC("FILE"), true},
        {"not a file location", true, true, 1, 0, LMFourCC("HTTP"), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "f" + std::to_string(n++) + ".mp3";
        const std::string path = c.inside ? media + "/In/" + name : root.pathFor("Elsewhere/" + name);
        LMTrack* track = trackWithFile(path, u"Tune", u"Artist", u"Album", 0);
        LMTrackLocation* location = track->locations;
        location->kind = c.kind;
        location->flags |= c.state << 8;
        context->organizeFilesOnChange = c.onChange;
        const std::string before = location->payload.file.file.path;
        // Rows that must not move expect 0 too: declining is a normal answer, so only the path and
        // the disk tell the difference.
        ASSERT_EQ(LMTrackLocationOrganizeFile(location, 0, 0, nullptr, c.force, 0), 0);
        const bool moved = before != location->payload.file.file.path;
        EXPECT_EQ(moved, c.moves);
        EXPECT_EQ(fs::exists(path), !c.moves);
        // Only the two early answers leave a state behind: never, and someone else's work.
        const bool leftAlone = c.state == 3 || (c.state == 2 && !c.force);
        EXPECT_EQ(organizeState(location), leftAlone ? c.state : 0u);
        // Each moved file has the same target, Artist/Album/Tune.mp3, so it is removed; otherwise
        // the next row that moves would meet a duplicate.
        if (moved) fs::remove(location->payload.file.file.path);
    }
    // A preparation failure is returned and clears the state; the file stays.
    LMTrack* unusable = trackWithFile(media + "/In/unusable.mp3", u"Tune", u"Artist", u"Album", 0);
    // The queued answer makes the handler fail the 'tdpl' message with -43, and that code has to
    // come back unchanged.
    handler.answers.push_back({"tdpl", -43});
    EXPECT_EQ(LMTrackLocationOrganizeFile(unusable->locations, 0, 0, nullptr, true, 0), -43);
    EXPECT_EQ(organizeState(unusable->locations), 0u);
    EXPECT_TRUE(fs::exists(media + "/In/unusable.mp3"));
}

// "read-only-library" is read once per process, so a process of its own shows it.
TEST(LMLibraryReadOnly, AReadOnlyLibraryNeverMovesFiles) {
    // The test runs itself again: the variable is set only in the child, where this branch does
    // the work and returns before it could fork once more.
    if (std::getenv("LM_READ_ONLY_CHILD")) {
        vtest::TestRoot root;  // first, so the setting is written below it
        ASSERT_EQ(LMPrefSetValue("read-only-library", pf::Value(true), nullptr), 0);
        EXPECT_TRUE(LMLibraryIsReadOnly());
        AppContext* context = LMContextAlloc();
        ASSERT_NE(context, nullptr);
        LMDatabase* database = nullptr;
        ASSERT_EQ(LMDatabaseCreate(context, LMFourCC("lib "), &database), 0);
        fs::create_directories(root.pathFor("Media/In"));
        writeFile(root.pathFor("Media/In/a.mp3"), "a");
        context->mediaFolder = refFor(root.pathFor("Media"));
        LMTrack* track = LMTrackCreate(database, LMFourCC("FILE"), nullptr, nullptr, 0, 0);
        ASSERT_NE(track, nullptr);
        ASSERT_EQ(LMTrackSetText(track, LMTrackText::name, UStr(u"Moved")), 0);
        track->locations->state = 1;
        track->locations->payload.file.file = refFor(root.pathFor("Media/In/a.mp3"));
        EXPECT_EQ(LMTrackLocationOrganizeFile(track->locations, 0, 0, nullptr, true, 0), 0);
        EXPECT_TRUE(fs::exists(root.pathFor("Media/In/a.mp3")));
        LMDatabaseDispose(database);
        LMContextFree(context);
        return;
    }
    EXPECT_FALSE(LMLibraryIsReadOnly());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // A fork alone would keep the value the parent has already read; running the program again
    // starts afresh.
    if (child == 0) {
        setenv("LM_READ_ONLY_CHILD", "1", 1);
        const char* filter = "--gtest_filter=LMLibraryReadOnly.AReadOnlyLibraryNeverMovesFiles";
        execl("/proc/self/exe", "mediacore_tests", filter, static_cast<char*>(nullptr));
        // Reached only if the exec fails. _exit skips the exit handlers and unflushed buffers the
        // child inherited, and 127 makes the status check below report the failure.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(LibraryFilesTest, FilesAreClassifiedByTypeThenExtension) {
    struct Case {
        const char16_t* name;
        LMFourCharCode type;
        uint32_t expected;
    };
    // Extensions match in either case. Some types decide over the extension (CDTK, M4R, pcst and
    // ilge over .mp3), but MP3U gives way to .pls, and "MP3 " gives way to .pdf. What matches
    // nothing ends as media: APPL on .mp3, or a name without an extension.
    const Case cases[] = {
        {u"a.pls", 0, kLMFileClassPLS},
        {u"a.RMP", 0, kLMFileClassRMP},
        {u"a.m3u8", 0, kLMFileClassM3U8},
        {u"a.M3U", 0, kLMFileClassM3U},
        {u"a.webloc", 0, kLMFileClassWebLink},
        {u"a.pcast", 0, kLMFileClassPodcastFeed},
        {u"a.tmp", 0, LMFourCC("temp")},
        {u"a.scptd", 0, kLMFileClassScript},
        {u"a.wma", 0, kLMFileClassWMA},
        {u"a.LMLP", 0, kLMFileClassExtras},
        {u"a.m4r", 0, kLMFileClassRingtone},
        {u"a.aiff", 0, kLMFileClassMedia},
        {u"a.CDDA", 0, kLMFileClassMedia},
        {u"a.cda", 0, kLMFileClassMedia},
        {u"noextension", 0, kLMFileClassMedia},
        {u"a.mp3", LMFourCC("CDTK"), kLMFileClassCDTrack},
        {u"a.mp3", LMFourCC("M4R "), kLMFileClassRingtone},
        {u"a.txt", LMFourCC("MP3U"), kLMFileClassM3U},  // a media file of that type is a list
        {u"a.pls", LMFourCC("MP3U"), kLMFileClassPLS},
        {u"a.mp3", LMFourCC("pcst"), kLMFileClassPodcastFeed},
        {u"a.mp3", LMFourCC("ilge"), kLMFileClassInternetLocation},
        {u"a.pdf", LMFourCC("MP3 "), kLMFileClassPDF},
        {u"a.mp3", LMFourCC("APPL"), kLMFileClassMedia},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(mctest::fourCC(c.type));
        EXPECT_EQ(LMFileClassify(context, nullptr, UStr(c.name), c.type, false), c.expected);
    }
    EXPECT_EQ(LMFileClassifyByExtension(nullptr, nullptr), kLMFileClassMedia);
    EXPECT_EQ(LMFileClassifyByExtension(nullptr, UStr(u"")), kLMFileClassMedia);

    // The file's own name answers when no name is given; a script bundle is a script.
    writeFile(media + "/list.PLS", "[playlist]");
    // No name is passed, so it comes from the ref; once valid is 0 the ref is ignored and the
    // answer is media.
    LMFileClassRecord record{refFor(media + "/list.PLS"), 1, 0};
    EXPECT_EQ(LMFileClassifyRecord(context, &record, false), kLMFileClassPLS);
    record.valid = 0;
    EXPECT_EQ(LMFileClassifyRecord(context, &record, false), kLMFileClassMedia);
    writeFile(media + "/Tool.app/Contents/PkgInfo", "apltTOOL");
    const LMFileRef bundle = refFor(media + "/Tool.app");
    // The signature in PkgInfo marks the bundle as a script; the type APPL on its own gave media
    // in the table.
    EXPECT_EQ(LMFileClassify(context, &bundle, nullptr, LMFourCC("APPL"), false), kLMFileClassScript);

    // A media file the playlist reader recognises is a playlist file, when asked.
    writeFile(media + "/list.txt", "#EXTM3U");
    const LMFileRef text = refFor(media + "/list.txt");
    // The recognizer isn't tied to a context, so it stays installed until the null below. It
    // counts only if the last argument asks for it: the same file is a playlist with true and
    // media with false.
    LMSetLibraryPlaylistRecognizer([](const LMFileRef* file) { return readFile(file->path) == "#EXTM3U"; });
    EXPECT_EQ(LMFileClassify(context, &text, nullptr, 0, true), kLMFileClassPlaylist);
    EXPECT_EQ(LMFileClassify(context, &text, nullptr, 0, false), kLMFileClassMedia);
    LMSetLibraryPlaylistRecognizer(nullptr);
    EXPECT_EQ(LMFileClassify(context, &text, nullptr, 0, true), kLMFileClassMedia);
}

}  // namespace
