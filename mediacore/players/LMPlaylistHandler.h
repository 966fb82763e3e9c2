#pragma once

#include "mediacore/library/LMPlaylistFiles.h"
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstddef>
#include <cstdint>

struct AppContext;
struct LMPlaySpec;
struct LMPlayPluginRecord;
class PlayerHandler;

// The library's own play plug-in: a web address of a playlist file (PLS, M3U, M3U8 or RMP)
// stands for the first stream it lists. The playlist is downloaded once per address, and every
// request is handed to a handler opened for that stream.

inline constexpr int32_t kLMPlaylistHandlerPluginIndex = 6;
inline constexpr LMFourCharCode kLMPlaylistHandlerTag = LMFourCC("PLST");
inline constexpr OSStatus kLMPlaylistNoHandlerErr = -208;
// A download reads at most this much of the playlist, and gives up after the deadline.
inline constexpr uint32_t kLMPlaylistFetchCapacity = 4096;
inline constexpr double kLMPlaylistFetchDeadlineSeconds = 30;

// The host plug-in's entry: 'init' registers the play plug-in "Playlist Handler" at index 6;
// 'clr ', 'prqt' and 'AppR' answer 0, every other message -50.
OSStatus LMPlaylistHandlerHostMain(LMFourCharCode message, void* block, void* refcon);
// The play plug-in's entry (an LMPlayPluginEntry).
OSStatus LMPlaylistHandlerCallback(LMFourCharCode message, void* params, void* refcon);

// 0 when the address's last path component, its query left out, ends in a playlist extension.
OSStatus LMPlaylistHandlerCanHandle(const char* url);

// The entry callback of a resolution: an 'HTTP' entry becomes the address of the LMPlaySpec at
// `destination` and ends the parse (-128); any other entry is passed over (0).
OSStatus LMPlaylistFirstWebEntry(LMFourCharCode kind, const LMPlaylistFileEntry* entry, const LMMediaInfoBasic* info,
                                 void* destination);

// The progress of a download, as the library context's 'prog' broadcast carries it.
struct LMPlaylistProgressReport {
    LMFourCharCode tag;  // 'mtsr'
    LMFourCharCode message;
    intptr_t arguments[5];
    uint8_t reserved[16];
};
static_assert(sizeof(LMPlaylistProgressReport) == 64, "the report is a 64-byte record");

// A download's progress record: the callback record (its refcon the library context), the
// up-time at which the download is given up, and an optional record every call is passed on to.
struct LMPlaylistFetchProgressRecord {
    LMCallbackProc proc;
    double deadline;
    LMCallbackProc* chained;
};
void LMPlaylistFetchProgressInit(LMPlaylistFetchProgressRecord* record, AppContext* context);
// Broadcasts the call as 'prog'; an 'idle' call past the deadline answers -128, stopping the
// download. `record` is the `proc` of an LMPlaylistFetchProgressRecord.
int32_t LMPlaylistFetchProgress(LMCallbackProc* record, LMFourCharCode message, intptr_t argument1,
                                intptr_t argument2, intptr_t argument3, intptr_t argument4, intptr_t argument5);

// Replaces the address of `spec` (a playlist's) by that of the playlist's first web entry, or by
// the address the download was redirected to. A playlist without a web entry leaves it as it
// is. The answer of the last resolution is kept for its address while it succeeded. -50 when
// the address the download ended at has no playlist extension, -108 without memory, -128 at the
// deadline, else the download's status.
OSStatus LMPlaylistHandlerResolve(AppContext* context, LMPlaySpec* spec);

// The play instance of a forwarded message: its third word is the handler that plays.
struct LMPlaylistPlayInstance {
    uintptr_t words[2];
    PlayerHandler* handler;
};
