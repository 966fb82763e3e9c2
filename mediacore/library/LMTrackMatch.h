#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct CriterionInfo;
struct LMIntHashMap;
struct LMPlaylistEntry;
struct LMTrack;
struct LMTrackLocation;
struct SearchCriteriaList;

inline constexpr int kLMTrackMatchCacheSlots = 30;
// The caller tag entry evaluations pass to the list evaluator.
inline constexpr uint32_t kLMTrackMatchCallerTag = 92;

// What one evaluation of a criteria list over many tracks keeps between tracks: per-criterion
// answers for texts (keyed by pool key, so a text shared by many tracks is matched once), the
// current day's bounds, and the media kind of the last track asked.
class LMTrackMatchContext {
public:
    LMTrackMatchContext() = default;
    virtual ~LMTrackMatchContext();
    LMTrackMatchContext(const LMTrackMatchContext&) = delete;
    LMTrackMatchContext& operator=(const LMTrackMatchContext&) = delete;

    uint8_t noSortFallback = 0;  // 1: a sort field without its own text does not read the plain field
    uint8_t homeVideoAsMovie = 0;
    uint8_t sharedReadOnly = 0;
    int64_t todayStart = 0;  // 0 until first needed
    int64_t todayEnd = 0;
    int64_t reserved = 0;
    uint32_t criterionCount = 0;
    LMIntHashMap* criterionCaches[kLMTrackMatchCacheSlots] = {};  // value 1 matched, 2 not
    // A number criterion's bounds, resolved on its first track (today included) and read from
    // here for every other one; a slot's bit in boundsKnown says they are.
    int64_t lowBounds[kLMTrackMatchCacheSlots] = {};
    int64_t highBounds[kLMTrackMatchCacheSlots] = {};
    uint32_t boundsKnown = 0;
    uint32_t cachedKind = 0;
    LMTrack* cachedKindTrack = nullptr;
    SearchCriteriaList* criteria = nullptr;
};

// Gives the first plain criteria (depth first, at most 30) a cache slot as their user data.
void LMTrackMatchContextPrepare(SearchCriteriaList* list, LMTrackMatchContext* context);
// Whether a track entry of a playlist meets the list; false on any evaluation error, and for a
// list other than the one the context was prepared for.
bool LMPlaylistEntryMatches(LMPlaylistEntry* entry, SearchCriteriaList* list, LMTrackMatchContext* context);
bool LMPlaylistEntryMatchesOnce(LMPlaylistEntry* entry, SearchCriteriaList* list);
// Whether a location and its track meet the list.
bool LMTrackLocationMatches(LMTrackLocation* location, SearchCriteriaList* list, LMTrackMatchContext* context);

// The evaluation callbacks (item: the entry or the location; argument: the context).
OSStatus LMTrackMatchEntryCallback(const CriterionInfo* info, void* entry, uint32_t callerTag, void* context,
                                   bool* matched);
OSStatus LMTrackMatchLocationCallback(const CriterionInfo* info, void* location, uint32_t callerTag, void* context,
                                      bool* matched);
