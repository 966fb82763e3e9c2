/*
 * Adds a track for an HTTP location to a playlist: the database makes the track first, and the
 * playlist then gets an entry for it.
 */
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMTrackCopy.h"
#include "mediacore/library/LMTrackLocation.h"

#include <cstring>

LMPlaylistEntry* LMPlaylistAddTrackForURL(LMPlaylist* playlist, const char* location,
                                          const LMPlaylistEntryPosition* position) {
    if (!LMPlaylistIsValid(playlist) || !location || !*location || !LMDatabaseIsValid(playlist->database))
        return nullptr;
    // The scan stops one past the longest URL, so an overlong location shows as kLMLocationURLMax
    // + 1.
    LMTrackLocation* added =
        LMDatabaseAddHTTPTrack(playlist->database, int32_t(strnlen(location, kLMLocationURLMax + 1)), location, 0);
    if (!added) return nullptr;
    return LMPlaylistAddTrack(playlist, added->track, position, 0);
}
