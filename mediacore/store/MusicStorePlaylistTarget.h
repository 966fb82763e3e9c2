#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstdint>

struct LMPlaylist;

// The store client's command target that every playlist owns: the playlist's reference and the
// commands queued for it.
struct MusicStorePlaylistTarget {
    uint32_t state;  // 1 once initialised
    uint32_t reference[8];  // the playlist's reference, zero without one
    pf::Value commands;  // an array once a playlist is set
};

// Zeroes the target and marks it initialised.
void MusicStorePlaylistTargetInit(MusicStorePlaylistTarget* target);
// Stores the playlist's reference (zeros for null) and gives the target an empty command
// array; -108 when the target cannot take it.
OSStatus MusicStorePlaylistTargetSetPlaylist(MusicStorePlaylistTarget* target, LMPlaylist* playlist);
// A target made by MusicStorePlaylistTargetCreate, or null when memory runs out.
MusicStorePlaylistTarget* MusicStorePlaylistTargetCreate();
// Destroys and frees a target made by MusicStorePlaylistTargetCreate; null is ignored.
void MusicStorePlaylistTargetDestroy(MusicStorePlaylistTarget* target);
