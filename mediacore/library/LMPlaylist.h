#pragma once

#include "mediacore/library/LMBitSet256.h"
#include "mediacore/library/LMSmartPlaylist.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/runtime/LMArray.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct AppContext;
struct LMDatabase;
struct LMFixedAllocator;
struct LMIntHashMap;
struct LMItemIndex;
struct LMItemList;
struct MusicStorePlaylistTarget;
struct LMPlaylist;
struct LMPlaylistEntry;
struct LMPlaylistGroup;
struct LMTrack;
struct LMTrackLocation;
struct LMPlaylistPosition;

using LMPlaylistHandler = OSStatus (*)(LMPlaylist* playlist, LMFourCharCode selector, uintptr_t argument,
                                       uintptr_t refcon);
// Called with every database message after the playlist handled it.
using LMPlaylistObserver = void (*)(LMPlaylist* playlist, LMFourCharCode code, uintptr_t argument1,
                                    uintptr_t argument2, uintptr_t argument3);

// Shown fields and view flags, as the application stores them.
struct LMPlaylistViewSettings {
    LMBitSet256 fields;
    uint16_t viewFlags;
};

struct LMPlaylistDisplayRecord {
    uint32_t first;
    uint32_t second;
    uint16_t third;
};

// One cached order of a playlist: the list under a sort key and the fields it depends on.
struct LMPlaylistOrderRecord {
    uint32_t sortKey;
    uint32_t flags;  // the request flags kept: reverse, descending and include-groups
    uint8_t includeGroups;
    LMBitSet256 fields;
    LMItemList* list;
    LMItemIndex* index;  // built from the list on the first position lookup
};

// One list of a database: a tree of entries under the root group. Zero-filled records linked by
// hand (as the database tests do) take part in the tree and the commit broadcasts only.
struct LMPlaylist {
    uint32_t tag;  // 'plst'
    LMDatabase* database;
    LMPlaylist* parent;
    LMPlaylist* firstChild;
    LMPlaylist* nextSibling;
    int32_t descendantCount;
    LMPlaylistHandler handler;
    uintptr_t handlerRefcon;
    LMMessageSenderRecord sender;
    uint8_t contentsChanged;  // 'cpcn' is still owed

    AppContext* context;
    uint32_t objectID;
    uint64_t persistentID;
    uint32_t containerID;
    uint32_t pendingRemoval;
    LMFixedAllocator* trackEntries;
    LMFixedAllocator* groupEntries;
    LMPlaylistGroup* root;
    LMPlaylistGroup* temp;
    LMMessageReceiverRecord databaseReceiver;
    LMPlaylistObserver observer;
    LMBitSet256 dependentFields;
    LMBitSet256 defaultFields;
    LMStringPool names;
    uint32_t nameKey;
    uint64_t remoteID;
    uint32_t contentSignature;
    int32_t cachedTotal;
    int32_t shuffleGeneration;
    uint32_t specialKind;
    uint32_t flags;  // kLMPlaylist…
    uint8_t shown;
    LMFourCharCode kindCode;
    uint32_t creationDate;
    uint32_t modificationDate;
    uint16_t locked;
    uint64_t cachedTotalSize;
    uint32_t cachedTotalTime;
    uint32_t flags2;
    void* entryFilter;  // SearchCriteriaList; entries that do not meet it are filtered out
    uint16_t presentationHint;
    uint8_t sharedVisible;
    int32_t revision;
    uint32_t templateValue;
    uint32_t currentSortKey;  // 0 is taken as 1
    uint8_t reverse;
    LMPlaylistViewSettings viewSettings;
    LMPlaylistDisplayRecord displayRecords[16];
    uint32_t albumSortKey;
    uint32_t field126SortKey;
    uint8_t templateByte;
    LMIntHashMap* entryIndex;  // built on the first lookup by object ID
    // Cached orders, most recently used first; the front record mirrors the first of them.
    LMPlaylistOrderRecord frontOrder;
    LMArray orders;
    MusicStorePlaylistTarget* storeTarget;  // the store client's command target
    LMPlaylistSmartState smart;
    uint64_t entryEdits;  // the database's edit count at the last change of its entries
};

inline constexpr uint32_t kLMPlaylistTag = LMFourCC("plst");

// Playlist flags.
inline constexpr uint32_t kLMPlaylistNeverShuffled = 0x0001;
inline constexpr uint32_t kLMPlaylistKeepsGroups = 0x0002;
inline constexpr uint32_t kLMPlaylistDefaultOrder4 = 0x0004;
inline constexpr uint32_t kLMPlaylistLibrary = 0x0008;
inline constexpr uint32_t kLMPlaylistHidden = 0x0010;
inline constexpr uint32_t kLMPlaylistAddsLikeLibrary = 0x0040;
inline constexpr uint32_t kLMPlaylistUniqueTracks = 0x0100;
inline constexpr uint32_t kLMPlaylistRenamesEntryOnly = 0x0200;
inline constexpr uint32_t kLMPlaylistShownWhileNonEmpty = 0x1000;
inline constexpr uint32_t kLMPlaylistDisposing = 0x8000;
// Second flag word.
inline constexpr uint32_t kLMPlaylist2LastOfferCD = 0x10;
inline constexpr uint32_t kLMPlaylist2FromCreateFlag8 = 0x200;
inline constexpr uint32_t kLMPlaylist2Hidden = 0x2000;
inline constexpr uint32_t kLMPlaylist2FromTemplate = 0x10000;

// Entry flags.
inline constexpr uint32_t kLMEntryGroup = 0x02;
inline constexpr uint32_t kLMEntryUnchecked = 0x04;
inline constexpr uint32_t kLMEntryRemovalPending = 0x08;
inline constexpr uint32_t kLMEntryNamedGroupBits = 0x30;

// A track entry, or the common head of a group entry.
struct LMPlaylistEntry {
    LMPlaylist* playlist;  // null once removed
    LMPlaylistGroup* parent;
    LMPlaylistEntry* next;
    LMPlaylistEntry* previous;
    uint64_t persistentID;
    uint32_t objectID;  // 0 while torn down
    uintptr_t mark;
    LMTrack* track;  // a group's optional owned track
    LMPlaylistEntry* nextOfTrack;
    int32_t revision;
    uint8_t filterState;  // 0 not evaluated, 1 passes, 2 filtered out
    uint32_t flags;
    uint32_t shufflePosition;
};

struct LMPlaylistGroup : LMPlaylistEntry {
    LMPlaylistEntry* firstChild;
    LMPlaylistEntry* lastChild;
    int32_t groupCount;
    int32_t trackCount;
    uint32_t nameKey;
    uint32_t sortNameKey;
    uint8_t sortNameBuilt;
};

// Where an entry goes: in `group` (null: the root) after `afterSibling` (null: first;
// kLMEntryAfterLast: last). A null position is the end of the root group.
struct LMPlaylistEntryPosition {
    LMPlaylistGroup* group;
    LMPlaylistEntry* afterSibling;
};
inline LMPlaylistEntry* const kLMEntryAfterLast = reinterpret_cast<LMPlaylistEntry*>(intptr_t(-1));

// The parameters of LMDatabaseCreatePlaylist.
struct LMPlaylistCreateBlock {
    LMDatabase* database;
    LMPlaylist* templatePlaylist;
    const UniChar* name;  // UStr255 or null
    const LMPlaylistPosition* position;
    uint8_t isLibrary;
    uint8_t hidden;
    uint8_t templateInOwnOrder;
    uint16_t presentationHint;
    uint32_t specialKind;
};

// References: eight zero-filled words.
struct LMPlaylistRef {
    uint32_t words[8];
};

bool LMPlaylistIsValid(const LMPlaylist* playlist);
bool LMPlaylistEntryIsValid(const LMPlaylistEntry* entry);

// Creation and disposal.
OSStatus LMPlaylistCreate(LMDatabase* database, LMFourCharCode kindCode, uint32_t createFlags,
                          const LMPlaylistPosition* position, LMPlaylist** out);
OSStatus LMDatabaseCreatePlaylist(const LMPlaylistCreateBlock* block, LMPlaylist** out);
OSStatus LMDatabaseCreateNamedPlaylist(LMDatabase* database, const UniChar* name, bool isLibrary, LMPlaylist** out);
void LMPlaylistPublish(LMPlaylist* playlist);
// Child playlists move up to this one's place; tracks that lose their last entry are deleted
// only with detachTracks.
void LMPlaylistDispose(LMPlaylist* playlist, bool detachTracks);

// Handlers.
void LMPlaylistSetHandler(LMPlaylist* playlist, LMPlaylistHandler handler, uintptr_t refcon);
OSStatus LMPlaylistDefaultHandler(LMPlaylist* playlist, LMFourCharCode selector, uintptr_t data, uintptr_t refcon);
OSStatus LMPlaylistStandardHandler(LMPlaylist* playlist, LMFourCharCode selector, uintptr_t data, uintptr_t refcon);
// The 'plai' and 'plal' offer: {target playlist, location kind, file reference}.
struct LMPlaylistOfferBlock {
    LMPlaylist* target;
    LMFourCharCode locationKind;
    LMFourCharCode fileType;
    const void* file;
};
// Routes through the database handler as 'tdpp'.
OSStatus LMPlaylistSendMessage(LMPlaylist* playlist, LMFourCharCode selector, uintptr_t data);
OSStatus LMPlaylistGetDefaultViewSettings(LMPlaylist* playlist, LMPlaylistViewSettings* out);

// Names and settings.
OSStatus LMPlaylistGetName(LMPlaylist* playlist, UniChar* ustr);
OSStatus LMPlaylistSetName(LMPlaylist* playlist, const UniChar* ustr);
OSStatus LMPlaylistSetViewSettings(LMPlaylist* playlist, const LMPlaylistViewSettings* settings);
OSStatus LMPlaylistCopySettings(const LMPlaylist* from, LMPlaylist* to);
OSStatus LMDatabaseMakeUniquePlaylistName(LMDatabase* database, const UniChar* base, const UniChar* numbered,
                                          UniChar* out);

// Lookups.
LMPlaylist* LMDatabaseGetLibraryPlaylist(LMDatabase* database);
LMPlaylist* LMDatabaseFindPlaylistByPersistentID(LMDatabase* database, uint64_t persistentID);
LMPlaylist* LMDatabaseFindPlaylistBySpecialKind(LMDatabase* database, uint32_t kind, const UniChar* name);
LMPlaylist* LMContextFindPlaylistByID(AppContext* context, uint32_t objectID);
void LMPlaylistGetRef(const LMPlaylist* playlist, LMPlaylistRef* out);
void LMPlaylistEntryGetRef(const LMPlaylistEntry* entry, LMPlaylistRef* out);
LMPlaylist* LMContextFindPlaylistByRef(AppContext* context, const LMPlaylistRef* reference);
LMPlaylistEntry* LMContextFindEntryByRef(AppContext* context, const LMPlaylistRef* reference);
bool LMPlaylistIsSharedSpecial(const LMPlaylist* playlist);
// Whether the user is shown the playlist (LMPlaylistPresentation.h decides).
bool LMPlaylistIsVisible(const LMPlaylist* playlist);
LMPlaylistEntry* LMTrackGetBestEntry(LMTrack* track);

// Change stamping and the content-changed announcements.
void LMPlaylistStamp(LMPlaylist* playlist);
void LMPlaylistNoteContentChanged(LMPlaylist* playlist);

// Entries.
LMPlaylistEntry* LMPlaylistAddTrack(LMPlaylist* playlist, LMTrack* track, const LMPlaylistEntryPosition* position,
                                    uint64_t persistentID);
// The database's track whose first location is `location` (UTF-8), else a new HTTP track with
// that location, and a new entry for it at `position`; null on failure.
LMPlaylistEntry* LMPlaylistAddTrackForURL(LMPlaylist* playlist, const char* location,
                                          const LMPlaylistEntryPosition* position);
LMPlaylistGroup* LMPlaylistInsertGroup(LMPlaylist* playlist, const UniChar* name,
                                       const LMPlaylistEntryPosition* position, uint32_t options,
                                       uint64_t persistentID);
LMPlaylistEntry* LMPlaylistCopyEntry(LMPlaylistEntry* entry, LMPlaylist* to, const LMPlaylistEntryPosition* position,
                                     uint32_t options);
OSStatus LMPlaylistEntryRemove(LMPlaylistEntry* entry);
OSStatus LMPlaylistEntryMove(LMPlaylistEntry* entry, const LMPlaylistEntryPosition* position);
void LMPlaylistEntrySetMark(LMPlaylistEntry* entry, uintptr_t mark);
bool LMPlaylistEntryIsMarked(const LMPlaylistEntry* entry, bool includeAncestors);
OSStatus LMPlaylistMoveMarkedEntries(LMPlaylist* playlist, const LMPlaylistEntryPosition* position);
inline constexpr OSStatus kLMPlaylistWalkSkipChildren = 7000;
using LMPlaylistEntryVisitor = OSStatus (*)(LMPlaylistEntry* entry, int phase, void* data);
OSStatus LMPlaylistEntryWalk(LMPlaylistEntry* entry, LMPlaylistEntryVisitor visitor, void* data);
OSStatus LMPlaylistEntryGetName(LMPlaylistEntry* entry, UniChar* ustr);
OSStatus LMPlaylistEntrySetName(LMPlaylistEntry* entry, const UniChar* ustr);
// A group's name without its sort prefix (its name when nothing is left); a track's sort name.
OSStatus LMPlaylistEntryGetSortName(LMPlaylistEntry* entry, UniChar* ustr);
void LMPlaylistEntryNotify(LMPlaylistEntry* entry, uintptr_t data);
bool LMPlaylistEntryIsUnchecked(const LMPlaylistEntry* entry);
bool LMPlaylistEntryPassesFilter(LMPlaylistEntry* entry);
LMPlaylistEntry* LMPlaylistFirstTrackEntry(LMPlaylist* playlist);
LMPlaylistEntry* LMPlaylistNextTrackEntry(LMPlaylistEntry* entry);
LMPlaylistEntry* LMPlaylistFindEntryByID(LMPlaylist* playlist, uint32_t objectID);
OSStatus LMPlaylistNoteModified(LMPlaylist* playlist, uintptr_t value);
OSStatus LMPlaylistApplyPendingRemovals(LMPlaylist* playlist);
int32_t LMPlaylistGetTrackCount(const LMPlaylist* playlist);
// The block size the track-entry pool takes before a new entry, for a root holding `count`.
uint32_t LMPlaylistEntryBlockCount(int32_t count);
// Removes every entry of a track that is going (its deletion is already under way).
void LMTrackRemoveEntries(LMTrack* track);

// Tree order: first child, else next sibling, else the next sibling of the nearest ancestor.
LMPlaylist* LMPlaylistGetNext(LMPlaylist* playlist);
// Reactions to preference changes; the ordering code gives them their work.
void LMPlaylistResortAndAnnounce(LMPlaylist* playlist);
void LMPlaylistNotifyChange(LMPlaylist* playlist, uint32_t change);
// Asks the smart playlists of a database to refresh; answers whether one was refreshed.
bool LMDatabaseRefreshSmartPlaylists(LMDatabase* database, bool stopAfterFirst);
// Forced, every smart playlist that is not frozen is computed again, needed or not.
bool LMDatabaseRefreshSmartPlaylists(LMDatabase* database, bool forced, bool stopAfterFirst);
// A track that became cloud only keeps its entries everywhere: no playlist drops such tracks,
// so this removes nothing.
void LMPlaylistsRemoveCloudOnlyTrack(LMTrack* track);
// Tests watch the call through this hook (null: none).
void LMSetCloudOnlyRemovalHook(void (*hook)(LMTrack* track));
// Tests set the file class of an offered file (a const LMFileRef*, or null) through this; null
// (the default) classifies the file itself (LMFileClassify).
using LMPlaylistFileClassSource = uint32_t (*)(const void* file);
void LMSetPlaylistFileClassSource(LMPlaylistFileClassSource source);
