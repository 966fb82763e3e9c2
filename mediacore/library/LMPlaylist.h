#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMDatabase;
struct LMPlaylist;

using LMPlaylistHandler = OSStatus (*)(LMPlaylist* playlist, LMFourCharCode selector, uintptr_t argument,
                                       uintptr_t refcon);

// A node of a database's playlist tree; the playlist code owns the rest of its record.
struct LMPlaylist {
    uint32_t tag;  // 'plst'
    LMDatabase* database;
    LMPlaylist* parent;
    LMPlaylist* firstChild;
    LMPlaylist* nextSibling;
    LMPlaylistHandler handler;
    uintptr_t handlerRefcon;
};

inline constexpr uint32_t kLMPlaylistTag = LMFourCC("plst");

// Tree order: first child, else next sibling, else the next sibling of the nearest ancestor.
LMPlaylist* LMPlaylistGetNext(LMPlaylist* playlist);
// Takes a root playlist (and its subtree) out of its database and frees it.
void LMPlaylistDispose(LMPlaylist* playlist);
// Reactions to preference changes; the playlist code gives them their work.
void LMPlaylistResortAndAnnounce(LMPlaylist* playlist);
void LMPlaylistNotifyChange(LMPlaylist* playlist, uint32_t change);
// Asks the smart playlists of a database to refresh; answers whether one was refreshed.
bool LMDatabaseRefreshSmartPlaylists(LMDatabase* database, bool stopAfterFirst);
