#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstddef>
#include <cstdint>

struct LMTrack;
struct LMTrackLocation;
namespace pf {
class Value;
}

// The media-information records: the exchange format in which probes, the store, the radio
// directory and track merges hand metadata to the library. Every field counts only when its
// presence bit is set. The basic and extended records are plain bytes that plug-ins fill, so
// their layouts are fixed to the byte; 64-bit values of the extended record sit on 4-byte
// boundaries.
#pragma pack(push, 4)
struct LMMediaInfoBasic {
    uint32_t maskA;
    uint32_t size;  // 5728 once initialised
    UStr255 name;  // 0x1
    UStr255 fileName;  // 0x2: a download's file name
    UStr255 artist;  // 0x4
    UStr255 album;  // 0x8
    UStr255 genre;  // 0x10
    UStr255 description;  // 0x20
    UStr255 eqPreset;  // 0x200
    UStr255 comment;  // 0x400
    uint32_t trackNumber;  // 0x40, with the count
    uint32_t trackCount;
    int16_t year;  // 0x80
    uint16_t relativeVolume;  // 0x100
    uint32_t duration;  // 0x800, milliseconds
    uint32_t startTime;  // 0x1000
    uint32_t stopTime;  // 0x2000
    uint32_t dateModified;  // 0x80000
    uint32_t size32;  // 0x4000 when size64 is 0; all ones when the size needs 64 bits
    uint32_t bitRate;  // 0x8000
    uint32_t sampleRateFixed;  // 0x10000 when sampleRate is 0: 16.16
    uint32_t fileType;  // 0x40000
    uint32_t reserved4148;
    uint32_t locationFlags;  // 0x20000, under the mask
    uint32_t locationFlagsMask;
    UStr255 composer;  // 0x200000
    uint8_t compilation;  // 0x400000
    uint8_t gapless;  // 0x20000000
    int16_t rating;  // 0x1000000
    uint16_t discNumber;  // 0x800000, with the count
    uint16_t discCount;
    uint32_t playCount;  // 0x2000000
    uint32_t datePlayed;  // 0x4000000
    uint16_t beatsPerMinute;  // 0x8000000
    uint16_t reserved4690;
    UStr255 grouping;  // 0x10000000
    float sampleRate;  // 0x10000
    UStr255 albumArtist;  // 0x40000000
    uint64_t size64;  // 0x4000
};

struct LMMediaInfoExtended {
    uint32_t maskE0;
    uint32_t maskE1;
    uint8_t disabled;  // E0 0x100
    uint8_t classByte;  // E0 0x1000
    uint8_t excludeFromShuffle;  // E1 0x400
    uint8_t bookmarkable;  // E1 0x800
    uint8_t podcast;  // E0 0x10000000
    uint8_t lumoraU;  // E0 0x10
    uint16_t auxiliaryCount;  // E1 0x40000000
    uint16_t normalization;  // E0 0x1
    uint16_t codecCode;  // E0 0x2
    uint32_t mediaKind;  // E1 0x40
    uint32_t extendedMediaKind;  // all ones: not given
    uint8_t reserved28[28];
    uint32_t auxiliaryCount32;  // E0 0x400000 (without E1 0x40000000)
    uint8_t reserved60[8];
    uint32_t videoQualityClass;  // E1 0x4000000
    // Words 18..24: the media facts (E0 0x40000000), kept across a reset that asks for it.
    uint8_t factsFlags;
    uint8_t reserved73[3];
    uint32_t mediaFacts[6];
    // E0 0x4: the store identifier block: the reserved store ID, the item version and the two
    // further store IDs, then the two store words.
    uint64_t storeIDs[4];  // 100, 108, 116, 124
    uint32_t storeWords[2];  // 132, 136
    uint8_t storeFlags[3];  // 140..142: store flag bits 1, 2 and 5
    uint8_t reserved143;
    uint16_t artworkCount;  // E0 0x20
    uint16_t artworkValue;  // E0 0x40
    uint32_t artworkWord;  // E0 0x80
    uint8_t artworkIDs[16];  // E1 0x1000: the track's artwork identifiers
    uint8_t reserved168[512];
    UStr255 text124;  // E0 0x800
    UStr255 releaseDate;  // E0 0x10000
    uint64_t storeSongID;  // E0 0x400
    uint64_t artistID;  // E0 0x2000
    uint64_t composerID;  // E0 0x80000
    uint64_t genreID;  // E0 0x8000
    uint64_t playlistID;  // E0 0x4000
    uint64_t storefrontID;  // E0 0x1000000
    uint32_t storeWord;  // E1 0x80: the store information's date purchased
    uint8_t reserved1756[8];
    uint8_t storeFlavourKind;  // E1 0x20: the track's stored kind code
    uint8_t reserved1765[3];
    uint32_t showWords[4];  // E0 0x100000
    uint8_t reserved1784[4];
    UStr255 externalID;  // E1 0x10000000
    UStr255 storeFlavour;  // E0 0x40000
    uint64_t cloudID;  // E1 0x20000000, with the three below
    uint64_t cloudUserID;
    uint64_t cloudFlavorID;
    uint8_t cloudLibraryKind;
    uint8_t reserved2837[643];
    UStr255 category;  // E0 0x4000000
    UStr255 contentDescription;  // E0 0x8000000
    UStr255 seriesName;  // E1 0x1
    UStr255 networkName;  // E1 0x10
    UStr255 episodeNumber;  // E1 0x4
    uint32_t episodeSort;  // E1 0x8
    uint32_t seasonNumber;  // E1 0x2
    uint8_t mediaFlag96;  // E1 0x2000000, with the next
    uint8_t mediaFlag97;
    uint8_t reserved6050[534];
    uint32_t skipCount;  // E1 0x100
    uint32_t lastSkipDate;  // E1 0x200
    uint32_t locationWord;  // E0 0x80000000
    UStr255 text89;  // E0 0x20000: the content rating text
    UStr255 sortTexts[6];  // E1 0x2000 << slot
    uint8_t sortStates[6];  // E1 0x80000 << slot
    uint8_t reserved10186[16];
    char version[18];  // E0 0x20000000, NUL-terminated
};
#pragma pack(pop)

// What is not plain bytes: allocated texts, the artwork reference and the text list. The
// record owns them; LMMediaInfoTextsDispose releases them.
struct LMMediaInfoTexts {
    uint32_t maskT;
    uint32_t platformHandle;  // 0x2: field 88
    UniChar* longText86;  // 0x1, NUL-terminated
    UniChar* longText127;  // 0x400, NUL-terminated
    char* podcastURL;  // 0x4: field 85
    char* text87;  // 0x8
    char* text84;  // 0x10
    void* artwork;  // 0x20: the 32-byte reference of the location the artwork is read from; LMMemFree
    pf::Value* textList;  // 0x1000: field 135
};

struct LMMediaInfo {
    LMMediaInfoBasic basic;
    LMMediaInfoExtended extended;
    LMMediaInfoTexts texts;
};

static_assert(sizeof(LMMediaInfoBasic) == 5728);
static_assert(offsetof(LMMediaInfoBasic, artist) == 1032 && offsetof(LMMediaInfoBasic, comment) == 3592);
static_assert(offsetof(LMMediaInfoBasic, trackNumber) == 4104 && offsetof(LMMediaInfoBasic, locationFlagsMask) == 4156);
static_assert(offsetof(LMMediaInfoBasic, composer) == 4160 && offsetof(LMMediaInfoBasic, compilation) == 4672);
static_assert(offsetof(LMMediaInfoBasic, beatsPerMinute) == 4688 && offsetof(LMMediaInfoBasic, grouping) == 4692);
static_assert(offsetof(LMMediaInfoBasic, sampleRate) == 5204 && offsetof(LMMediaInfoBasic, size64) == 5720);
static_assert(sizeof(LMMediaInfoExtended) == 10220);
static_assert(offsetof(LMMediaInfoExtended, auxiliaryCount32) == 56 && offsetof(LMMediaInfoExtended, factsFlags) == 72);
static_assert(offsetof(LMMediaInfoExtended, storeIDs) == 100 && offsetof(LMMediaInfoExtended, artworkIDs) == 152);
static_assert(offsetof(LMMediaInfoExtended, text124) == 680 && offsetof(LMMediaInfoExtended, storeSongID) == 1704);
static_assert(offsetof(LMMediaInfoExtended, storeWord) == 1752 && offsetof(LMMediaInfoExtended, showWords) == 1768);
static_assert(offsetof(LMMediaInfoExtended, externalID) == 1788 && offsetof(LMMediaInfoExtended, cloudID) == 2812);
static_assert(offsetof(LMMediaInfoExtended, category) == 3480 && offsetof(LMMediaInfoExtended, episodeNumber) == 5528);
static_assert(offsetof(LMMediaInfoExtended, mediaFlag96) == 6048 && offsetof(LMMediaInfoExtended, skipCount) == 6584);
static_assert(offsetof(LMMediaInfoExtended, text89) == 6596 && offsetof(LMMediaInfoExtended, sortTexts) == 7108);
static_assert(offsetof(LMMediaInfoExtended, sortStates) == 10180 && offsetof(LMMediaInfoExtended, version) == 10202);

inline constexpr uint32_t kLMMediaInfoBasicSize = sizeof(LMMediaInfoBasic);
// The longest version text a location keeps.
inline constexpr size_t kLMVersionTextMax = 15;
// An extended record with this E0 bit keeps its media facts across a reset.
inline constexpr uint32_t kLMMediaInfoKeepFacts = 0x40000000;

// Merge options.
inline constexpr uint32_t kLMMediaInfoForce = 0x1;
inline constexpr uint32_t kLMMediaInfoNonEmptyOnly = 0x2;
inline constexpr uint32_t kLMMediaInfoNoOrganize = 0x4;
inline constexpr uint32_t kLMMediaInfoFurtherLocation = 0x8;
inline constexpr uint32_t kLMMediaInfoAllLocations = 0x200;
inline constexpr uint32_t kLMMediaInfoRecomputeKind = 0x400;

// Zeroed with the basic record's size word set; null when memory runs out.
LMMediaInfo* LMMediaInfoBlockCreate();
// Releases what the texts record holds, then the block.
void LMMediaInfoBlockDispose(LMMediaInfo* info);
void LMMediaInfoInit(LMMediaInfoBasic* basic);
void LMMediaInfoExtInit(LMMediaInfoExtended* extended);
void LMMediaInfoTextsInit(LMMediaInfoTexts* texts);
void LMMediaInfoTextsDispose(LMMediaInfoTexts* texts);
// The extended reset of a probe: the media facts and their bit stay when the bit is set.
void LMMediaInfoExtResetKeepingFacts(LMMediaInfoExtended* extended);
void LMMediaInfoSetSize(LMMediaInfoBasic* basic, uint32_t low, uint32_t high);

// Applies the given records to the location and its track; the changed masks say what changed.
// -50 for a location without a track of a library database; -108 when a missing record cannot
// be made; a database handler's refusal of the merge ('tdut') answers its status with nothing
// changed. A failed tag write-back answers its status with the library changes kept.
OSStatus LMTrackLocationApplyMediaInfo(LMTrackLocation* location, const LMMediaInfoBasic* basic,
                                       const LMMediaInfoExtended* extended, const LMMediaInfoTexts* texts,
                                       uint32_t flags, uint32_t* changedA, uint32_t changedE[2], uint32_t* changedT);
// To the track's first location; with kLMMediaInfoAllLocations also to the further ones.
OSStatus LMTrackApplyMediaInfo(LMTrack* track, const LMMediaInfoBasic* basic, const LMMediaInfoExtended* extended,
                               const LMMediaInfoTexts* texts, uint32_t flags, uint32_t* changedA,
                               uint32_t changedE[2], uint32_t* changedT);
// As LMTrackApplyMediaInfo from a location; further locations only from the track's first.
OSStatus LMTrackLocationApplyMediaInfoAll(LMTrackLocation* location, const LMMediaInfoBasic* basic,
                                          const LMMediaInfoExtended* extended, const LMMediaInfoTexts* texts,
                                          uint32_t flags, uint32_t* changedA, uint32_t changedE[2],
                                          uint32_t* changedT);
// Fills the given records (null ones are skipped) from the location and its track without
// clearing them first. kLMMediaInfoPresentOnly includes only present values (non-empty texts,
// non-zero numbers, set flags); kLMMediaInfoPrepareFirst prepares an unusable file first.
inline constexpr uint32_t kLMMediaInfoPresentOnly = 0x10;
inline constexpr uint32_t kLMMediaInfoPrepareFirst = 0x20;
void LMTrackLocationCopyMediaInfo(LMTrackLocation* location, uint32_t options, LMMediaInfoBasic* basic,
                                  LMMediaInfoExtended* extended, LMMediaInfoTexts* texts);
// The same into cleared records.
void LMTrackLocationCopyMediaInfoFresh(LMTrackLocation* location, uint32_t options, LMMediaInfoBasic* basic,
                                       LMMediaInfoExtended* extended, LMMediaInfoTexts* texts);
// Mask A of the basic fields the location's track already has.
uint32_t LMTrackGetPresentInfoMask(LMTrackLocation* location);
