#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMAlbum;
struct LMBitSet256;
struct LMDatabase;
struct LMTrack;

// One artist entry of a database: the tracks that share a grouping artist (the album artist, or
// the artist without one), kept in album order. New tracks wait in the catch-all entry until the
// grouping pass files them. An element of the database's artist item pool.
struct LMArtist {
    uint32_t tag;  // 'atsi'
    int32_t referenceCount;  // 1 at creation; each member track holds one
    uint32_t objectID;
    int32_t revision;
    uint64_t persistentID;
    uint64_t secondID;
    uint32_t externalIDs[2];
    uint32_t externalIDsCopy[2];  // origin 6 only
    LMDatabase* database;
    LMArtist* next;  // the database's named entries
    LMArtist* previous;
    LMTrack* firstTrack;
    LMTrack* lastTrack;
    uint32_t trackCount;
    uint32_t kind;
    uint8_t origin;  // 0 for entries made from tracks
    uint8_t sorted;
    uint8_t orderValid;
    LMAlbum* album;  // a counted album entry, released with the artist
    uint8_t touched;  // scratch mark of the grouping pass
    uint32_t nameKey;  // pool 2
    uint32_t sortNameKey;  // pool 76
};

inline constexpr uint32_t kLMArtistTag = LMFourCC("atsi");

enum : uint32_t {
    kLMArtistKindCatchAll = 1,
    kLMArtistKindNamed = 2,
    kLMArtistKindSpecial = 1000,
    kLMArtistKindUnlisted = 1001,
};

bool LMArtistIsValid(const LMArtist* artist);

// The catch-all entry with one reference added; made on first use without an announcement.
LMArtist* LMDatabaseGetCatchAllArtist(LMDatabase* database);
// Takes over one reference on each key (pools 2 and 76). 't2aa' announces it.
OSStatus LMArtistCreate(LMDatabase* database, uint32_t nameKey, uint32_t sortNameKey, uint64_t persistentID,
                        uint8_t origin, const uint32_t externalIDs[2], LMArtist** artist);
void LMArtistRetain(LMArtist* artist);
void LMArtistRelease(LMArtist* artist);

// The entry of the track's grouping artist, with one reference for the caller; the hint is
// tried first.
OSStatus LMDatabaseFindOrCreateArtist(LMDatabase* database, LMTrack* track, LMArtist* hint, LMArtist** artist);
OSStatus LMArtistAddTrack(LMTrack* track, LMArtist* artist);
OSStatus LMArtistRemoveTrack(LMTrack* track);
OSStatus LMTrackUpdateArtist(LMTrack* track);
void LMArtistTrackChanged(LMTrack* track, const LMBitSet256* changes);
void LMDatabaseGroupArtists(LMDatabase* database);
void LMArtistSortTracks(LMArtist* artist);
void LMArtistRefreshNames(LMArtist* artist);

uint64_t LMArtistGetPersistentID(const LMArtist* artist);
uint64_t LMArtistGetSecondID(const LMArtist* artist);

const LMBitSet256* LMArtistGroupingFieldSet();
const LMBitSet256* LMArtistOrderFieldSet();
