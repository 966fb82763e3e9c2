#pragma once

#include "mediacore/library/LMBitSet256.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMDatabase;
struct LMTrack;

// The kind of a database that mirrors a music player connected to the box.
inline constexpr LMFourCharCode kLMDatabaseKindPlayer = LMFourCC("plyr");

// Copy options.
inline constexpr uint32_t kLMCopyMetadataSource = 0x1;  // the new location lends its metadata
inline constexpr uint32_t kLMCopyDespiteRefusal = 0x4;  // even from a source refusing copies
inline constexpr uint32_t kLMCopyNoLookup = 0x10;  // never answer with an existing item
inline constexpr uint32_t kLMCopyMarkTrack = 0x100;  // bit 0x80 of the new track's second flags
inline constexpr uint32_t kLMCopyNoCloudInfo = 0x200;

// A source database whose items must not be copied out.
inline constexpr uint32_t kLMDatabaseRefusesCopies = 0x100;
// A location's flag that lets metadata be copied from it.
inline constexpr uint32_t kLMLocationLendsMetadata = 0x40000;

// 'tdfi' asks the destination's handler for an item it already holds: word 0 the source
// location; the handler answers 0 with its match in word 1 and, to have the match deleted and a
// fresh copy made, a non-zero flag byte at the start of word 2.
inline constexpr int kLMFindItemMatchWord = 1;
inline constexpr int kLMFindItemReplaceWord = 2;

// Copies the track (from `location`, null for its first) into `destination`, or answers with
// the destination's own item for it; null when refused or failed.
LMTrackLocation* LMDatabaseCopyTrack(LMTrack* track, LMTrackLocation* location, LMDatabase* destination,
                                     uint32_t options);
// Brings the destination's track up to date with the source's play state; true when it changed.
bool LMTrackLocationMergeState(LMTrackLocation* source, LMTrackLocation* destination);
// Copies every differing descriptive field into the destination, recording each in `changes`;
// true when `changes` is non-empty afterwards.
bool LMTrackCopyMetadata(LMTrackLocation* source, LMTrackLocation* destination, LMBitSet256* changes);
// Copies the source's texts into the destination's database; option 0x1 copies only texts that
// are non-empty in the source.
inline constexpr uint32_t kLMCopyTextsNonEmptyOnly = 0x1;
void LMTrackCopyTexts(LMTrack* source, LMTrack* destination, uint32_t options);
void LMTrackLocationCopyTexts(LMTrackLocation* source, LMTrackLocation* destination, uint32_t options);
// 0..100 whatever is stored.
uint8_t LMTrackGetRating(const LMTrack* track);

// The store texts of a location.
OSStatus LMTrackLocationGetExternalIDText(LMTrackLocation* location, UniChar* ustr);
// Keeps the database's external-ID index current.
inline OSStatus LMTrackLocationSetExternalIDText(LMTrackLocation* location, const UniChar* ustr) {
    return LMTrackLocationSetExternalID(location, ustr);
}
// `text` holds kLMVersionTextMax (LMMediaInfo.h) + 1 bytes.
OSStatus LMTrackLocationGetVersionText(LMTrackLocation* location, char* text);
// The stored flavour, or with `derive` one derived from the media when none is stored.
OSStatus LMTrackLocationGetStoreFlavour(LMTrackLocation* location, UniChar* ustr, bool derive);
// The kind's location string as stored (no pool access needed); -50 for kinds without one.
OSStatus LMTrackLocationGetURLText(LMTrackLocation* location, const uint8_t** bytes, int32_t* length);

// What a lookup by media is given: the location reference first, then the kind's record.
struct LMLocationSpecFile {  // 'FILE'; 'MFIL' also carries `further`
    LMLocationFilePayload file;
    uint32_t further[2];
};
struct LMTrackLocationSpec {
    uint32_t reference[8];  // {database object ID, track ID, location ID}
    union {
        LMLocationDiscPayload disc;  // 'CD  '
        LMLocationDownloadPayload download;  // 'DWNL'
        LMLocationSpecFile file;  // 'FILE', 'MFIL'
        LMLocationBufferPayload buffer;  // 'MBUF'
        LMLocationURLPayload url;  // 'HTTP', 'SHRD'
    };
};
// `payload` is the record of the kind's member above (null leaves it zero); -50 for other kinds.
OSStatus LMTrackLocationSpecMake(LMFourCharCode kind, const void* payload, LMTrackLocationSpec* spec);
LMTrackLocation* LMDatabaseFindLocationBySpec(LMDatabase* database, LMFourCharCode kind,
                                              const LMTrackLocationSpec* spec);

// Another quality of the same video in the database, for merging a copy into.
LMTrack* LMTrackLocationFindEquivalentTrack(LMTrackLocation* location, uint32_t options);
LMTrack* LMTrackLocationFindOtherQualityTrack(LMTrackLocation* location);

// A stream track for a URL of at most kLMLocationURLMax bytes, or the location that already has
// it; option 0x800 sets track flag 0x8.
inline constexpr uint32_t kLMURLTrackFlagged = 0x800;
LMTrackLocation* LMDatabaseAddURLTrack(LMDatabase* database, int32_t length, const char* bytes, uint32_t options,
                                       LMFourCharCode kind);
LMTrackLocation* LMDatabaseAddHTTPTrack(LMDatabase* database, int32_t length, const char* bytes, uint32_t options);
