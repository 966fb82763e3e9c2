#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMPlaylist;

// Whether a playlist is shown to the user and whether sharing clients are offered it.
struct LMPlaylistPresentation {
    bool hidden;
    bool notShared;
};

// Indexes of the context's playlist hide flags.
enum : int {
    kLMPlaylistHideFlagKind2,
    kLMPlaylistHideFlagKind3,
    kLMPlaylistHideFlagKind5,
    kLMPlaylistHideFlagKind6,
    kLMPlaylistHideFlagKind10,
    kLMPlaylistHideFlagKind18,
    kLMPlaylistHideFlagKind31,
    kLMPlaylistHideFlagRadio,
};

// The kind of a music-player device's source; no such source is made on this box.
inline constexpr LMFourCharCode kLMDatabaseKindMusicPlayer = LMFourCC("mpdv");

// -50 with the answer cleared for a record that is not a playlist.
OSStatus LMPlaylistGetPresentation(const LMPlaylist* playlist, LMPlaylistPresentation* out);
bool LMPlaylistIsHidden(const LMPlaylist* playlist);
// Whether entries going in or out make the sharing server rebuild the database's list of
// playlists: a playlist of the main library or a server source that is offered to clients.
bool LMPlaylistAffectsSharedLists(const LMPlaylist* playlist);
