#pragma once

#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct AppContext;

// The folder request ('tdfl'): word 0 the media kind, words 1 to 4 the title, folder artist,
// album and show (UStr255), word 5 the season, word 6 the flag bytes below, word 7 the out
// LMFileRef.
inline constexpr int kLMFolderRequestFlagsWord = 6;
inline constexpr int kLMFolderRequestCompilation = 0;  // bytes of word 6
inline constexpr int kLMFolderRequestBuild = 2;  // 0: the media folder itself

// The folder a track's file belongs in under the media folder, made as needed: by kind, artist
// and album, or in the alternate layout (kind, then show and season, artist or album). Texts are
// UStr255 (null or empty when unknown). Every name is made legal and stays inside its parent.
OSStatus LMLibraryBuildFolder(AppContext* context, const LMFileRef* mediaFolder, uint32_t mediaKind,
                              const UniChar* title, const UniChar* artist, const UniChar* album, const UniChar* show,
                              uint32_t season, bool compilation, LMFileRef* folder);
// The child folder of that (legal) name, made unless `mustExist`; `limit` 0 is the legal-name
// builder's own.
OSStatus LMLibraryMakeSubfolder(const LMFileRef* parent, const UniChar* name, int32_t limit, bool mustExist,
                                LMFileRef* folder);

struct LMDatabase;
struct LMTrack;
struct LMTrackLocation;

// True when "read-only-library" is set: the library never moves its files (read once).
bool LMLibraryIsReadOnly();

// The base name of a track's file: "03 " or "2-03 " (disc of several) before the title when
// track numbers are wanted, then " (HD)" or " (1080p HD)" by video quality class 1 or 2, then
// " (v<version>)". `version` is null or 8-bit text.
OSStatus LMLibraryMakeFileName(AppContext* context, const UniChar* title, uint32_t discNumber, uint32_t discCount,
                               uint32_t trackNumber, uint32_t qualityClass, const char* version, UniChar* name);

// Moves `file` into `folder` under the legal form of `baseName` and `extension` (the file's own
// extension when null; the file's own name when `baseName` is null), then deletes the folders
// emptied by the move upwards to the media folder (the context's when null), never the media
// folder itself nor anything outside it. An existing item of the new name is never replaced
// (-48).
OSStatus LMLibraryMoveFile(LMDatabase* database, const LMFileRef* mediaFolder, const LMFileRef* file,
                           const LMFileRef* folder, const UniChar* baseName, const UniChar* extension,
                           LMFileRef* moved);

// Fills a folder request for the track (its kind, names or sort names, season and
// compilation) and sends it ('tdfl') to the database's handler.
OSStatus LMDatabaseRequestTrackFolder(LMDatabase* database, LMTrack* track, LMFileRef* folder);

// Moves a 'FILE' location's file to where its metadata says it belongs. Without `force` only
// when the library organises on every change, and only a file already inside the media folder.
// The change masks are the callers' (a media-information merge passes its own); they do not
// change the outcome.
OSStatus LMTrackLocationOrganizeFile(LMTrackLocation* location, uint32_t changesA, uint32_t changesB,
                                     const LMFileRef* mediaFolder, bool force, uint32_t prepareOptions);

// What the import code does with a file, by type code and then extension (names compare
// ignoring case).
inline constexpr uint32_t kLMFileClassMedia = 1;
inline constexpr uint32_t kLMFileClassRMP = 2;
inline constexpr uint32_t kLMFileClassPLS = 4;
inline constexpr uint32_t kLMFileClassM3U = 8;
inline constexpr uint32_t kLMFileClassPlaylist = 16;
inline constexpr uint32_t kLMFileClassScript = 32;
inline constexpr uint32_t kLMFileClassHVPL = 64;
inline constexpr uint32_t kLMFileClassCDTrack = 128;
inline constexpr uint32_t kLMFileClassWebLink = 256;
inline constexpr uint32_t kLMFileClassInternetLocation = 512;
inline constexpr uint32_t kLMFileClassWMA = 1024;
inline constexpr uint32_t kLMFileClassPDF = 4096;
inline constexpr uint32_t kLMFileClassPodcastFeed = 8192;
inline constexpr uint32_t kLMFileClassOPML = 0x4000;
inline constexpr uint32_t kLMFileClassRingtone = 0x20000;
inline constexpr uint32_t kLMFileClassExtras = 0x40000;
inline constexpr uint32_t kLMFileClassM3U8 = 0x80000;
inline constexpr uint32_t kLMFileClassTemporary = LMFourCC("temp");

// By the extension of the name (else of the reference's name); nothing to go by is a media file.
uint32_t LMFileClassifyByExtension(const LMFileRef* file, const UniChar* name);
// `checkPlaylist`: a media file the playlist reader recognises is a playlist file. The reader
// answers through this hook (null: it recognises nothing).
using LMLibraryPlaylistRecognizer = bool (*)(const LMFileRef* file);
void LMSetLibraryPlaylistRecognizer(LMLibraryPlaylistRecognizer recognizer);
uint32_t LMFileClassify(AppContext* context, const LMFileRef* file, const UniChar* name, LMFourCharCode type,
                        bool checkPlaylist);
struct LMFileClassRecord {
    LMFileRef file;
    uint32_t valid;  // 0: the reference is not given
    LMFourCharCode type;
};
uint32_t LMFileClassifyRecord(AppContext* context, const LMFileClassRecord* record, bool checkPlaylist);
