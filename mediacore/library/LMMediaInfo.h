#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMTrack;

// Metadata handed to a track in one record. Only the play statistics are carried so far; the
// media-information code widens the record to every field it merges.
struct LMMediaInfo {
    uint32_t statistics;  // kLMMediaInfo… bits: which of the fields below are given
    uint32_t playCount;
    uint32_t datePlayed;
    uint32_t skipCount;
    uint32_t lastSkipDate;
    int8_t rating;
};

inline constexpr uint32_t kLMMediaInfoPlayCount = 0x1;
inline constexpr uint32_t kLMMediaInfoDatePlayed = 0x2;
inline constexpr uint32_t kLMMediaInfoSkipCount = 0x4;
inline constexpr uint32_t kLMMediaInfoLastSkipDate = 0x8;
inline constexpr uint32_t kLMMediaInfoRating = 0x10;
inline constexpr uint32_t kLMMediaInfoAllStatistics = 0x1F;

// Zeroed; null when memory runs out.
LMMediaInfo* LMMediaInfoBlockCreate();
void LMMediaInfoBlockDispose(LMMediaInfo* info);
// Copies every given field that differs into the track and records the changed fields.
OSStatus LMTrackApplyMediaInfo(LMTrack* track, const LMMediaInfo* info);
