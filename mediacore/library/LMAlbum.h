#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMBitSet256;
struct LMDatabase;
struct LMStringPool;
struct LMPlaylistEntry;
struct LMTrack;

// One album entry of a database: a music or movie album, a podcast or Lumora U collection, a TV
// show, or the database's holding root where new tracks wait for the regrouping pass. It keeps
// its tracks in album order (disc, then track number; newest first for podcasts) and the keys
// by which tracks are matched to it. An element of the database's album item pool.
struct LMAlbum {
    uint32_t tag;  // 'albi'
    int32_t referenceCount;  // 1 at creation, +1 per track held and per lookup that returns it
    uint32_t objectID;
    int32_t revision;
    uint64_t persistentID;
    uint32_t words[2];  // given at creation, kept as they are
    LMDatabase* database;
    LMAlbum* next;  // the database's album list; the root is not in it
    LMAlbum* previous;
    LMTrack* firstTrack;
    LMTrack* lastTrack;
    uint32_t kind;
    uint32_t trackCount;
    uint8_t valueByte;  // given at creation, kept as it is
    uint8_t displayBytes[2];  // copied between albums with their tracks
    uint8_t sorted;  // the track list is in album order
    LMStringPool* namePool;  // a text of the album; released at disposal
    uint32_t nameText;
    uint8_t regroupMark;
    uint32_t mediaKindSummary;
    uint32_t sortData;
    uint8_t attributesComputed;
    uint8_t compilationAttribute;
    uint8_t oneArtistAttribute;
    uint8_t singleAttribute;
    uint8_t cacheByte;
    // Kinds 2, 3, 6: the album name (pool 1); kind 4: the show name (pool 14).
    uint32_t key1;
    // Kind 2: the grouping artist all tracks share (pool 2), else 0; kinds 3, 6: the collection's
    // podcast URL (pool 13) or 0; kind 4: the season number.
    uint32_t key2;
    // Kind 2: the album artist all tracks share (pool 2), else 0.
    uint32_t key3;
    uint8_t compilation;
};

inline constexpr uint32_t kLMAlbumTag = LMFourCC("albi");

enum : uint32_t {
    kLMAlbumKindRoot = 1,
    kLMAlbumKindMusic = 2,
    kLMAlbumKindPodcast = 3,
    kLMAlbumKindShow = 4,
    kLMAlbumKindLumoraU = 6,
};

// Database flags and options the album index reads.
inline constexpr uint32_t kLMDatabaseAlbumRegroupOff = 0x200000;
inline constexpr uint32_t kLMDatabaseKeepsDisplayBytes = 0x1000000;
inline constexpr uint32_t kLMDatabaseDropsDisplayBytes = 0x400000;
inline constexpr uint32_t kLMDatabaseRegrouping = 0x8000000;
inline constexpr uint8_t kLMDatabaseOptionNoRefile = 0x20;
inline constexpr uint8_t kLMDatabaseAlbumUpkeepSuspended = 0x8;

// Name options.
inline constexpr uint32_t kLMAlbumNameFromTracks = 0x1;
inline constexpr uint32_t kLMAlbumNameFallback = 0x2;
// Comparison options.
inline constexpr uint32_t kLMAlbumCompareReversed = 0x1;
inline constexpr uint32_t kLMAlbumCompareFirstReversed = 0x40;
inline constexpr uint32_t kLMAlbumCompareBookTrackName = 0x200;
inline constexpr uint32_t kLMAlbumCompareSecondReversed = 0x800;

bool LMAlbumIsValid(const LMAlbum* album);

// The holding root, retained; made on first use.
LMAlbum* LMDatabaseCopyAlbumIndex(LMDatabase* database);
// The keys are the database's; the album takes a reference on each. 'tdaa' announces it.
OSStatus LMAlbumCreate(LMDatabase* database, uint32_t nameKey, uint32_t groupingArtistKey, uint32_t albumArtistKey,
                       bool compilation, uint64_t persistentID, uint8_t valueByte, const uint32_t words[2],
                       LMAlbum** album);
OSStatus LMAlbumCreateShow(LMDatabase* database, uint32_t showNameKey, uint32_t season, uint64_t persistentID,
                           LMAlbum** album);
void LMAlbumRetain(LMAlbum* album);
// Disposes the album when its last reference goes.
void LMAlbumRelease(LMAlbum* album);

OSStatus LMAlbumAddTrack(LMTrack* track, LMAlbum* album);
OSStatus LMAlbumRemoveTrack(LMTrack* track);
LMTrack* LMAlbumGetFirstTrack(LMAlbum* album);
LMTrack* LMAlbumTrackGetNext(const LMTrack* track);
void LMAlbumSortTracks(LMAlbum* album);

// 0 with the album's name, 2 with a lone film's or show's track name, 6 with "Unknown"; the
// last two only with kLMAlbumNameFallback.
int LMAlbumGetNameText(LMAlbum* album, uint32_t options, UniChar* ustr);
OSStatus LMAlbumGetName(UniChar* ustr, LMAlbum* album, uint32_t options);
bool LMAlbumIsVariousArtists(LMAlbum* album);

// The album the track belongs in, retained; made when none matches.
OSStatus LMAlbumFindOrCreate(LMDatabase* database, LMTrack* track, bool musicRulesOnly, LMAlbum** album);
OSStatus LMTrackRegroupAlbum(LMTrack* track);
void LMTrackAlbumFieldsChanged(LMTrack* track, const LMBitSet256* changes);
void LMDatabaseRegroupAlbums(LMDatabase* database);

// Albums by a sort key's field list, then by object ID; a null album goes last.
int LMAlbumCompare(LMAlbum* a, LMAlbum* b, uint32_t key, uint32_t options = 0);
// Tracks of different albums by their albums, tracks of one album by their places in it.
int LMTrackCompareByAlbum(LMTrack* a, LMTrack* b, uint32_t key, uint32_t options = 0);
// Playlist entries by their tracks as above; an entry that left its playlist, a group and an
// entry without a track go last.
int LMEntryCompareByAlbum(LMPlaylistEntry* a, LMPlaylistEntry* b, uint32_t key, uint32_t options = 0);

const LMBitSet256* LMAlbumGroupingFieldSet();
const LMBitSet256* LMAlbumGroupingFieldSetWithYear();
const LMBitSet256* LMAlbumTrackOrderFieldSet();
