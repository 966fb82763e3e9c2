#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct AppContext;
struct LMDatabase;
struct LMPlaylist;
struct LMTrack;
struct LMTrackLocation;

// The in-use hold (what LMDatabaseSetInUse does through the library services): the first take
// asks the handler with 'tdrt' and broadcasts 'tddr'; the last drop sends 'tdrl' and answers its
// status. Bits 0x4 and 0x8 are set only while the hold is held, so a refused take leaves them
// clear and the next take asks again.
OSStatus LMDatabaseHoldInUse(LMDatabase* database, bool inUse);
// Takes the hold for a change about to be made, stamping the database with the library revision.
void LMDatabaseMarkInUse(LMDatabase* database);
// Gives a purchased item's location the next use stamp.
void LMTrackLocationStampUse(LMTrackLocation* location, bool force);
// Dense from the database's start for transient sources, unique IDs for lasting libraries.
uint64_t LMDatabaseNextPersistentID(LMDatabase* database);
// Announces the changes since the last commit ('tdcm', 'tddh', 'cpcn'/'cpld') and clears them;
// a deferred commit runs once from the main loop however often it was asked for.
void LMDatabaseCommitChanges(LMDatabase* database, bool deferred);

// The main library database, found by a walk and cached (the library services' lookup).
LMDatabase* LMContextFindMainDatabase(AppContext* context);
LMDatabase* LMContextFindDatabaseByKeys(AppContext* context, uint32_t low, uint32_t high);
LMTrack* LMDatabaseFindTrackByPersistentID(LMDatabase* database, uint32_t low, uint32_t high);
// Reference: {database object ID, track ID, location ID}; location ID 0 gives the first.
LMTrackLocation* LMContextFindLocationByRef(AppContext* context, const void* reference);
// Every location of a database, track by track.
LMTrackLocation* LMDatabaseGetFirstTrackLocation(LMDatabase* database);
LMTrackLocation* LMTrackLocationGetNextInDatabase(LMTrackLocation* location);
bool LMTrackTestAttributeFlag(LMTrack* track);
void LMDatabaseBeginAllPoolAccess(LMDatabase* database);
void LMDatabaseEndAllPoolAccess(LMDatabase* database);

// Where a playlist goes in the tree: under `parent` (null: the top level) after `afterSibling`
// (null: first; kLMPlaylistAfterLast: after the last).
struct LMPlaylistPosition {
    LMPlaylist* parent;
    LMPlaylist* afterSibling;
};
inline LMPlaylist* const kLMPlaylistAfterLast = reinterpret_cast<LMPlaylist*>(intptr_t(-1));
// A null position appends at the end of the top level.
void LMDatabaseLinkPlaylist(LMPlaylist* playlist, const LMPlaylistPosition* position);
void LMDatabaseUnlinkPlaylist(LMPlaylist* playlist);
void LMDatabaseReleaseCachedBlocks(LMDatabase* database);
void LMMemFreeIfSet(void* block);
