#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/runtime/LMMemory.h"

#include <cstring>

namespace {

// A walk over the database's tracks until the database keeps an index of URL locations.
LMTrack* findTrackWithLocation(LMDatabase* database, const char* location) {
    for (LMTrack* track = database->firstTrack; track; track = track->next) {
        char* text = nullptr;
        if (LMTrackGetFirstLocationURL(track, &text) != kLMNoErr || !text) continue;
        const bool same = std::strcmp(text, location) == 0;
        LMMemFree(text);
        if (same) return track;
    }
    return nullptr;
}

}  // namespace

LMPlaylistEntry* LMPlaylistAddTrackForURL(LMPlaylist* playlist, const char* location,
                                          const LMPlaylistEntryPosition* position) {
    if (!LMPlaylistIsValid(playlist) || !location || !*location || !LMDatabaseIsValid(playlist->database))
        return nullptr;
    LMDatabase* database = playlist->database;
    LMTrack* track = findTrackWithLocation(database, location);
    if (!track) {
        track = LMTrackCreate(database, kLMLocationHTTP, nullptr, nullptr, 0, 0);
        if (!track) return nullptr;
        if (!track->locations || LMTrackLocationSetLocationString(track->locations, location) != kLMNoErr) {
            (void)LMTrackRequestDelete(track);
            return nullptr;
        }
    }
    return LMPlaylistAddTrack(playlist, track, position, 0);
}
