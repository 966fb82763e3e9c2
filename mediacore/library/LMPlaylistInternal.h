#pragma once

#include "mediacore/runtime/LMTypes.h"

struct LMPlaylist;
struct LMPlaylistEntry;
struct LMPlaylistGroup;

// Shared by the playlist record and entry code only.
LMPlaylistGroup* LMPlaylistNewGroup(LMPlaylist* playlist, const UniChar* name, uint64_t persistentID);
// Takes an entry off its track (deleting the track after its last entry when allowed), releases
// a group's names and returns the entry to its pool; the entry must already be unlinked.
void LMPlaylistDetachEntry(LMPlaylistEntry* entry, bool deleteTracks);
