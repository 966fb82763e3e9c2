#pragma once

#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>
#include <vector>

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

// A criteria list read once for a pass over many track entries: every criterion's value and
// bounds (the today marker resolved) are taken before the first entry, texts of the track's own
// fields are answered from a table by pool key, and numbers of the track are read straight from
// it; every other criterion goes to the entry callback as the evaluator would pass it. The
// answers are those of LMPlaylistEntryMatches with the same context. The list stays in access
// while the program is used.
class LMTrackMatchProgram {
public:
    // Prepares the context for the list, as the first match would.
    LMTrackMatchProgram(SearchCriteriaList* list, LMTrackMatchContext* context);
    bool matches(LMPlaylistEntry* entry);
    // Whether every criterion reads only its track's own values and its locations' (no other
    // playlist, album, entry or remote library): what a track's edits alone can change.
    bool readsOnlyTracks() const { return _readsOnlyTracks; }

private:
    enum class Kind : uint8_t { failure, subList, text, number, callback };
    struct Step {
        Kind kind;
        uint8_t date;  // number: the today marker was resolved
        int32_t field;  // text: the LMTrackText; number: the property; sub-list: its group
        OSStatus status;  // failure: what the evaluator would answer on reaching it
        CriterionInfo info;  // text and callback: the criterion as the evaluator hands it over
        int64_t low, high;
        uint32_t answers;  // text: the index of its table of answers
    };
    struct Group {
        uint32_t flags;
        uint32_t first, end;  // steps
    };
    int32_t compile(SearchCriteriaList* list);
    OSStatus evaluate(const Group& group, LMPlaylistEntry* entry, LMTrack* track, bool* result);
    OSStatus answerText(Step& step, LMTrack* track, bool* matched);

    LMTrackMatchContext* _context;
    bool _usable = false;
    bool _readsOnlyTracks = true;
    std::vector<Step> _steps;
    std::vector<Group> _groups;
    // Per text criterion, by pool key: 0 not asked yet, 1 matched, 2 not.
    std::vector<std::vector<uint8_t>> _answers;
};
