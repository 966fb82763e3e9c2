#pragma once

#include "mediacore/library/LMBitSet256.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMCommandList;
struct LMDatabase;
struct LMPlaylist;
struct SearchCriteriaList;

// The computed side of a playlist: its entries are the library's tracks that meet its criteria,
// optionally cut to a limit of time, size or count chosen in an order.
struct LMPlaylistSmartState {
    uint8_t smartFlags;  // kLMSmart…
    uint8_t validity;  // kLMSmartValidity…
    uint8_t previousValidity;
    uint8_t live;
    uint8_t limitEnabled;
    uint8_t criteriaEnabled;
    uint8_t frozen;  // never evaluated here
    uint8_t checkedOnly;
    uint8_t limitOrderReversed;
    SearchCriteriaList* criteria;  // one reference
    LMCommandList* commandList;  // released with the state
    uint32_t limitValue;
    uint8_t limitUnit;  // kLMSmartLimit…; other values: no limit
    uint32_t limitOrder;  // sort key; 0 is taken as 7
    uint32_t order;  // sort key without a limit; 0 is taken as 7
    LMBitSet256 criteriaFields;  // the fields the criteria read
    LMMessageReceiverRecord dependencyReceiver;  // hears the playlists the criteria name
    // What the last complete refresh read: the database's edit count after it and a print of the
    // settings and criteria it ran with (0: no refresh to go by).
    uint64_t refreshedEdits;
    uint64_t refreshedPrint;
};

inline constexpr uint8_t kLMSmartPlaylist = 0x1;
inline constexpr uint8_t kLMSmartManual = 0x2;  // not refreshed automatically
inline constexpr uint8_t kLMSmartNeedsRefresh = 0x4;
inline constexpr uint8_t kLMSmartRefreshing = 0x8;

enum : uint8_t {
    kLMSmartValidityUnknown = 0,
    kLMSmartValid = 1,
    kLMSmartBadCriterion = 2,
    kLMSmartMissingPlaylist = 3,
    kLMSmartCycle = 4,
    kLMSmartInvalidReference = 5,
    kLMSmartChecking = 6,
};

enum : uint8_t {
    kLMSmartLimitMinutes = 0,
    kLMSmartLimitMegabytes = 1,
    kLMSmartLimitItems = 2,
    kLMSmartLimitHours = 3,
    kLMSmartLimitGigabytes = 4,
};

// Makes the playlist smart with these criteria (retained; null for none) and notes the fields
// they read. Validity is checked afresh on the next use.
OSStatus LMPlaylistSetSmartCriteria(LMPlaylist* playlist, SearchCriteriaList* criteria);
// 1 when the contents changed.
int LMPlaylistRefreshSmart(LMPlaylist* playlist);
int LMPlaylistRefreshSmartIfNeeded(LMPlaylist* playlist, bool forced);
void LMPlaylistSetNeedsRefresh(LMPlaylist* playlist, bool value);
// 1 when some validity changed.
int LMPlaylistCheckSmartValidity(LMPlaylist* playlist, bool forced);
int LMDatabaseRecheckSmartValidity(LMDatabase* database, bool forced);
void LMPlaylistReleaseSmartState(LMPlaylistSmartState* state);
// The live reactions to the database's track broadcasts.
void LMPlaylistSmartHearDatabase(LMPlaylist* playlist, LMFourCharCode code, uintptr_t argument1, uintptr_t argument2);
// A track entry went from the playlist: a live smart playlist must be computed again.
void LMPlaylistSmartNoteEntryRemoved(LMPlaylist* playlist);
// Process-wide suspension of smart refreshes (nesting); a refresh holds it while it runs.
void LMSmartRefreshSuspend(bool suspend);
bool LMSmartRefreshIsSuspended();
