#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct AppContext;
struct LMTrack;
struct LMTrackLocation;

// Field-comparison options.
inline constexpr uint32_t kLMCompareDisplayTexts = 0x10;  // display texts, no ordinals
inline constexpr uint32_t kLMCompareZerosLast = 0x20;  // year, rating, album rating
inline constexpr uint32_t kLMCompareNoOrdinals = 0x100;
inline constexpr uint32_t kLMComparePDFAsBook = 0x400;

// The library's collation: 29 when the context asks for its stricter collation, else 25. Read
// once per process from the first context that asks.
uint32_t LMSortCollationOptions(const AppContext* context);
// The compare flags by which album and artist names match: 15 when the context asks for strict
// artist matching, else 11. Read once per process like the collation.
uint32_t LMArtistMatchingFlags(const AppContext* context);
// Track comparisons keep the decomposed forms of the texts they compare in full, per thread;
// this drops them (a sort that should start from nothing, such as a benchmark's cold one).
void LMTrackForgetCollationForms();
// Tests only: the next LMSortCollationOptions and LMArtistMatchingFlags read the context again.
void LMSortForgetCollationOptions();

// Leading blanks, punctuation and controls are ignored; an empty text goes last and a text
// starting with a digit after those starting with a letter. Results are negative, 0 or positive.
int LMCompareTextsForSort(const UniChar* a, int64_t aLength, const UniChar* b, int64_t bLength, uint32_t options);
int LMTrackCompareStrings(const AppContext* context, const UniChar* a, int64_t aLength, const UniChar* b,
                          int64_t bLength);

int LMCompareMediaKinds(uint32_t a, uint32_t b, uint32_t options);
// A null track sorts after any track; two null tracks are equal; a field no rule names is equal.
int LMTrackCompareByField(AppContext* context, LMTrack* a, LMTrack* b, uint32_t field, uint32_t options);
int LMTrackLocationCompareByField(AppContext* context, LMTrackLocation* a, LMTrackLocation* b, uint32_t field,
                                  uint32_t options);
// The first field (of a zero-terminated list) that orders the two; disc and track numbers put
// extras first and zero last.
int LMTrackCompareByFields(LMTrack* a, LMTrack* b, const uint32_t* fields, uint32_t options);
// The slot of a track's sortOrdinals that a field's comparison reads, or -1.
int LMTrackOrdinalSlot(uint32_t field);
// A sort key's zero-terminated field list, or null for a key without one.
const uint32_t* LMSortKeyGetFieldList(uint32_t key);

// Whether both the display and the sort text of the field take the fast comparison (cached).
bool LMTrackNameIsFastComparable(LMTrack* track);
bool LMTrackArtistIsFastComparable(LMTrack* track);
bool LMTrackAlbumIsFastComparable(LMTrack* track);
bool LMTrackGenreIsFastComparable(LMTrack* track);
