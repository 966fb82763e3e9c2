#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMDatabase;
struct LMTrack;

// The field's text of a track (emptied first) and the order of two tracks by it.
using LMFieldTextAccessor = OSStatus (*)(LMTrack* track, UniChar* ustr);
using LMFieldTextComparer = int (*)(LMTrack* a, LMTrack* b);

// How one library field (numbered by its DAAP property id) is compared and sorted.
struct LMFieldDescriptor {
    uint16_t valueType;  // 1 when the field is not catalogued
    uint16_t sizeClass;
    uint32_t presenceBit;  // its bit in the media-information record's first mask, or 0
    uint32_t sortKey;  // the sort-key table's key ordering by this field, or 0
    LMFieldTextAccessor text;
    LMFieldTextComparer compareText;
};

// Value types.
inline constexpr uint16_t kLMFieldIdentifier = 2;
inline constexpr uint16_t kLMFieldText = 3;
inline constexpr uint16_t kLMFieldShortText = 4;
inline constexpr uint16_t kLMFieldRating = 5;
inline constexpr uint16_t kLMFieldNumber = 6;
inline constexpr uint16_t kLMFieldFraction = 7;
inline constexpr uint16_t kLMFieldDate = 8;
inline constexpr uint16_t kLMFieldDuration = 9;
inline constexpr uint16_t kLMFieldPosition = 10;
inline constexpr uint16_t kLMFieldPersistentID = 11;
inline constexpr uint16_t kLMFieldFlag = 12;
inline constexpr uint16_t kLMFieldUnordered = 13;
inline constexpr uint16_t kLMFieldOwnClass = 14;
inline constexpr uint16_t kLMFieldMask = 16;
inline constexpr uint16_t kLMFieldTextList = 17;

void LMFieldGetDescriptor(uint32_t field, LMFieldDescriptor* descriptor);

// Every descriptor's comparer orders the two texts through this one collation; the sort code
// installs its own (null restores plain code-unit order, LMUniCompare with flags 0).
using LMFieldTextCollation = int (*)(const UniChar* a, int64_t aLength, const UniChar* b, int64_t bLength);
void LMFieldSetTextCollation(LMFieldTextCollation collation);
int LMFieldCompareTexts(const UniChar* a, const UniChar* b);

// Field readers the comparers share.
int32_t LMTrackGetRatingField(const LMTrack* track);
int32_t LMTrackGetAlbumRatingField(const LMTrack* track);  // field 90: always 0
// The track's computed-rating byte, 0 outside a database.
int32_t LMTrackGetComputedRating(const LMTrack* track);
// Field 91: the first pair of its words summed, or the second pair's sum when that is set and
// smaller.
uint32_t LMTrackGetField91Date(const LMTrack* track);
bool LMDatabaseIsLibKind(const LMDatabase* database);

// Stored media-kind numbers 1..27 as media-kind bits; any other number gives 0.
uint32_t LMMediaKindFromStored(uint32_t number);
// The rating (clamped to 0..100) in stars, by halves or whole stars.
double LMTrackRatingToStars(int32_t rating, bool halfStars);
