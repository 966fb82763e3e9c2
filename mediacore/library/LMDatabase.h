#pragma once

#include "mediacore/library/LMStringPool.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>
#include <memory>

struct AppContext;
struct LMAlbum;
struct LMArtist;
struct LMDatabase;
struct LMFixedAllocator;
struct LMIntHashMap;
struct LMPlaylist;
struct LMTrack;
struct LMTrackLocation;
class LMShRemoteLibraryInfo;

// Ten words passed with a handler message, zeroed by the sender. Words that carry locations,
// tracks, playlists or out pointers are pointer-sized, so every word is.
struct LMDatabaseMessageBlock {
    uintptr_t words[10];
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words); }
    // Flag bytes that shared a 32-bit word keep to one word of their own.
    uint8_t* wordBytes(int word) { return reinterpret_cast<uint8_t*>(&words[word]); }
};

using LMDatabaseHandler = OSStatus (*)(LMDatabase* database, LMFourCharCode message, void* block,
                                       uintptr_t refcon);

inline constexpr int kLMDatabaseStringPoolCount = 78;
inline constexpr int kLMDatabaseItemPoolCount = 11;
// Item pools, 0-based.
enum : int {
    kLMPoolTracks = 0,
    kLMPoolLocations = 1,
    kLMPoolTrackExtraInfo = 2,
    kLMPoolLocationExtension1 = 3,
    kLMPoolTrackShowInfo = 4,
    kLMPoolLocationExtension2 = 5,
    kLMPoolLocationExtension3 = 6,
    kLMPoolAlbumEntries = 7,
    kLMPoolArtistEntries = 8,
    kLMPoolTrackPlayInfo = 9,
    kLMPoolSmallRecords = 10,
};
inline constexpr uint32_t kLMDatabaseTag = LMFourCC("tdat");

// The area a source keeps about its remote address; a nonzero first word means it has one.
struct LMDatabaseRemoteRegion {
    uint16_t addressFamily;
    uint8_t bytes[1046];
};

// One edit of a track's own values: the track and the edit count its latest edit reached.
struct LMDatabaseTrackEdit {
    uint64_t edit;
    LMTrack* track;
};
inline constexpr uint32_t kLMDatabaseTrackEditsKept = 32;

// One source of media in the library context.
struct LMDatabase {
    LMDatabase* next;
    uint32_t tag;
    LMFourCharCode kind;
    AppContext* context;
    uint64_t persistentID;
    uint32_t objectID;
    int32_t useSequence;
    uint32_t trackCount;
    uint32_t locationCount;
    int32_t playlistCount;
    LMPlaylist* rootPlaylist;
    LMTrack* firstTrack;
    LMTrack* lastTrack;
    uint32_t flags;
    uint16_t inUseCount;
    uint32_t state;
    LMFixedAllocator* itemPools[kLMDatabaseItemPoolCount];
    LMDatabaseHandler handler;
    uintptr_t handlerRefcon;
    LMMessageSenderRecord sender;
    LMMessageReceiverRecord receiver;
    LMStringPool stringPools[kLMDatabaseStringPoolCount];
    LMIntHashMap* trackByID;
    LMIntHashMap* trackByPersistentID;
    LMIntHashMap* trackByRemoteID;
    LMIntHashMap* trackBySecondaryID;
    LMIntHashMap* locationIndex;
    void* orderedMaps[4];  // locations by store song ID, external ID and the two cloud IDs
    void* moreMaps[2];
    void* stringMap;
    void* scratch;  // released whenever a track is added
    LMDatabaseRemoteRegion remoteRegion;
    uint64_t nextPersistentID;
    uint8_t options;  // 0x2: local context; 0x4: store or remote-control source
    uint8_t locationDeleteMark;
    uint32_t mediaKindsShared;
    uint32_t activityStamp;
    int32_t revision;  // the largest revision stamped into any of its objects
    uint32_t smartRefreshSuspend;
    std::shared_ptr<LMShRemoteLibraryInfo> remoteInfo[3];  // kinds 1, 2, 3
    void* sourceOwner;
    void* cachedBlocks[2];
    // Album index (LMAlbum.h): the holding root, which its holders keep alive, and the albums,
    // oldest first.
    LMAlbum* albumRoot;
    LMAlbum* firstAlbum;
    LMAlbum* lastAlbum;
    uint32_t albumCount;
    uint8_t albumUpkeepFlags;  // kLMDatabaseAlbumUpkeepSuspended
    // Artist index (LMArtist.h): the catch-all and special entries, and the named entries.
    LMArtist* catchAllArtist;
    LMArtist* specialArtist;
    LMArtist* firstArtist;
    LMArtist* lastArtist;
    uint32_t artistCount;
    // 2 when the sharing server must rebuild its list of this database's playlists.
    uint8_t sharedLists;
    // Counts every edit of a track, a location or a playlist's entries; a reader that saw the
    // same count before has nothing new to read (smart playlists skip their refresh on it).
    uint64_t edits;
    // The tracks whose own values were edited since the count `trackEditsFrom`, oldest first: a
    // reader that last looked at a count no lower than that finds here every track it must look
    // at again, beside the playlists whose entries changed since (`LMPlaylist::entryEdits`). Any
    // other edit (tracks coming or going) starts the journal afresh; when it is full its oldest
    // edit goes. A ring: `trackEditCount` edits from `trackEditFirst` on.
    uint64_t trackEditsFrom;
    uint32_t trackEditFirst;
    uint32_t trackEditCount;
    LMDatabaseTrackEdit trackEdits[kLMDatabaseTrackEditsKept];
};

// Database flags.
inline constexpr uint32_t kLMDatabaseMainLibrary = 0x1;
inline constexpr uint32_t kLMDatabaseReadOnlySource = 0x2;
inline constexpr uint32_t kLMDatabaseInUse = 0x4;
inline constexpr uint32_t kLMDatabaseChanged = 0x8;
inline constexpr uint32_t kLMDatabaseDisposing = 0x200;
inline constexpr uint32_t kLMDatabaseIdleRunning = 0x400;
inline constexpr uint32_t kLMDatabaseSmartRefreshMarked = 0x800;
inline constexpr uint32_t kLMDatabaseServer = 0x4000;
inline constexpr uint32_t kLMDatabaseArtistIndexFrozen = 0x4000000;

bool LMDatabaseIsValid(const LMDatabase* database);

OSStatus LMDatabaseCreate(AppContext* context, LMFourCharCode kind, LMDatabase** database);
void LMDatabaseSetHandler(LMDatabase* database, LMDatabaseHandler handler, uintptr_t refcon);
void LMDatabasePublish(LMDatabase* database);
void LMDatabaseDispose(LMDatabase* database);
void LMDatabaseSendWillClose(LMDatabase* database);
// -50 for a record that is not a database, else the handler's answer.
OSStatus LMDatabaseSendMessage(LMDatabase* database, LMFourCharCode message, void* block);
inline OSStatus LMDatabaseCallHandler(LMDatabase* database, LMFourCharCode message, void* block) {
    return LMDatabaseSendMessage(database, message, block);
}
OSStatus LMDatabaseDefaultHandler(LMDatabase* database, LMFourCharCode message, void* block);

void LMDatabaseSetState(LMDatabase* database, uint32_t state, uintptr_t argument);
uint32_t LMDatabaseGetState(const LMDatabase* database);
// The broadcast of a state 0..6, else 0.
LMFourCharCode LMDatabaseStateBroadcast(uint32_t state);
bool LMDatabaseIsBusy(const LMDatabase* database);
bool LMDatabaseIsInUse(const LMDatabase* database);
void LMDatabaseMarkChanged(LMDatabase* database);
// An edit that is not of one track's own values.
inline void LMDatabaseNoteEdit(LMDatabase* database) {
    if (!database) return;
    ++database->edits;
    database->trackEditsFrom = database->edits;
    database->trackEditFirst = 0;
    database->trackEditCount = 0;
}
// A change of a playlist's entries, kept in the playlist (`LMPlaylist::entryEdits`); the journal of
// track edits goes on, as readers of tracks know which playlists they read.
void LMDatabaseNotePlaylistEdit(LMPlaylist* playlist);
// An edit of one track's texts, numbers, flags or locations, and of nothing else.
void LMDatabaseNoteTrackEdit(LMTrack* track);
// The tracks edited since the edit count `since`, oldest first and possibly more than once, into
// `tracks` (room for kLMDatabaseTrackEditsKept); false when the journal does not reach back that
// far, or something other than tracks and playlists' entries was edited since.
bool LMDatabaseCopyTracksEditedSince(const LMDatabase* database, uint64_t since, LMTrack** tracks, uint32_t* count);
void LMDatabaseMarkSmartRefresh(LMDatabase* database);
void LMDatabaseClearTrackMarks(LMDatabase* database);

LMDatabase* LMContextGetFirstDatabase(AppContext* context);
LMDatabase* LMDatabaseGetNext(LMDatabase* database);
LMDatabase* LMContextFindDatabaseByKind(AppContext* context, LMFourCharCode kind);
LMDatabase* LMContextFindDatabaseByObjectID(AppContext* context, const void* reference);
// Reference: {database object ID, track ID}.
LMTrack* LMContextFindTrackByRef(AppContext* context, const void* reference);
LMTrack* LMDatabaseFindTrackByID(LMDatabase* database, uint32_t trackID);
void LMDatabaseGetRef(const LMDatabase* database, void* reference);
// References are 32 bytes.
inline constexpr size_t kLMReferenceSize = 32;
void LMTrackLocationGetRef(const LMTrackLocation* location, void* reference);
LMPlaylist* LMDatabaseGetFirstPlaylist(const LMDatabase* database);
void LMContextIdleDatabases(AppContext* context);
