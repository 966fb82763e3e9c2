#pragma once

#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMMediaInfoBasic;

// Readers of PLS, M3U and M3U8 playlist files. Each entry goes to the caller's callback as a web
// address or as a file, with its title when the file gives one. A callback answering -128 ends
// the parse with -128; otherwise a parse answers the status of its last entry (a skipped entry's
// own status included), 0 when there was none.

inline constexpr LMFourCharCode kLMPlaylistEntryWeb = LMFourCC("HTTP");
inline constexpr LMFourCharCode kLMPlaylistEntryFile = LMFourCC("FILE");
inline constexpr int64_t kLMPlaylistEntryURLMax = 512;

// One entry, zeroed before each: for 'HTTP' the first bytes of the line as written, for 'FILE'
// the entry's file.
struct LMPlaylistFileEntry {
    uint32_t urlLength;
    char url[kLMPlaylistEntryURLMax];
    LMFileRef file;
};

// `info` is the entry's media information (only its name, under bit 0x1) or null.
using LMPlaylistEntryCallback = OSStatus (*)(LMFourCharCode kind, const LMPlaylistFileEntry* entry,
                                             const LMMediaInfoBasic* info, void* userData);

// `text` ends with a zero byte. Without a base file (the playlist file itself) only web addresses
// are delivered; with one, a path counts only when it names an existing item that really lies in
// the playlist's folder or the library's media folder (links resolved), so that a playlist from
// elsewhere cannot reach any other file of the box.
OSStatus LMPlaylistParsePLS(const char* text, const LMFileRef* baseFile, LMPlaylistEntryCallback callback,
                            void* userData);
// `utf8` is set for M3U8: paths are then UTF-8, else in the system's 8-bit encoding.
OSStatus LMPlaylistParseM3U(const char* text, const LMFileRef* baseFile, LMPlaylistEntryCallback callback,
                            void* userData, bool utf8);
// One line of either kind: delivered, or its status (-43 when it names nothing it may).
OSStatus LMPlaylistResolveEntry(const char* line, int64_t length, const LMFileRef* baseFile,
                                const LMMediaInfoBasic* info, LMPlaylistEntryCallback callback, void* userData,
                                bool utf8);
