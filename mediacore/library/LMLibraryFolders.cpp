/*
 * Files media on disk from its metadata and sorts files into import classes. LMLibraryBuildFolder
 * lets one of two layouts fill an array of level names, which makeLevels turns into real folders
 * from the top down through LMLibraryMakeSubfolder. LMLibraryMakeFileName only composes a name;
 * LMLibraryMoveFile makes it legal, renames the file and clears away the folders left empty. The
 * classifiers stand apart: the type code decides first, then the extension, then an installed
 * playlist hook. Shared state is that hook and two preferences held in function statics.
 */
#include "mediacore/library/LMLibraryFolders.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/runtime/LMFileName.h"
#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/runtime/LMStrUtilities.h"
#include "mediacore/runtime/LMSystemInfo.h"
#include "platform/base/Strings.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>

#include <cstring>
#include <string>

namespace {

constexpr int32_t kShortNameLimit = 40;
// The user preference "create-filenames-with-tracknumber" as the preferences code stores it.
constexpr size_t kLMFileNamesWithTrackNumbersOffset = 84;

// The preference is read on the first call and kept, so changing it later has no effect in this
// process. Folder and file names both take their limit from here and so agree.
int32_t nameLimit() {
    static const int32_t limit = LMPrefGetBool("limit-path-length", false) ? kShortNameLimit : 0;
    return limit;
}

// Element 0 of these strings is the length and the characters start at 1; a null pointer counts as
// empty.
bool nonEmpty(const UniChar* ustr) { return ustr && ustr[0] > 0; }

// One folder name on the way down. It starts out empty, and makeLevels passes over an empty one,
// which is what lets the layouts leave gaps.
struct Level {
    UStr255 name{};
    void set(const char* text) { (void)LMStrToUStr(text, name); }
    void set(const UniChar* ustr) { LMUStrCopy(ustr, name); }
};

// Makes each named level below the media folder in turn; the deepest is the answer.
OSStatus makeLevels(const LMFileRef* mediaFolder, const Level* levels, int count, LMFileRef* folder) {
    // The parent for the next level. If no level has a name, it is still the media folder, and
    // that becomes the answer.
    LMFileRef current = *mediaFolder;
    for (int i = 0; i < count; ++i) {
        // A gap adds no folder, so the next name hangs from the last folder made: slots "Music",
        // empty, "Artist", "Album" give Music/Artist/Album.
        if (levels[i].name[0] == 0) continue;
        LMFileRef child{};
        if (OSStatus status = LMLibraryMakeSubfolder(&current, levels[i].name, nameLimit(), false, &child))
            return status;
        // A level that is a link leading out of the media folder is not followed.
        if (!LMFileRefIsAncestorOf(mediaFolder, &child)) return kLMDirNotFoundErr;
        // Reached only after the containment test, so the next level is created under a parent
        // known to lie inside the media folder.
        current = child;
    }
    *folder = current;
    return kLMNoErr;
}

// Fills at most two levels and returns how many are in use. The kind tests run in order and the
// first match wins, so a kind with both 0x4 and 0x2 set goes to "Podcasts". Without a listed kind
// bit, an artist or the compilation mark there is no first level, and an album "B" then lands
// directly below the media folder.
int defaultLevels(uint32_t kind, const UniChar* artist, const UniChar* album, const UniChar* show, bool compilation,
                  Level* levels) {
    int count = 0;
    if ((kind & 0xF00446) || nonEmpty(artist) || compilation) {
        Level& first = levels[count++];
        if (kind & 0x200000) first.set("Lumora U");
        else if (kind & 0x4) first.set("Podcasts");
        else if (kind & 0x2) first.set("Movies");
        else if (kind & 0x400) first.set("Home Videos");
        else if (kind & 0x40) first.set("TV Shows");
        else if (kind & 0x1004000) first.set("Tones");
        else if (kind & 0x100000) first.set("Voice Memos");
        else if (kind & 0xC00000) first.set("Books");
        else if (compilation) first.set("Compilations");
        else if (nonEmpty(artist)) first.set(artist);
        else first.set("Unknown Artist");
    }
    // Two cases stop here: a kind outside the mask with no album to name a folder after, and the
    // 0x1104000 kinds, which get no second level even when an album is known.
    if ((!(kind & 0x1F04446) && !nonEmpty(album)) || (kind & 0x1104000)) return count;
    // The slot is taken before its text is known. It is slot 0 when the first level was left out,
    // so the code below must use this reference and not a fixed index.
    Level& second = levels[count++];
    // Gives the slot back, so these kinds are filed straight into their first folder. The 0x200004
    // test keeps this in step with the first level, where those two bits were matched earlier.
    if ((kind & 0x402) && !(kind & 0x200004)) {
        --count;
    } else if ((kind & 0x40) && !(kind & 0x200004)) {
        // Without a show name the slot stays counted but empty; makeLevels skips it and the file
        // goes directly into "TV Shows".
        if (nonEmpty(show)) second.set(show);
    } else if (kind & 0x200000) {
        nonEmpty(album) ? second.set(album) : second.set("Unknown Lumora U");
    } else if (kind & 0x4) {
        nonEmpty(album) ? second.set(album) : second.set("Unknown Podcast");
    } else if ((kind & 0xC00000) && nonEmpty(artist)) {
        // With no artist the branch is not taken and the album names the folder: "Books" and then
        // the album or "Unknown Album".
        second.set(artist);
    } else {
        nonEmpty(album) ? second.set(album) : second.set("Unknown Album");
    }
    return count;
}

// Unlike defaultLevels, this uses fixed slots and returns 4 every time, relying on makeLevels to
// skip the unfilled ones. Show "X" with season 2 gives TV Shows/X/Season 2; a 0x2 kind without a
// title gives just "Movies".
int alternateLevels(uint32_t kind, const UniChar* title, const UniChar* artist, const UniChar* album,
                    const UniChar* show, uint32_t season, bool compilation, Level* levels) {
    auto setIf = [](Level& level, const UniChar* text) {
        if (nonEmpty(text)) level.set(text);
    };
    if (kind & 0x200000) {
        levels[0].set("Lumora U");
        nonEmpty(album) ? levels[1].set(album) : levels[1].set("Unknown Lumora U");
    } else if (kind & 0x4) {
        levels[0].set("Podcasts");
        nonEmpty(album) ? levels[1].set(album) : levels[1].set("Unknown Podcast");
    } else if (kind & 0x2) {
        levels[0].set("Movies");
        setIf(levels[1], title);
    } else if (kind & 0x400) {
        levels[0].set("Home Videos");
    } else if (kind & 0x40) {
        levels[0].set("TV Shows");
        setIf(levels[1], show);
        // The season folder needs a show as well as a nonzero season; otherwise the seasons of
        // unrelated nameless shows would share one folder directly below "TV Shows".
        if (nonEmpty(show) && season) levels[2].set(("Season " + std::to_string(season)).c_str());
    } else if (kind & 0x8) {
        levels[0].set("Audiobooks");
        setIf(levels[1], artist);
    } else if (kind & 0xC00000) {
        levels[0].set("Books");
        setIf(levels[1], artist);
    } else if (kind & 0x100000) {
        levels[0].set("Voice Memos");
    } else if (kind & 0x1004000) {
        levels[0].set("Tones");
    } else {
        levels[0].set("Music");
        // Slots 1 and 2 exclude each other: album "Hits" goes to Music/Compilations/Hits for a
        // compilation, and to Music/Artist/Hits otherwise.
        if (compilation) levels[1].set("Compilations");
        else nonEmpty(artist) ? levels[2].set(artist) : levels[2].set("Unknown Artist");
        nonEmpty(album) ? levels[3].set(album) : levels[3].set("Unknown Album");
    }
    return 4;
}

}  // namespace

// Looks for the exact name first, then for one differing only in letter case, and creates the
// folder last. With "Abba" on disk and "ABBA" wanted, the existing folder is renamed to "ABBA" and
// no second one is made.
OSStatus LMLibraryMakeSubfolder(const LMFileRef* parent, const UniChar* name, int32_t limit, bool mustExist,
                                LMFileRef* folder) {
    if (!parent || !name || !folder) return kLMParamErr;
    LMFileNameLegalRequest request{};
    LMUStrCopy(name, request.name);
    request.maxLength = limit;
    // From here on only request.result is used, so searching, creating and renaming all work with
    // the same legal spelling.
    if (OSStatus status = LMFileNameMakeLegal(&request)) return status;
    LMFileRef existing{};
    // A child of exactly that name is the folder (a case-sensitive volume may hold both spellings).
    if (LMFileRefMakeChild(parent, request.result, &existing, nullptr) == kLMNoErr) {
        if (!LMFileRefIsDirectory(&existing)) return kLMDirNotFoundErr;
        *folder = existing;
        return kLMNoErr;
    }
    // Files are asked for too: a file whose name differs only in case is then found and refused
    // below, instead of being taken for a missing folder.
    OSStatus status = LMFileRefLookupChild(parent, request.result, kLMLookupDirectories | kLMLookupFiles, &existing);
    if (status != kLMNoErr) {
        // When creation is allowed, a lookup failure of whatever sort leads to the create call,
        // and that call's status is the answer.
        if (mustExist) return status;
        return LMFileRefCreateDirectory(parent, request.result, folder);
    }
    if (!LMFileRefIsDirectory(&existing)) return kLMDirNotFoundErr;
    // The lookup ignores letter case; the folder takes the wanted spelling.
    UStr255 actual{};
    if (OSStatus nameStatus = LMFileRefGetName(&existing, actual)) return nameStatus;
    // Comparing the lengths first means memcmp covers the same number of characters in both
    // buffers; its size is in bytes, hence the factor.
    if (actual[0] != request.result[0] ||
        std::memcmp(actual + 1, request.result + 1, size_t(request.result[0]) * sizeof(UniChar)) != 0)
        return LMFileRefRename(&existing, request.result, folder);
    *folder = existing;
    return kLMNoErr;
}

OSStatus LMLibraryBuildFolder(AppContext* context, const LMFileRef* mediaFolder, uint32_t mediaKind,
                              const UniChar* title, const UniChar* artist, const UniChar* album, const UniChar* show,
                              uint32_t season, bool compilation, LMFileRef* folder) {
    if (!context || !mediaFolder || !folder) return kLMParamErr;
    LMFileRef media = *mediaFolder;
    // The media folder has to exist already. It is not created here, so an absent one gives an
    // error and not a fresh tree in its place.
    if (!LMFileRefIsDirectory(&media)) return kLMDirNotFoundErr;
    // Four entries hold either layout: the default one uses up to two, the alternate one reports
    // all four.
    Level levels[4];
    // Only the value 1 selects the alternate layout; other values fall back to the default one.
    const int count = context->alternateFolderLayout == 1
                          ? alternateLevels(mediaKind, title, artist, album, show, season, compilation, levels)
                          : defaultLevels(mediaKind, artist, album, show, compilation, levels);
    return makeLevels(&media, levels, count, folder);
}

namespace {

// Text that cannot be converted comes back empty; for an extension that means no table row matches
// and the file counts as media.
std::string utf8(const UniChar* ustr) {
    char buffer[1024];
    if (LMUStrToUTF8Str(ustr, buffer, sizeof buffer) != kLMNoErr) return {};
    return buffer;
}

// lstat describes the link itself, where stat would follow it and report the folder behind it. If
// the call fails, the item is taken as not being a link.
bool isLink(const LMFileRef& ref) {
    struct stat st {};
    return lstat(ref.path, &st) == 0 && S_ISLNK(st.st_mode);
}

// Moves the item into `folder` under `name` (already legal). The name is checked before it is
// joined to the folder's path, and an existing item of that name is left alone.
OSStatus moveInto(const LMFileRef* file, const LMFileRef* folder, const UniChar* name, LMFileRef* moved) {
    const std::string text = utf8(name);
    LMFileRef target{};
    if (OSStatus status = LMPathAppendComponent(folder->path, text.c_str(), &target)) return status;
    // An item already in place has to be caught here: the rename below would find the item itself
    // under the target name and report a duplicate.
    if (std::strcmp(target.path, file->path) == 0) {
        *moved = *file;
        return kLMNoErr;
    }
    // RENAME_NOREPLACE joins the existence test and the move into one atomic step, so an item that
    // appears at the last moment is not overwritten. A rename cannot cross file systems; that
    // failure comes back as the converted errno and the file stays where it was.
    if (renameat2(AT_FDCWD, file->path, AT_FDCWD, target.path, RENAME_NOREPLACE) != 0)
        return errno == EEXIST ? kLMDuplicateErr : LMErrnoToOSStatus(errno);
    return LMFileRefFromPath(target.path, moved);
}

}  // namespace

bool LMLibraryIsReadOnly() {
    static const bool readOnly = LMPrefGetBool("read-only-library", false);
    return readOnly;
}

// The result is not yet a legal file name; LMLibraryMoveFile sees to that. With the preference on,
// disc 2 of 3, track 5, title "Song", quality class 1 and version "1.2" give "2-05 Song (HD)
// (v1.2)".
OSStatus LMLibraryMakeFileName(AppContext* context, const UniChar* title, uint32_t discNumber, uint32_t discCount,
                               uint32_t trackNumber, uint32_t qualityClass, const char* version, UniChar* name) {
    if (name) name[0] = 0;
    if (!name || !context || !title) return kLMParamErr;
    char text[256];
    if (trackNumber && LMPrefBlockGet8(context->userPreferences, kLMFileNamesWithTrackNumbersOffset)) {
        // Only a disc count of exactly 1 or a missing disc number drops the disc part: disc 1 of
        // an unknown count (0) with track 3 still gives "1-03 ".
        if (discNumber && discCount != 1) snprintf(text, 100, "%u-%02u ", discNumber, trackNumber);
        else snprintf(text, 100, "%02u ", trackNumber);
        (void)LMStrToUStr(text, name);
    }
    LMUStrAppend(title, name);
    if (qualityClass == 2) LMUStrAppendStr(" (1080p HD)", name);
    else if (qualityClass == 1) LMUStrAppendStr(" (HD)", name);
    if (version && version[0]) {
        snprintf(text, sizeof text, " (v%s)", version);
        LMUStrAppendStr(text, name);
    }
    return kLMNoErr;
}

// All checks and name building come before the rename, so a failure up to that point leaves the
// disk untouched and `moved` unwritten. Clearing up the old folders comes last and cannot change
// the result.
OSStatus LMLibraryMoveFile(LMDatabase* database, const LMFileRef* mediaFolder, const LMFileRef* file,
                           const LMFileRef* folder, const UniChar* baseName, const UniChar* extension,
                           LMFileRef* moved) {
    if (!LMFileRefIsValid(file) || !LMFileRefIsValid(folder) || !moved) return kLMParamErr;
    LMFileRef media{};
    // A folder passed in wins, and the database is looked at only without one, so a null database
    // is fine alongside an explicit folder.
    if (mediaFolder) media = *mediaFolder;
    else if (LMDatabaseIsValid(database)) media = database->context->mediaFolder;
    UStr255 current{};
    if (OSStatus status = LMFileRefGetName(file, current)) return status;
    UStr255 newName{};
    if (baseName) {
        UStr255 currentExtension{};
        LMUStrSplitExtension(current, nullptr, currentExtension);
        // The request keeps a pointer into this string, so it must stay alive until the legal name
        // is made. A null extension means the file's own, turning "a.mp3" with base name "b" into
        // "b.mp3"; an empty one is taken as given.
        const std::string wanted = utf8(extension ? extension : currentExtension);
        LMFileNameLegalRequest request{};
        LMUStrCopy(baseName, request.name);
        request.extension = wanted.c_str();
        request.maxLength = nameLimit();
        if (OSStatus status = LMFileNameMakeLegal(&request)) return status;
        LMUStrCopy(request.result, newName);
    } else {
        // The current name is kept as it stands and does not go through the legal-name builder.
        LMUStrCopy(current, newName);
    }
    // A folder of the tree may be a link to somewhere else; nothing is filed through one that
    // leads out of the media folder.
    if (LMFileRefIsValid(&media) && !LMFileRefIsAncestorOf(&media, folder) && !LMFileRefEqual(&media, folder))
        return kLMDirNotFoundErr;
    LMFileRef oldParent{};
    // Fetched before the move, so that failing to find the parent stops the call while nothing has
    // changed yet.
    if (OSStatus status = LMFileRefGetParent(file, &oldParent)) return status;
    LMFileRef result{};
    if (OSStatus status = moveInto(file, folder, newName, &result)) return status;
    *moved = result;
    // Folders left empty go, from the old one upwards; a folder that still holds something
    // refuses and ends the walk. Only folders below the media folder are ever touched, and a
    // link the user put there is theirs: it ends the walk and stays.
    LMFileRef at = oldParent;
    // Moving Artist/Old/a.mp3 to Artist/New deletes "Old" if it is now empty; "Artist" still holds
    // "New", refuses, and the walk ends there.
    while (LMFileRefIsAncestorOf(&media, &at) && !isLink(at)) {
        if (LMFileRefDelete(&at) != kLMNoErr) break;
        LMFileRef up{};
        if (LMFileRefGetParent(&at, &up) != kLMNoErr) break;
        at = up;
    }
    // The file has moved by now, so a folder that could not be deleted does not turn the result
    // into an error.
    return kLMNoErr;
}

namespace {

// Null until one is installed, which LMFileClassify tests for before calling.
LMLibraryPlaylistRecognizer playlistRecognizer = nullptr;

}  // namespace

void LMSetLibraryPlaylistRecognizer(LMLibraryPlaylistRecognizer recognizer) { playlistRecognizer = recognizer; }

// A given name wins, and the reference is consulted only when the name is null or empty.
uint32_t LMFileClassifyByExtension(const LMFileRef* file, const UniChar* name) {
    UStr255 own{};
    // Declared at function level because `name` may be pointed at it below and is read until the
    // extension is split off.
    if (!name || !name[0]) {
        if (!LMFileRefIsValid(file) || LMFileRefGetName(file, own) != kLMNoErr) return kLMFileClassMedia;
        name = own;
    }
    if (!name[0]) return kLMFileClassMedia;
    UStr255 extension{};
    LMUStrSplitExtension(name, nullptr, extension);
    // Lowering the case here is what makes "PDF" match "pdf", so table entries have to be written
    // in lower case and without the dot.
    const std::string text = pf::lowercase(utf8(extension));
    struct Row {
        const char* extension;
        uint32_t fileClass;
    };
    static const Row rows[] = {
        {"pls", kLMFileClassPLS},          {"rmp", kLMFileClassRMP},
        {"m3u8", kLMFileClassM3U8},        {"m3u", kLMFileClassM3U},
        {"lmrs", kLMFileClassWebLink},     {"webloc", kLMFileClassWebLink},
        {"pcast", kLMFileClassPodcastFeed}, {"lmpc", kLMFileClassPodcastFeed},
        {"opml", kLMFileClassOPML},        {"tmp", kLMFileClassTemporary},
        {"inetloc", kLMFileClassInternetLocation}, {"scpt", kLMFileClassScript},
        {"scptd", kLMFileClassScript},     {"zeltoscript", kLMFileClassScript},
        {"wma", kLMFileClassWMA},          {"pdf", kLMFileClassPDF},
        {"lme", kLMFileClassExtras},       {"lmlp", kLMFileClassExtras},
        {"m4r", kLMFileClassRingtone},
    };
    for (const Row& row : rows)
        if (text == row.extension) return row.fileClass;
    return kLMFileClassMedia;
}

// A decisive type code ends the matter without a look at the name: 'PDF ' with the name "a.mp3" is
// still a PDF. Unlisted codes, zero included, fall through to the extension.
uint32_t LMFileClassify(AppContext* context, const LMFileRef* file, const UniChar* name, LMFourCharCode type,
                        bool checkPlaylist) {
    (void)context;
    switch (type) {
    case LMFourCC("trak"): case LMFourCC("CDTK"): return kLMFileClassCDTrack;
    case LMFourCC("APPL"): {
        LMFourCharCode package = 0, creator = 0;
        if (LMFileRefIsValid(file)) (void)LMFileGetBundlePackageInfo(file, &package, &creator);
        const LMFourCharCode code = package && package != LMFourCC("????") ? package : creator;
        if (code == LMFourCC("aplt") || code == LMFourCC("dplt")) return kLMFileClassScript;
        break;
    }
    case LMFourCC("M4R "): return kLMFileClassRingtone;
    case LMFourCC("MP3U"): {
        // This code covers more than one format, so the extension may refine it: "a.m3u8" gives
        // M3U8, while a name with no known extension stays M3U.
        const uint32_t byName = LMFileClassifyByExtension(file, name);
        return byName == kLMFileClassMedia ? kLMFileClassM3U : byName;
    }
    case LMFourCC("PDF "): return kLMFileClassPDF;
    case LMFourCC("RMP "): return kLMFileClassRMP;
    case LMFourCC("PLS "): return kLMFileClassPLS;
    case LMFourCC("hvpl"): return kLMFileClassHVPL;
    case LMFourCC("osas"): return kLMFileClassScript;
    case LMFourCC("opml"): return kLMFileClassOPML;
    case LMFourCC("lmpc"): case LMFourCC("pcst"): return kLMFileClassPodcastFeed;
    case LMFourCC("ilht"): case LMFourCC("lmrs"): return kLMFileClassWebLink;
    case LMFourCC("ilge"): return kLMFileClassInternetLocation;
    case LMFourCC("lme "): case LMFourCC("lmlp"): return kLMFileClassExtras;
    default: break;
    }
    const uint32_t byName = LMFileClassifyByExtension(file, name);
    // The hook is asked last, only for a file that nothing else has identified, and only when
    // there is a reference to hand it.
    if (byName == kLMFileClassMedia && checkPlaylist && playlistRecognizer && LMFileRefIsValid(file) &&
        playlistRecognizer(file))
        return kLMFileClassPlaylist;
    return byName;
}

uint32_t LMFileClassifyRecord(AppContext* context, const LMFileClassRecord* record, bool checkPlaylist) {
    if (!record) return kLMFileClassMedia;
    // With `valid` 0 neither file nor name is passed on, so the type code alone decides and an
    // unlisted one gives media.
    return LMFileClassify(context, record->valid ? &record->file : nullptr, nullptr, record->type, checkPlaylist);
}
