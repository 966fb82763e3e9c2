#pragma once

#include "mediacore/library/LMBitSet256.h"
#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstdint>

struct AppContext;
struct LMAlbum;
struct LMArtist;
struct LMDatabase;
struct LMPlaylistEntry;
struct LMTrackLocation;
struct LMStringPool;
class LMString;

// Extension records start as shared all-zero defaults and are allocated on the first write.
struct LMTrackExtraInfo {
    uint8_t flags;  // 0x1: allocated
    uint8_t storedKindCode;  // 1..27, 0 none
    uint32_t mediaWord;
    float floats[2];
    uint32_t storedMediaKind;  // overrides the derived kind
    uint32_t text87;
    uint32_t podcastURL;
    uint32_t contentRating;
    uint32_t contentDescription;
    uint32_t longText86;
    uint32_t longText127;
    uint32_t text124;
    uint32_t sharedMatchText;
    uint32_t text26;
    uint32_t mediaWords[4];  // the artwork identifiers of the media information
};

struct LMTrackShowInfo {
    uint8_t flags;
    uint32_t episodeSort;
    uint32_t seasonNumber;
    uint32_t field91Words[4];
    uint32_t word;
    uint32_t movieInfo;
    uint32_t showName;
    uint32_t networkName;
    uint32_t episodeNumber;
};

struct LMTrackPlayInfo {
    uint8_t flags;
    uint32_t startTime;
    uint32_t stopTime;
    uint32_t bookmark;
    uint32_t word;
    uint32_t bookmarkDate;  // GMT seconds since 1904
};

// A node of a track's text list.
struct LMTrackTextNode {
    LMTrackTextNode* next;
    uint32_t key;  // string pool 23
};

// One media item of a database. Texts are keys into the database's string pools.
struct LMTrack {
    // What a sort reads of every track comes first, so that comparing two tracks touches one or
    // two cache lines of each.
    uint32_t trackID;
    uint32_t flags;
    LMDatabase* database;
    LMTrackExtraInfo* extraInfo;
    uint32_t sortOrdinals[7];
    uint32_t mediaKind;
    uint16_t trackNumber;
    uint16_t discNumber;
    uint64_t persistentID;
    uint8_t fieldCache[4];
    uint8_t sortResolved[6];
    uint32_t name;
    uint32_t artist;
    uint32_t albumArtist;
    uint32_t albumName;
    uint32_t sortName;
    uint32_t sortAlbum;
    uint32_t sortArtist;
    uint32_t sortAlbumArtist;
    uint32_t sortComposer;
    uint32_t sortShowName;
    uint32_t selectionMark;
    LMTrack* next;
    LMTrack* previous;
    LMAlbum* album;
    LMTrack* albumNext;
    LMTrack* albumPrevious;
    LMArtist* artistGroup;
    LMTrack* groupNext;
    LMTrack* groupPrevious;
    LMTrackLocation* locations;
    LMPlaylistEntry* entries;
    LMTrackShowInfo* showInfo;
    LMTrackPlayInfo* playInfo;
    uint8_t cloudState;
    uint8_t cloudSubState;
    uint32_t cloudStatus;
    uint32_t cloudStatusData;
    uint8_t classByte;
    uint8_t locationKinds;
    uint8_t textListCount;
    uint8_t mark;
    uint16_t flags2;
    uint8_t preferredState;
    int32_t revision;
    uint32_t grouping;
    uint32_t composer;
    uint32_t genre;
    uint32_t description;
    uint32_t eqPreset;
    uint32_t comment;
    uint32_t category;
    uint32_t text21;
    uint32_t attributeMarker;
    uint16_t relativeVolume;
    int16_t year;
    int8_t rating;
    uint8_t ratingComputed;
    uint16_t trackCount;
    uint16_t discCount;
    uint32_t playCount;
    uint32_t playCountExtra;
    uint32_t datePlayed;
    uint32_t skipCount;
    uint32_t skipCountExtra;
    uint32_t lastSkipDate;
    uint16_t beatsPerMinute;
    uint64_t storePersistentID;
    uint64_t originDatabaseID;
    uint64_t secondaryID;
    LMTrackTextNode* textList;
    LMBitSet256 pendingChanges;
    pf::Value extraProperties;
};

// Track flags.
inline constexpr uint32_t kLMTrackLinked = 0x1;
inline constexpr uint32_t kLMTrackDisabled = 0x4;
inline constexpr uint32_t kLMTrackDisposing = 0x200;
inline constexpr uint32_t kLMTrackCompilation = 0x400;
inline constexpr uint32_t kLMTrackSharedItem = 0x800;
inline constexpr uint32_t kLMTrackBookmarkable = 0x10000;
inline constexpr uint32_t kLMTrackHasVideo = 0x40000;
inline constexpr uint32_t kLMTrackLumoraU = 0x40000000;
inline constexpr uint32_t kLMTrackPodcast = 0x80000000;
// Second flag word.
inline constexpr uint16_t kLMTrack2Episode = 0x1;
inline constexpr uint16_t kLMTrack2Played = 0x4;
inline constexpr uint16_t kLMTrack2OpenDuration = 0x10;
inline constexpr uint16_t kLMTrack2Changed = 0x100;

inline constexpr int kLMTrackTextListMax = 249;

// Text fields with the common accessor family.
enum class LMTrackText {
    name,
    albumName,
    artist,
    albumArtist,
    grouping,
    composer,
    genre,
    description,
    eqPreset,
    comment,
    category,
    text21,
    showName,
    networkName,
    episodeNumber,
    contentDescription,
    contentRating,
    text124,
};

// Life cycle.
// Without an album or artist entry of the caller's, the track waits in the database's album
// root and catch-all artist entry until it is grouped.
LMTrack* LMTrackCreate(LMDatabase* database, LMFourCharCode locationKind, LMAlbum* album, LMArtist* artist,
                       uint32_t dateAdded, uint64_t persistentID);
void LMTrackLink(LMTrack* track);
OSStatus LMTrackRequestDelete(LMTrack* track);
void LMTrackDispose(LMTrack* track);
void LMTrackReleaseTexts(LMTrack* track);
bool LMTrackEnsureExtraInfo(LMTrack* track);
bool LMTrackEnsureShowInfo(LMTrack* track);
bool LMTrackEnsurePlayInfo(LMTrack* track);
// Points the three extension records at the shared defaults without freeing anything (a record
// copied from another track).
void LMTrackUseDefaultExtensions(LMTrack* track);
bool LMTrackIsValid(const LMTrack* track);
// The item-pool block size for a database holding `trackCount` tracks.
uint32_t LMTrackPoolBlockCount(uint32_t trackCount);

// Changes.
void LMTrackNoteChanged(LMTrack* track, const LMBitSet256* changes);
void LMTrackNoteChangedProperty(LMTrack* track, uint32_t property);
void LMTrackApplyMediaKindFlags(LMTrack* track, uint32_t mediaKind);

// Media kind and predicates.
uint32_t LMTrackGetMediaKind(LMTrack* track, int recompute);
bool LMTrackIsKeptOutOfLibrary(LMTrack* track);
bool LMTrackIsDisabledForPlay(const LMTrack* track);
bool LMTrackIsVideo(LMTrack* track);
bool LMTrackIsPodcastOrLumoraU(LMTrack* track);
bool LMTrackIsPodcast(LMTrack* track);
uint8_t LMTrackGetLocationKinds(LMTrack* track);
AppContext* LMTrackGetContext(const LMTrack* track);

// Texts: the common family. A getter empties the UStr255 first.
OSStatus LMTrackGetText(LMTrack* track, LMTrackText field, UniChar* ustr);
// Needs an open access on the field's pool.
OSStatus LMTrackGetTextChars(LMTrack* track, LMTrackText field, const UniChar** characters, int32_t* length);
// The pool and key a text field is stored under (key 0: the empty text).
OSStatus LMTrackGetTextKey(LMTrack* track, LMTrackText field, LMStringPool** pool, uint32_t* key);
// Records the field's change set; -108 with the track unchanged when an extension record cannot
// be made.
OSStatus LMTrackSetText(LMTrack* track, LMTrackText field, const UniChar* ustr);
// Replaces the text without recording a change.
OSStatus LMTrackSetTextQuietly(LMTrack* track, LMTrackText field, const UniChar* ustr);
OSStatus LMTrackGetName(LMTrack* track, UniChar* ustr);
OSStatus LMTrackSetName(LMTrack* track, const UniChar* ustr);
OSStatus LMTrackGetArtist(LMTrack* track, UniChar* ustr);
OSStatus LMTrackGetAlbum(LMTrack* track, UniChar* ustr);
// Mode 1 records the genre change; other modes replace quietly.
OSStatus LMTrackSetGenre(LMTrack* track, const UniChar* ustr, int mode);

// Sort texts: the stored sort text of a sortable field, and the effective one (the sort text
// when it is set and readable, else the field's own text). The UStr255 and LMString forms derive
// an unresolved slot first; the character forms never do and need an open access on the pool.
enum class LMTrackSortSlot { name, album, artist, albumArtist, composer, showName };
inline constexpr int kLMTrackSortSlotCount = 6;
LMTrackText LMTrackSortSlotField(LMTrackSortSlot slot);
OSStatus LMTrackGetSortText(LMTrack* track, LMTrackSortSlot slot, UniChar* ustr);
void LMTrackCopySortTextString(LMString* out, LMTrack* track, LMTrackSortSlot slot);
OSStatus LMTrackGetSortTextChars(LMTrack* track, LMTrackSortSlot slot, const UniChar** characters, int32_t* length);
OSStatus LMTrackGetEffectiveSortText(LMTrack* track, LMTrackSortSlot slot, UniChar* ustr);
void LMTrackCopyEffectiveSortTextString(LMString* out, LMTrack* track, LMTrackSortSlot slot);
OSStatus LMTrackGetEffectiveSortTextChars(LMTrack* track, LMTrackSortSlot slot, const UniChar** characters,
                                          int32_t* length);
// The pool and key of the stored sort text, as it stands (no derivation; key 0: none).
OSStatus LMTrackGetSortTextKey(LMTrack* track, LMTrackSortSlot slot, LMStringPool** pool, uint32_t* key);
// Stores a sort text of the slot's pool (the sort code's derivation writes through it).
OSStatus LMTrackSetSortText(LMTrack* track, LMTrackSortSlot slot, const UniChar* ustr);
// The album artist when it reads non-empty, else the artist, in their effective sort forms.
OSStatus LMTrackGetGroupingSortArtist(LMTrack* track, UniChar* ustr);
// The characters of the grouping artist (display or effective sort form), and whether they are
// the various-artists text; an album artist is never counted as that. Need an open access on the
// pools of the two fields.
OSStatus LMTrackGetGroupingArtistChars(LMTrack* track, const UniChar** characters, int32_t* length, bool* various);
OSStatus LMTrackGetGroupingSortArtistChars(LMTrack* track, const UniChar** characters, int32_t* length,
                                           bool* various);
// The text a track's artist reads as when it stands for a compilation's many artists.
const UniChar* LMVariousArtistsText(int32_t* length);

// Text list (up to 249 texts).
pf::Value LMTrackCopyTextList(LMTrack* track);
OSStatus LMTrackSetTextList(LMTrack* track, const pf::Value& array);

// Play statistics.
bool LMTrackSetBookmark(LMTrack* track, uint32_t position);
bool LMTrackSetHasBeenPlayed(LMTrack* track, bool value, LMBitSet256* changes);

// Further texts.
OSStatus LMTrackCopyLongText86(LMTrack* track, UniChar** text);
OSStatus LMTrackCopyLongText127(LMTrack* track, UniChar** text);
OSStatus LMTrackSetLongText86(LMTrack* track, const UniChar* text);
OSStatus LMTrackSetLongText127(LMTrack* track, const UniChar* text);
// Empty unless the track is a shared or compilation-like item, or an episode of a podcast kind.
void LMTrackCopyText26String(LMString* out, LMTrack* track);
// The "studio" string of the movie-info property list; empty without movie info.
OSStatus LMTrackGetStudio(LMTrack* track, UniChar* ustr);
void LMTrackCopyStudioString(LMString* out, LMTrack* track);
uint32_t LMTrackGetCategoryKey(const LMTrack* track);
// The bookmark reported for the bookmark property: always 0.
uint32_t LMTrackGetBookmarkPosition(const LMTrack* track);
// The first location's stored location string, allocated with LMMemAlloc; -50 without a location.
OSStatus LMTrackGetFirstLocationURL(LMTrack* track, char** text);
// Sets the movie-info property list (8-bit text) without recording a change.
OSStatus LMTrackSetMovieInfo(LMTrack* track, const uint8_t* bytes, int32_t length);
// The texts joined with ", ".
void LMTrackCopyTextListString(LMString* out, LMTrack* track);
OSStatus LMTrackGetTextListUStr(LMTrack* track, UniChar* ustr);
bool LMTrackTextListsEqual(LMTrack* a, LMTrack* b);
bool LMPFStringArraysEqual(const pf::Value& a, const pf::Value& b);
// The "associated-adam-ids" array of the extra properties, or null.
pf::Value LMTrackCopyStoreIDs(const LMTrack* track);

// Small predicates.
bool LMTrackIsSharedMarked(const LMTrack* track);
bool LMTrackHasMark(const LMTrack* track);
// A reference to the database a track came from; nothing fills one yet, so both are answered empty.
struct LMTrackDatabaseRef {
    uint32_t words[8];
};
// -50 without out pointers; both are cleared; -28 for an invalid track.
OSStatus LMTrackGetDatabaseRefs(const LMTrack* track, LMTrackDatabaseRef* out1, LMTrackDatabaseRef* out2);
void LMTrackClearCloudState(LMTrack* track);
// Locations in all, with the local, the 'SHRD' and the available cloud ones.
uint32_t LMTrackCountLocations(const LMTrack* track, uint32_t* local, uint32_t* shared, uint32_t* cloud);
// 2 or 3 when a location is available in the cloud of that kind (2 first), 1 when one is 'SHRD',
// else 0.
uint32_t LMTrackGetRemoteKind(const LMTrack* track);
// Remote kind 3 and every location available in the cloud.
bool LMTrackIsCloudOnly(const LMTrack* track);

// The album artist when set (flag 1), else the artist (flag 0), with the matching sort key.
uint32_t LMTrackGetGroupingArtistKey(const LMTrack* track, int* isAlbumArtist, uint32_t* sortKey);
OSStatus LMTrackGetGroupingArtist(LMTrack* track, UniChar* ustr);
// Moves a location to another track of the same database; the track left without locations is
// asked to be deleted.
OSStatus LMTrackLocationMoveToTrack(LMTrackLocation* location, LMTrack* survivor);
// Merges a duplicate into the survivor: the larger play statistics and rating, its first
// location, its played state; the duplicate is deleted once it has no location.
OSStatus LMTrackMergeInto(LMTrack* track, LMTrack* survivor);
// Describes the track by the kind of the location it plays from; mode 1 records the change.
void LMTrackSetDescriptionFromLocation(LMTrack* track, int mode);
