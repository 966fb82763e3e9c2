/*
 * Turns the media core's movie and TV rating tables into sorted lists of dictionary entries and
 * finds ratings in them. The media type picks the table, the system ID picks its rows, and an
 * entry without a limit joins each list. The threshold search runs over that same list, so both
 * calls agree on which ratings exist.
 */
#include "settings/parental/WQURatingInfoDatabase.h"

#include "media/model/GXMediaType.h"
#include "mediacore/library/LMContentRatings.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kRatingSystemCount = 140;

// Rows of the table that rates the type; no rows for a type that no table rates.
const LMContentRating* tableForType(const GXMediaType& type, int32_t* count) {
    *count = 0;
    // Types are matched by address against the shared GXMediaType instances, not by content.
    const GXMediaType* t = &type;
    if (t == GXMediaType::movie().get() || t == GXMediaType::demoRentalMovie().get() ||
        t == GXMediaType::storeRentalMovie().get())
        return LMRatingsGetMovieTable(count);
    if (t == GXMediaType::TVShow().get() || t == GXMediaType::storeRentalTVShow().get())
        return LMRatingsGetTVTable(count);
    return nullptr;
}

pf::Value entryForRow(const LMContentRating& row) {
    pf::Value entry = pf::Value::dictionary({{GXRatingEntryRankKey, int64_t(row.rank)},
                                             {GXRatingEntryUserVisibleKey, row.userVisible != 0},
                                             {GXRatingEntryIsDefaultKey, row.isDefault != 0}});
    // The label's bytes come from the table; a row without its terminator is read to its end.
    std::string label(row.label, strnlen(row.label, sizeof row.label));
    // A label that is not valid UTF-8 is left out, so readers must allow for an entry without
    // GXRatingEntryLabelKey.
    if (pf::isValidUTF8(label)) entry.setObjectForKey(pf::Value(std::move(label)), GXRatingEntryLabelKey);
    return entry;
}

pf::Value noLimitEntry() {
    return pf::Value::dictionary({{GXRatingEntryRankKey, kGXRatingNoLimitRank},
                                  {GXRatingEntryUserVisibleKey, true},
                                  {GXRatingEntryIsDefaultKey, false}});
}

// The cast keeps the low 32 bits, so the no-limit rank 4294967295 stays the largest value
// possible.
uint32_t rankOf(const pf::Value& entry) { return uint32_t(entry[GXRatingEntryRankKey].intValue()); }

}  // namespace

// Through uint32_t, so an ID with its top bit set widens to a positive number.
int64_t WQURatingInfoDatabase::defaultSystemID() { return uint32_t(LMRatingsGetDefaultSystemID()); }

std::vector<int64_t> WQURatingInfoDatabase::ratingSystemIDs() {
    std::vector<int64_t> identifiers;
    for (int64_t identifier = 1; identifier <= kRatingSystemCount; ++identifier) identifiers.push_back(identifier);
    return identifiers;
}

int64_t WQURatingInfoDatabase::ratingSystemIDForRatingSystemLabel(const std::string& label) {
    std::string lowered = pf::lowercase(label);
    if (std::any_of(lowered.begin(), lowered.end(), [](unsigned char c) { return c >= 0x80; })) return 1;
    // 1 stands unless the lookup writes another ID.
    int32_t systemID = 1;
    int32_t kind = 1;
    LMRatingsGetSystemIDForName(lowered.c_str(), &systemID, &kind);
    return systemID;
}

pf::Value WQURatingInfoDatabase::ratingEntriesForTypeSystemID(const GXMediaType& type,
                                                              std::optional<int64_t> systemID) {
    int32_t count = 0;
    const LMContentRating* rows = tableForType(type, &count);
    const int64_t wanted = systemID ? *systemID : defaultSystemID();
    std::vector<pf::Value> entries;
    for (int32_t i = 0; rows && i < count; ++i) {
        const LMContentRating& row = rows[i];
        if (row.systemID != wanted || row.userVisible == 0) continue;
        entries.push_back(entryForRow(row));
    }
    // Added after the rows and with the highest rank, it stays last through the stable sort, and
    // the list is never empty even when no table rates the type.
    entries.push_back(noLimitEntry());
    // Stable, so that two ratings of one rank keep the table's order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const pf::Value& a, const pf::Value& b) { return rankOf(a) < rankOf(b); });
    pf::Value list = pf::Value::array();
    for (auto& entry : entries) list.append(std::move(entry));
    return list;
}

pf::Value WQURatingInfoDatabase::ratingInfoMatchingThresholdForTypeWithSystemID(int64_t threshold,
                                                                                const GXMediaType& type,
                                                                                int64_t systemID) {
    pf::Value entries = ratingEntriesForTypeSystemID(type, systemID);
    // With ranks 100, 200 and 300 and a threshold of 250, the search from the end passes the
    // no-limit entry and 300, then returns 200. A threshold of -1 becomes 4294967295 and matches
    // the no-limit entry at once.
    const uint32_t limit = uint32_t(threshold);
    for (size_t i = entries.count(); i-- > 0;)
        if (rankOf(entries[i]) <= limit) return entries[i];
    return {};
}
