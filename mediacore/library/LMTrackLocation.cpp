#include "mediacore/library/LMTrackLocation.h"

#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/runtime/LMFixedAllocator.h"

#include <cstring>

LMTrackLocation* LMTrackLocationCreate(LMTrack* track, LMFourCharCode kind, uint32_t dateAdded) {
    if (!LMTrackIsValid(track)) return nullptr;
    auto* location = static_cast<LMTrackLocation*>(LMFixedAllocatorAlloc(track->database->itemPools[kLMPoolLocations]));
    if (!location) return nullptr;
    std::memset(static_cast<void*>(location), 0, sizeof *location);
    location->track = track;
    location->kind = kind;
    location->dateAdded = dateAdded;
    location->locationID = LMNewObjectID();
    LMTrackLocation** tail = &track->locations;
    while (*tail) tail = &(*tail)->next;
    *tail = location;
    track->locationKinds = 0;
    return location;
}

void LMTrackLocationDelete(LMTrackLocation* location) {
    if (!location || !LMTrackIsValid(location->track)) return;
    LMTrack* track = location->track;
    for (LMTrackLocation** at = &track->locations; *at; at = &(*at)->next) {
        if (*at == location) {
            *at = location->next;
            break;
        }
    }
    track->locationKinds = 0;
    LMTrackLocationReleaseResources(location);
    LMFixedAllocatorFree(track->database->itemPools[kLMPoolLocations], location);
}

void LMTrackLocationReleaseResources(LMTrackLocation*) {}

LMFourCharCode LMTrackLocationGetFileType(const LMTrackLocation* location) { return location ? location->fileType : 0; }
