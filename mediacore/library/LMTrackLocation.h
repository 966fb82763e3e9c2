#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMTrack;

// One place a track's media can be read from. Only the fields the tracks and databases read so
// far are here; the location code fills in the rest of its record.
struct LMTrackLocation {
    LMTrackLocation* next;
    LMTrack* track;
    LMFourCharCode kind;  // 'FILE', 'MFIL', 'CD  ', 'HTTP', 'SHRD', 'DWNL', 'REMF', 'MBUF'
    uint32_t locationID;
    uint32_t dateAdded;  // seconds since 1904
    uint32_t state;  // 1: playable
    uint32_t playMark;
    int32_t useStamp;  // from the database's use sequence
    uint8_t probeRefused;
    uint64_t storeSongID;
    uint32_t duration;  // milliseconds; 0 unknown
    LMFourCharCode fileType;  // cached; 0 not known
};

// Made from the track's database's location pool and appended to the track's list.
LMTrackLocation* LMTrackLocationCreate(LMTrack* track, LMFourCharCode kind, uint32_t dateAdded);
// Takes the location off its track and returns it to its pool.
void LMTrackLocationDelete(LMTrackLocation* location);
// Releases what a location holds beyond its record (nothing yet).
void LMTrackLocationReleaseResources(LMTrackLocation* location);
LMFourCharCode LMTrackLocationGetFileType(const LMTrackLocation* location);
