#pragma once

#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMDatabase;
struct LMPlaylist;
struct LMTrack;

using LMPlaylistHandler = OSStatus (*)(LMPlaylist* playlist, LMFourCharCode selector, uintptr_t argument,
                                       uintptr_t refcon);

// A node of a database's playlist tree; the playlist code owns the rest of its record.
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
    uint8_t contentsChanged;  // set by changes to its entries, cleared by the commit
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
// Takes a track that became cloud only out of the playlists that keep no cloud-only tracks;
// the playlist code decides by their flags (nothing is removed until then).
void LMPlaylistsRemoveCloudOnlyTrack(LMTrack* track);
// Tests watch the removal through this hook (null: none).
void LMSetCloudOnlyRemovalHook(void (*hook)(LMTrack* track));
