#pragma once

#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstdint>

struct LMDatabase;
struct LMPlaySpec;
struct LMStringPool;
struct LMTrack;
class LMString;

// Store facts of a location (allocated on the first write; the shared default reads as zeros).
struct LMTrackLocationStoreInfo {
    uint8_t flags;  // 0x1 allocated; 0x2, 0x4, 0x8, 0x20 store flags
    uint32_t storeWords[2];
    uint64_t storeItemVersion;
    uint64_t storeIDs[2];
    uint64_t reservedStoreID;
    uint64_t storeSongID;  // field 41
    uint64_t genreID;  // field 45
    uint64_t artistID;  // field 42
    uint64_t composerID;  // field 44
    uint64_t playlistID;  // field 43
    uint64_t storefrontID;  // field 53
    uint32_t datePurchased;  // field 32
    uint32_t dateReleased;  // field 34
    uint32_t externalIDText;  // field 119, string pool 19
    uint32_t versionText;  // field 123, string pool 20 (8-bit, at most 15 bytes)
    uint32_t flavorText;  // field 128, string pool 21
    int32_t platformHandle;  // field 88
};

inline constexpr int kLMTrackInfoSize = 568;
inline constexpr int kLMTrackInfoEntries = 10;
inline constexpr int kLMTrackInfoEntrySize = 56;

// What probing the media found.
struct LMTrackLocationMediaInfo {
    uint8_t flags;  // 0x1 allocated, 0x2 field 96, 0x4 field 97, 0x8 track information loaded, 0x10 attribute 0x80000000
    int16_t field98;
    uint16_t field99;
    uint32_t field100;
    int16_t field101;
    uint16_t field102;
    uint32_t field103;
    uint32_t videoQualityClass;  // 0 standard definition, 1 720p, 2 1080p
    uint8_t trackInfo[kLMTrackInfoSize];
};

struct LMTrackLocationCloudInfo {
    uint8_t flags;  // 0x1 allocated; 0x2..0x8 state bits
    uint32_t remoteKind;  // 0 none, 2 cloud match, 3 cloud purchases
    uint64_t cloudID;  // field 129
    uint64_t cloudFlavorID;  // field 137
    uint64_t cloudUserID;  // field 132
};

// The kinds' own records.
struct LMLocationFilePayload {  // 'FILE', 'MFIL'
    LMFileRef file;
    uint32_t codec;
};
struct LMLocationDiscPayload {  // 'CD  '
    LMFileRef disc;
    uint16_t trackNumber;
};
inline constexpr uint32_t kLMRemoteSharedLibrary = 1;
struct LMLocationSharedPayload {  // 'SHRD'; the item address is a text key of the location
    uint64_t remoteItemID;
    uint32_t furtherIDs[2];
    uint32_t remoteLibraryKind;  // kLMRemoteSharedLibrary, 2 cloud match, 3 cloud purchases
    LMFourCharCode codecType;
    uint32_t codecSubtype;
    uint32_t word;
};
struct LMLocationBufferPayload {  // 'MBUF'
    void* buffer;
    uint32_t ownsBuffer;
    uint8_t block[40];
    uint32_t wordAfter;
};
struct LMLocationDownloadPayload {  // 'DWNL'
    LMFileRef file;
    uint32_t codec;
    uint32_t downloadID;
};

union LMTrackLocationPayload {
    LMLocationFilePayload file;
    LMLocationDiscPayload disc;
    LMLocationSharedPayload shared;
    LMLocationBufferPayload buffer;
    LMLocationDownloadPayload download;
};

// A location's URL as its payload compares it.
inline constexpr int kLMLocationURLMax = 512;
struct LMLocationURLPayload {
    uint32_t length;
    char url[kLMLocationURLMax + 1];
};

// A copy of what identifies a location's media, by kind ('MBUF' copies nothing).
struct LMTrackLocationTypeRecord {
    LMFourCharCode kind;
    // 'FILE', 'MFIL'
    uint32_t fileType;
    UStr255 extension;
    LMFourCharCode extensionCode;
    LMLocationFilePayload file;
    // 'CD  '
    LMLocationDiscPayload disc;
    // 'HTTP', 'SHRD'
    LMLocationURLPayload url;
    LMLocationSharedPayload shared;
    // 'DWNL'
    LMLocationDownloadPayload download;
    // 'MBUF'
    LMLocationBufferPayload buffer;
};

// One place a track's media can be read from.
struct LMTrackLocation {
    LMTrackLocation* next;
    LMTrack* track;  // null while detached
    LMTrackLocationStoreInfo* storeInfo;
    LMTrackLocationMediaInfo* mediaInfo;
    LMTrackLocationCloudInfo* cloudInfo;
    uint32_t locationID;  // field 27
    int32_t useStamp;
    uint32_t playMark;
    LMFourCharCode kind;  // 'FILE', 'MFIL', 'CD  ', 'HTTP', 'SHRD', 'DWNL', 'REMF', 'MBUF'
    uint8_t state;  // 1: usable
    uint8_t probeRefused;  // 2: a stream without file properties
    uint8_t playPlugin;
    uint8_t copiedPlugin;
    uint32_t flags;
    float sampleRate;  // field 6
    uint16_t bitRate;  // field 5
    uint16_t auxiliaryCount;  // field 136
    uint16_t codecCode;  // 0 until determined
    uint16_t normalization;  // field 20
    uint64_t fileIdentity;
    uint32_t dateModified;  // field 10
    uint32_t dateAdded;  // field 16
    uint64_t size;  // field 12
    uint32_t duration;  // field 13, milliseconds
    uint32_t displayDuration;  // shown for field 13 when set
    uint16_t artworkCount;  // field 37
    uint16_t artworkValue;
    uint32_t artworkWord;
    uint32_t textHash;  // field 59
    uint32_t mediaFacts[7];  // field 110
    LMTrackLocationPayload payload;
    uint32_t textKeys[3];  // 'FILE': 0 and 2 (paths); 'HTTP': 0 (URL) and 1; 'SHRD': 0 (item address)
    LMStringPool* pool;  // one of the database's pools 24 to 73
    LMFourCharCode fileType;  // cached; 0 not known
    pf::Value platformObject;
};

// Location kinds.
inline constexpr LMFourCharCode kLMLocationFILE = LMFourCC("FILE");
inline constexpr LMFourCharCode kLMLocationMFIL = LMFourCC("MFIL");
inline constexpr LMFourCharCode kLMLocationCD = LMFourCC("CD  ");
inline constexpr LMFourCharCode kLMLocationHTTP = LMFourCC("HTTP");
inline constexpr LMFourCharCode kLMLocationSHRD = LMFourCC("SHRD");
inline constexpr LMFourCharCode kLMLocationMBUF = LMFourCC("MBUF");
inline constexpr LMFourCharCode kLMLocationDWNL = LMFourCC("DWNL");
inline constexpr LMFourCharCode kLMLocationREMF = LMFourCC("REMF");

// Location flags.
inline constexpr uint32_t kLMLocationUsed = 0x10;
inline constexpr uint32_t kLMLocationUseClass = 0x60;
inline constexpr uint32_t kLMLocationVariableBitRate = 0x2000;
inline constexpr uint32_t kLMLocationPreferred = 0x100000;
inline constexpr uint32_t kLMLocationDeleteMarks = 0x3E00000 | 0x4000000;

// Life cycle.
LMTrackLocation* LMTrackLocationCreate(LMTrack* track, LMFourCharCode kind, uint32_t dateAdded);
void LMTrackLocationAssignPool(LMTrackLocation* location);
void LMTrackLocationAttach(LMTrackLocation* location, LMTrack* track, bool atFront);
void LMTrackLocationDetach(LMTrackLocation* location);
// Sends 'tddi'; a deletion accepted for a marked location sets the database's delete mark 2.
OSStatus LMTrackLocationRequestDelete(LMTrackLocation* location);
void LMTrackLocationDispose(LMTrackLocation* location);
bool LMTrackLocationEnsureStoreInfo(LMTrackLocation* location);
bool LMTrackLocationEnsureMediaInfo(LMTrackLocation* location);
bool LMTrackLocationEnsureCloudInfo(LMTrackLocation* location);
void LMTrackLocationReleasePlatformHandle(LMTrackLocation* location);
void LMTrackLocationClearFileTexts(LMTrackLocation* location);
bool LMTrackLocationIsValid(const LMTrackLocation* location);
// What database disposal releases of a location that is not disposed one by one.
void LMTrackLocationReleaseResources(LMTrackLocation* location);

// Use and state.
OSStatus LMTrackLocationPrepare(LMTrackLocation* location, uint32_t options);
LMFourCharCode LMTrackLocationGetFileType(LMTrackLocation* location);
void LMTrackLocationSetFileType(LMTrackLocation* location, LMFourCharCode code);
OSStatus LMTrackLocationGetTypeText(LMTrackLocation* location, char* buffer, int32_t size);
OSStatus LMTrackLocationGetPlaySpec(LMTrackLocation* location, LMPlaySpec* spec);
void LMTrackLocationGetDisplayText(LMString* out, LMTrackLocation* location);
OSStatus LMTrackLocationSetPlugins(LMTrackLocation* location, uint32_t index);
OSStatus LMTrackLocationSetPlayPlugin(LMTrackLocation* location, uint32_t index);
uint32_t LMTrackLocationGetAttributes(const LMTrackLocation* location);
void LMTrackLocationSetAttributes(LMTrackLocation* location, uint32_t values, uint32_t mask);
OSStatus LMTrackLocationMarkUsed(LMTrackLocation* location, bool mark);
uint32_t LMTrackLocationGetUseTime(const LMTrackLocation* location);
bool LMTrackLocationIsVideoSource(LMTrackLocation* location);
bool LMTrackLocationIsVideoSource2(LMTrackLocation* location);

// The kind's location string: the item address of 'SHRD', the URL of 'HTTP', the path of
// 'FILE' (UTF-8, in the location's pool).
OSStatus LMTrackLocationSetLocationString(LMTrackLocation* location, const char* utf8);

// Keys.
uint64_t LMTrackLocationGetExternalIDKey(LMTrackLocation* location);
uint64_t LMUStrGetExternalIDKey(const UniChar* ustr);
OSStatus LMTrackLocationSetExternalID(LMTrackLocation* location, const UniChar* ustr);
uint64_t LMTrackLocationGetStoreSongID(const LMTrackLocation* location);
// Nonzero when the ID changed.
int LMTrackLocationSetStoreSongID(LMTrackLocation* location, uint64_t storeSongID);
uint32_t LMTrackLocationGetRemoteKind(const LMTrackLocation* location);
uint64_t LMTrackLocationGetCloudID(const LMTrackLocation* location);
uint64_t LMTrackLocationGetCloudFlavorID(const LMTrackLocation* location);
uint64_t LMTrackLocationGetCloudUserID(const LMTrackLocation* location);
// 1 changed, 0 nothing to do, -50 refused (nothing changed). Remote kind 0: clear the current
// cloud kind's keys.
int LMTrackLocationSetCloudKeys(LMTrackLocation* location, uint64_t cloudID, uint64_t flavorID, uint64_t userID,
                                uint32_t remoteKind);
bool LMTrackLocationIsAvailableCloud(const LMTrackLocation* location);
bool LMTrackLocationIsAvailableCloudClass(const LMTrackLocation* location);

// Through the play item's player handler ('FILE' only).
pf::Value LMTrackLocationCopyPlayerText(LMTrackLocation* location);
void LMTrackLocationCopyPlayerTextString(LMString* out, LMTrackLocation* location);
OSStatus LMTrackLocationWritePlayerText(LMTrackLocation* location, const pf::Value& text, int recordChange);
OSStatus LMTrackLocationReadFileIdentity(LMTrackLocation* location, uint64_t* identity);

// Choosing a location of a track.
LMTrackLocation* LMTrackFindPreferredLocation(LMTrack* track);
bool LMTrackResetPreferredLocation(LMTrack* track);
LMTrackLocation* LMTrackChoosePlaybackLocation(LMTrack* track);
LMTrackLocation* LMTrackGetUseLocation(LMTrack* track);
LMTrackLocation* LMTrackFirstLocalLocation(LMTrack* track);
LMTrackLocation* LMTrackFirstSharedLocation(LMTrack* track);
LMTrackLocation* LMTrackFirstLocalLocationWithFlavor(LMTrack* track, uint64_t flavorID);
LMTrackLocation* LMTrackFirstSharedLocationWithFlavor(LMTrack* track, uint64_t flavorID);
LMTrackLocation* LMTrackFindLocationByQuality(LMTrack* track, uint32_t qualityClass);
bool LMTrackCanPlayAlternateVideo(LMTrack* track, bool requirePlain, bool requireLocalAlternate);

// Index lookups; each index is built on its first use.
LMTrackLocation* LMDatabaseFindLocationByStoreSongID(LMDatabase* database, uint64_t storeSongID, int sharedFilter,
                                                     uint32_t qualityClass, int kindFilter, uint64_t itemVersion);
LMTrackLocation* LMTrackLocationFindNextByStoreSongID(LMTrackLocation* location, int sharedFilter,
                                                      uint32_t qualityClass, int kindFilter, uint64_t itemVersion);
LMTrackLocation* LMDatabaseFindLocationByCloudID(LMDatabase* database, uint32_t remoteKind, uint64_t cloudID,
                                                 uint64_t flavorID);
LMTrackLocation* LMTrackLocationFindNextByCloudID(LMTrackLocation* location, uint32_t remoteKind, uint64_t flavorID);
LMTrackLocation* LMDatabaseFindLocationByExternalID(LMDatabase* database, const UniChar* ustr);
LMTrackLocation* LMTrackLocationFindNextByExternalID(LMTrackLocation* location);
// Frees the database's location indexes (database disposal).
void LMDatabaseDisposeLocationIndexes(LMDatabase* database);
