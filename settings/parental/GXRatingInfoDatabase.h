#pragma once

#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXMediaType;

// Keys of a rating entry.
inline constexpr const char* GXRatingEntryLabelKey = "GXRatingEntryLabelKey";
inline constexpr const char* GXRatingEntryRankKey = "GXRatingEntryRankKey";
inline constexpr const char* GXRatingEntryUserVisibleKey = "GXRatingEntryUserVisibleKey";
inline constexpr const char* GXRatingEntryIsDefaultKey = "GXRatingEntryIsDefaultKey";

// The rank of the entry that ends every list and allows everything.
inline constexpr int64_t kGXRatingNoLimitRank = 4294967295;

// The rating systems and their ratings as parental controls and their screens see them.
class GXRatingInfoDatabase {
public:
    virtual ~GXRatingInfoDatabase() = default;

    virtual int64_t defaultSystemID() = 0;
    virtual std::vector<int64_t> ratingSystemIDs() = 0;
    virtual int64_t ratingSystemIDForRatingSystemLabel(const std::string& label) = 0;
    // Entries sorted by rank, the no-limit entry last; without a system, the default system's.
    virtual pf::Value ratingEntriesForTypeSystemID(const GXMediaType& type, std::optional<int64_t> systemID) = 0;
    // The highest entry whose rank is at most the threshold (both read as unsigned 32-bit
    // values, so -1 matches the no-limit entry); null when the threshold lies below them all.
    virtual pf::Value ratingInfoMatchingThresholdForTypeWithSystemID(int64_t threshold, const GXMediaType& type,
                                                                     int64_t systemID) = 0;
};
