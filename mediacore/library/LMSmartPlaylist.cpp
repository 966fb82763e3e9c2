#include "mediacore/library/LMSmartPlaylist.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMCommandList.h"
#include "mediacore/library/LMContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMPlaylistOrder.h"
#include "mediacore/library/LMSortKey.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/library/LMTrackMatch.h"
#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMSharedList.h"

#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr uint32_t kDatabaseSmartRecheck = 0x100000;
constexpr int kMaximumDepth = 20;
int suspendCount = 0;
// The playlist whose refresh is removing its own entries: those removals are the refresh's
// result, not a reason for another one.
const LMPlaylist* refreshing = nullptr;

bool isSmart(const LMPlaylist* playlist) {
    return LMPlaylistIsValid(playlist) && (playlist->smart.smartFlags & kLMSmartPlaylist);
}

// Live reactions need a smart playlist that refreshes by itself.
bool reactsLive(const LMPlaylist* playlist) {
    return isSmart(playlist) && (playlist->smart.smartFlags & (kLMSmartPlaylist | kLMSmartManual)) == kLMSmartPlaylist &&
           playlist->smart.live;
}

constexpr uint32_t kAllowedFields[] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,  14,  16,  18,  22,
                                       23, 24, 25, 29, 31, 35, 37, 39, 40, 41, 54, 55,  57,  60,  62,  63,
                                       68, 69, 71, 78, 79, 80, 81, 82, 83, 90, 133, 134, 135, 144};

bool allowed(uint32_t field) {
    if (field == 59 || field == 133) return true;
    for (uint32_t f : kAllowedFields)
        if (f == field) return true;
    return false;
}

void noteFields(SearchCriteriaList* list, LMBitSet256* fields) {
    for (uint32_t i = 0; i < SearchCriteriaListGetCount(list); ++i) {
        const SearchCriterion& c = list->criteria[i];
        if (c.isSubList) noteFields(c.value.subList, fields);
        else if (c.property < 256) LMBitSet256Add(fields, c.property);
    }
}

LMPlaylist* findNamed(LMDatabase* database, uint64_t named) {
    if (named <= 52) return LMDatabaseFindPlaylistBySpecialKind(database, uint32_t(named), nullptr);
    return LMDatabaseFindPlaylistByPersistentID(database, named);
}

void dependencyMessage(LMFourCharCode code, uintptr_t, uintptr_t, uintptr_t, void* refcon) {
    auto* playlist = static_cast<LMPlaylist*>(refcon);
    if (code != LMFourCC("apli") && code != LMFourCC("dpli")) return;
    if (!isSmart(playlist) || playlist->smart.smartFlags != kLMSmartPlaylist) return;
    // While the library is still being loaded, the playlists it fills say nothing.
    if (!playlist->context || !playlist->context->initialised) return;
    playlist->smart.smartFlags |= kLMSmartNeedsRefresh;
    LMDatabaseMarkSmartRefresh(playlist->database);
}

uint8_t checkPlaylist(LMPlaylist* playlist, int depth);

uint8_t checkList(SearchCriteriaList* list, LMPlaylist* owner, int depth) {
    if (depth > kMaximumDepth) return kLMSmartCycle;
    if (SearchCriteriaListBeginAccess(list) != kLMNoErr) return kLMSmartBadCriterion;
    uint8_t result = kLMSmartValid;
    for (uint32_t i = 0; i < list->count && result == kLMSmartValid; ++i) {
        CriterionInfo info;
        if (SearchCriteriaListGetCriterion(list, i, &info) != kLMNoErr) {
            result = kLMSmartBadCriterion;
            break;
        }
        if (info.isSubList) {
            result = checkList(info.subList, owner, depth + 1);
            continue;
        }
        if (!allowed(info.property)) {
            result = kLMSmartBadCriterion;
            continue;
        }
        if (info.property != 40) continue;
        int64_t value = 0;
        if (CriterionInfoCopyInteger64Value(&info, &value) != kLMNoErr) {
            result = kLMSmartBadCriterion;
            continue;
        }
        if (uint64_t(value) == owner->persistentID) {
            result = kLMSmartCycle;
            continue;
        }
        LMPlaylist* named = findNamed(owner->database, uint64_t(value));
        if (!named) {
            result = kLMSmartMissingPlaylist;
            continue;
        }
        if (isSmart(named)) {
            uint8_t r = checkPlaylist(named, depth + 1);
            result = (r == kLMSmartChecking || r == kLMSmartCycle) ? kLMSmartCycle
                     : r == kLMSmartValid                        ? kLMSmartValid
                                                                 : kLMSmartInvalidReference;
        }
        if (result == kLMSmartValid)
            (void)LMMessageSenderAddReceiver(&named->sender, &owner->smart.dependencyReceiver);
    }
    (void)SearchCriteriaListEndAccess(list);
    return result;
}

// A named playlist's criteria checked within a longer walk: the answer is the walk's, never
// stored; its own validity comes only from its own check.
uint8_t checkPlaylist(LMPlaylist* playlist, int depth) {
    LMPlaylistSmartState& s = playlist->smart;
    if (s.validity == kLMSmartChecking) return kLMSmartChecking;
    if (!s.criteria) return kLMSmartValid;
    const uint8_t stored = s.validity;
    s.validity = kLMSmartChecking;
    uint8_t result = checkList(s.criteria, playlist, depth);
    s.validity = stored;
    return result;
}

void resetReceiver(LMPlaylist* playlist) {
    LMMessageReceiverRecord* receiver = &playlist->smart.dependencyReceiver;
    if (LMMessageReceiverIsValid(receiver)) LMMessageReceiverDispose(receiver);
    (void)LMMessageReceiverInit(receiver, dependencyMessage, playlist);
}

uint64_t limitInUnits(const LMPlaylistSmartState& s, uint64_t* time, uint64_t* size, uint64_t* count) {
    *time = *size = *count = UINT64_MAX;
    const uint64_t v = s.limitValue;
    switch (s.limitUnit) {
    case kLMSmartLimitMinutes: *time = v * 60; break;
    case kLMSmartLimitHours: *time = v * 3600; break;
    case kLMSmartLimitMegabytes: *size = v << 20; break;
    case kLMSmartLimitGigabytes: *size = v << 30; break;
    case kLMSmartLimitItems: *count = v; break;
    default: return 0;
    }
    return 1;
}

uint64_t trackSize(LMTrack* track) { return track->locations ? track->locations->size : 0; }
uint64_t trackSeconds(LMTrack* track) { return track->locations ? track->locations->duration / 1000 : 0; }

bool passesKindRule(LMTrack* track, uint32_t specialKind) {
    const uint32_t kind = LMTrackGetMediaKind(track, 0);
    if (kind & (0x1000 | 0x20000 | 0x40000)) return false;
    if (kind & (0x4000 | 0x1000000)) return specialKind == 6;
    if (kind & 0x8000) return specialKind == 7;
    return true;
}

// Limit orders whose field's zero means "no value": such tracks are not chosen by them.
bool needsValue(uint32_t order) {
    switch (order) {
    case 11: case 22: case 26: case 27: case 29: case 49: case 50: case 54: return true;
    default: return false;
    }
}

// Whether the track has a value of the order's primary field.
bool hasOrderValue(LMTrack* t, uint32_t order) {
    LMSortKey key{};
    (void)LMSortKeyGet(order, &key);
    const LMTrackLocation* location = t->locations;
    switch (key.primary) {
    case 10: return location && location->dateModified != 0;
    case 16: return location && location->dateAdded != 0;
    case 22: return t->playCount != 0;
    case 23: return t->datePlayed != 0;
    case 25: return t->rating != 0;
    case 68: return t->skipCount != 0;
    case 69: return t->lastSkipDate != 0;
    case 90: return false;  // no track carries a computed rating here
    default: return true;
    }
}

// The library's lists of the play-history orders are kept apart while another order is built,
// so that building it does not push them out of the cache; only those still pinned by their
// users go back.
struct HeldOrders {
    static constexpr uint32_t kKeys[2] = {26, 27};
    LMItemList* lists[2] = {};

    void takeOut(LMPlaylist* library, uint32_t building) {
        for (int i = 0; i < 2; ++i) {
            if (kKeys[i] == building) continue;
            lists[i] = LMPlaylistCopyItems(library, kKeys[i], kLMOrderCacheOnly);
            if (lists[i]) LMPlaylistDropOrder(library, kKeys[i]);
        }
    }
    void putBack(LMPlaylist* library) {
        for (int i = 0; i < 2; ++i) {
            if (!lists[i]) continue;
            if (lists[i]->pin && LMPlaylistIsValid(library)) (void)LMPlaylistStoreItems(library, kKeys[i], 0, lists[i]);
            LMItemListRelease(lists[i]);
            lists[i] = nullptr;
        }
    }
};

LMPlaylistEntry* entryIn(LMPlaylist* playlist, LMTrack* track) {
    for (LMPlaylistEntry* e = track->entries; e; e = e->nextOfTrack)
        if (e->playlist == playlist) return e;
    return nullptr;
}

// The smart playlists the criteria name are brought up to date before the playlist that reads
// their contents. Only valid playlists get here, so the names hold no cycle.
void refreshNamed(SearchCriteriaList* list, LMDatabase* database) {
    if (SearchCriteriaListBeginAccess(list) != kLMNoErr) return;
    for (uint32_t i = 0; i < list->count; ++i) {
        CriterionInfo info;
        if (SearchCriteriaListGetCriterion(list, i, &info) != kLMNoErr) continue;
        if (info.isSubList) {
            refreshNamed(info.subList, database);
            continue;
        }
        int64_t value = 0;
        if (info.property != 40 || CriterionInfoCopyInteger64Value(&info, &value) != kLMNoErr) continue;
        LMPlaylist* named = findNamed(database, uint64_t(value));
        if (!isSmart(named)) continue;
        const LMPlaylistSmartState& n = named->smart;
        if (n.live && (n.smartFlags & kLMSmartNeedsRefresh) && !n.frozen && !(n.smartFlags & kLMSmartRefreshing))
            (void)LMPlaylistRefreshSmartIfNeeded(named, false);
    }
    (void)SearchCriteriaListEndAccess(list);
}

// A print of everything a refresh reads besides the library's tracks and entries: the settings,
// the criteria (nested lists included) and, when a criterion reads a date, the day, since a
// criterion relative to today changes its answer at midnight with nothing edited.
struct Print {
    uint64_t value = 1469598103934665603ull;
    void add(uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            value ^= (word >> (8 * i)) & 0xFF;
            value *= 1099511628211ull;
        }
    }
};

bool readsDate(uint32_t property) {
    switch (property) {
    case 10: case 16: case 23: case 69: case 91: return true;
    default: return false;
    }
}

void printCriteria(const SearchCriteriaList* list, Print* print, bool* dated, int depth) {
    print->add(uint64_t(uintptr_t(list)));
    if (!list || depth > kMaximumDepth) return;
    print->add(uint64_t(list->flags) << 32 | list->count);
    for (uint32_t i = 0; i < list->count; ++i) {
        const SearchCriterion& c = list->criteria[i];
        print->add(uint64_t(c.property) << 32 | c.operatorWord);
        print->add(uint64_t(c.isSubList) << 40 | uint64_t(c.enabled) << 32 | c.valueLength);
        if (c.isSubList) {
            printCriteria(c.value.subList, print, dated, depth + 1);
        } else {
            print->add(c.value.key);
            *dated = *dated || readsDate(c.property);
        }
    }
}

uint64_t settingsPrint(const LMPlaylist* playlist, const LMPlaylist* library) {
    const LMPlaylistSmartState& s = playlist->smart;
    Print print;
    // Which library it reads, and whether the context keeps disabled tracks out when only
    // checked ones are asked for: neither is an edit of a track.
    print.add(uint64_t(uintptr_t(library)));
    if (s.checkedOnly) print.add(uint64_t(LMContextHonoursDisabledTracks(playlist->database->context)) + 2);
    print.add(uint64_t(s.limitEnabled) | uint64_t(s.criteriaEnabled) << 8 | uint64_t(s.checkedOnly) << 16 |
              uint64_t(s.limitOrderReversed) << 24 | uint64_t(s.limitUnit) << 32);
    print.add(uint64_t(s.limitValue) << 32 | s.limitOrder);
    print.add(uint64_t(s.order) << 32 | playlist->specialKind);
    bool dated = false;
    if (s.criteriaEnabled) printCriteria(s.criteria, &print, &dated, 0);
    if (dated) print.add(uint64_t(LMGetDateTime() / 86400));
    return print.value | 1;  // never 0, which stands for no refresh yet
}

bool anySmartNeedsRefresh(LMDatabase* database) {
    for (LMPlaylist* p = database->rootPlaylist; p; p = LMPlaylistGetNext(p))
        if (isSmart(p) && p->smart.live && (p->smart.smartFlags & kLMSmartNeedsRefresh)) return true;
    return false;
}

}  // namespace

OSStatus LMPlaylistSetSmartCriteria(LMPlaylist* playlist, SearchCriteriaList* criteria) {
    if (!LMPlaylistIsValid(playlist)) return kLMParamErr;
    if (criteria && LMSharedListRetain(criteria) != kLMNoErr) return kLMParamErr;
    LMPlaylistSmartState& s = playlist->smart;
    if (s.criteria) SearchCriteriaListRelease(s.criteria);
    s.criteria = criteria;
    s.criteriaEnabled = criteria != nullptr;
    s.smartFlags |= kLMSmartPlaylist;
    s.validity = kLMSmartValidityUnknown;
    LMBitSet256Clear(&s.criteriaFields);
    if (criteria) noteFields(criteria, &s.criteriaFields);
    return kLMNoErr;
}

void LMPlaylistReleaseSmartState(LMPlaylistSmartState* state) {
    if (!state) return;
    if (state->criteria) SearchCriteriaListRelease(state->criteria);
    if (state->commandList) LMCommandListRelease(state->commandList);
    if (LMMessageReceiverIsValid(&state->dependencyReceiver)) LMMessageReceiverDispose(&state->dependencyReceiver);
    std::memset(static_cast<void*>(state), 0, sizeof *state);
}

void LMSmartRefreshSuspend(bool suspend) { suspendCount += suspend ? 1 : (suspendCount > 0 ? -1 : 0); }

void LMPlaylistSetNeedsRefresh(LMPlaylist* playlist, bool value) {
    if (!isSmart(playlist)) return;
    LMPlaylistSmartState& s = playlist->smart;
    if (bool(s.smartFlags & kLMSmartNeedsRefresh) == value) return;
    if (value) {
        s.smartFlags |= kLMSmartNeedsRefresh;
        LMDatabaseMarkSmartRefresh(playlist->database);
    } else {
        s.smartFlags &= ~kLMSmartNeedsRefresh;
    }
}

int LMPlaylistCheckSmartValidity(LMPlaylist* playlist, bool forced) {
    if (!isSmart(playlist)) return 0;
    LMPlaylistSmartState& s = playlist->smart;
    if (s.validity != kLMSmartValidityUnknown && s.validity != kLMSmartChecking && !forced) return 0;
    const uint8_t before = s.validity;
    uint8_t result = kLMSmartValid;
    if (s.criteria) {
        s.validity = kLMSmartChecking;
        resetReceiver(playlist);
        result = checkList(s.criteria, playlist, 0);
        if (result == kLMSmartChecking) result = kLMSmartCycle;
    }
    s.validity = result;
    const bool changed = before != kLMSmartValidityUnknown && before != result;
    if (changed && playlist->context) LMMessageBroadcast(&playlist->context->sender, LMFourCC("rfsc"));
    return changed ? 1 : 0;
}

int LMDatabaseRecheckSmartValidity(LMDatabase* database, bool forced) {
    if (!LMDatabaseIsValid(database)) return 0;
    if (!forced && !(database->flags & kDatabaseSmartRecheck)) return 0;
    database->flags &= ~kDatabaseSmartRecheck;
    int changed = 0;
    for (LMPlaylist* p = database->rootPlaylist; p; p = LMPlaylistGetNext(p)) {
        if (!isSmart(p)) continue;
        p->smart.previousValidity = p->smart.validity;
        p->smart.validity = kLMSmartValidityUnknown;
    }
    for (LMPlaylist* p = database->rootPlaylist; p; p = LMPlaylistGetNext(p)) {
        if (!isSmart(p)) continue;
        (void)LMPlaylistCheckSmartValidity(p, false);
        if (p->smart.previousValidity != kLMSmartValidityUnknown && p->smart.previousValidity != p->smart.validity)
            changed = 1;
    }
    return changed;
}

namespace {

// What decides whether a candidate qualifies, beside the criteria.
struct Rules {
    LMTrackMatchProgram* program;  // null: no criteria to meet
    bool checkedOnly;
    bool requireValue;
    uint32_t order;
    uint32_t specialKind;

    bool admit(LMPlaylistEntry* e, LMTrack* t) const {
        bool qualifies = !program || program->matches(e);
        if (qualifies && checkedOnly) qualifies = !LMTrackIsDisabledForPlay(t);
        if (qualifies && requireValue) qualifies = hasOrderValue(t, order);
        if (qualifies) qualifies = passesKindRule(t, specialKind);
        return qualifies;
    }
};

// The track's entry in the playlist, with whether it has more than one there.
LMPlaylistEntry* onlyEntryIn(LMPlaylist* playlist, LMTrack* track, bool* several) {
    LMPlaylistEntry* found = nullptr;
    *several = false;
    for (LMPlaylistEntry* e = track->entries; e; e = e->nextOfTrack) {
        if (e->playlist != playlist) continue;
        if (found) {
            *several = true;
            break;
        }
        found = e;
    }
    return found;
}

// After edits of single tracks only, a refresh without a limit need look at no other track:
// every other one keeps the answer it had, and the playlist holds exactly those that qualified,
// in its own order, with newcomers after them. Fills what to add (its entry in the library) and
// what to take out; false when this cannot decide alone (a track the library or the playlist
// holds twice, more than one newcomer whose order among themselves the library's order would
// settle).
bool decideTouched(LMPlaylist* playlist, LMPlaylist* library, LMTrack* const* tracks, uint32_t count,
                   const Rules& rules, LMPlaylistEntry** adding, std::vector<LMPlaylistEntry*>* removing) {
    *adding = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        LMTrack* t = tracks[i];
        bool seen = false;
        for (uint32_t j = 0; j < i && !seen; ++j) seen = tracks[j] == t;
        if (seen || !LMTrackIsValid(t)) continue;
        bool severalInLibrary = false, severalHere = false;
        LMPlaylistEntry* candidate = onlyEntryIn(library, t, &severalInLibrary);
        LMPlaylistEntry* mine = onlyEntryIn(playlist, t, &severalHere);
        if (severalInLibrary || severalHere) return false;
        const bool qualifies = candidate && rules.admit(candidate, t);
        if (qualifies && !mine) {
            if (*adding) return false;
            *adding = candidate;
        } else if (!qualifies && mine) {
            removing->push_back(mine);
        }
    }
    return true;
}

void prefetchTrack(const LMTrack* track) {
    __builtin_prefetch(track);
    __builtin_prefetch(reinterpret_cast<const char*>(track) + 64);
    __builtin_prefetch(&track->locations);
}

}  // namespace

int LMPlaylistRefreshSmart(LMPlaylist* playlist) {
    if (!isSmart(playlist)) return 0;
    LMPlaylistSmartState& s = playlist->smart;
    LMDatabase* database = playlist->database;
    LMPlaylist* library = LMDatabaseGetLibraryPlaylist(database);
    if (!library || library == playlist) return 0;
    LMTrackMatchContext context;
    const bool wasInUse = database->flags & kLMDatabaseInUse;

    uint64_t timeLimit = UINT64_MAX, sizeLimit = UINT64_MAX, countLimit = UINT64_MAX;
    bool limited = false, descending = false, requireValue = false;
    uint32_t order = s.order;
    if (s.limitEnabled) {
        limited = limitInUnits(s, &timeLimit, &sizeLimit, &countLimit);
        order = s.limitOrder ? s.limitOrder : 7;
        LMSortKey key{};
        (void)LMSortKeyGet(order, &key);
        descending = (key.direction & kLMSortDescending) != s.limitOrderReversed;
        requireValue = !s.limitOrderReversed && !s.criteriaEnabled && needsValue(order);
    }
    if (!order) order = 7;
    if (s.frozen) return 0;
    // Nothing the last refresh read has changed since: it would choose the same tracks again. A
    // random order is not kept by any edit count, so it is always chosen anew.
    const uint64_t print = settingsPrint(playlist, library);
    if (order != 2 && s.refreshedPrint == print && s.refreshedEdits == database->edits) {
        s.smartFlags &= ~kLMSmartNeedsRefresh;
        return 0;
    }
    // Since the last refresh with these settings only single tracks were edited, and the entries
    // of neither the library nor this playlist: only those tracks can have changed their answer.
    // Without any such track (other playlists' entries changed) the whole library is read again.
    LMTrack* touched[kLMDatabaseTrackEditsKept];
    uint32_t touchedCount = 0;
    const bool onlyTouched = order != 2 && !s.limitEnabled && s.refreshedPrint == print &&
                             library->entryEdits <= s.refreshedEdits && playlist->entryEdits <= s.refreshedEdits &&
                             LMDatabaseCopyTracksEditedSince(database, s.refreshedEdits, touched, &touchedCount) &&
                             touchedCount > 0;
    s.refreshedPrint = 0;

    SearchCriteriaList* criteria = s.criteriaEnabled ? s.criteria : nullptr;
    // Opened once for the whole pass, so that each evaluation finds its values in place; the
    // criteria are read once, not for every track.
    if (criteria && LMSharedListRetain(criteria) == kLMNoErr) (void)SearchCriteriaListBeginAccess(criteria);
    std::optional<LMTrackMatchProgram> program;
    if (criteria) program.emplace(criteria, &context);
    bool open = criteria != nullptr;
    auto endAccess = [&] {
        if (open) (void)SearchCriteriaListEndAccess(criteria);
        open = false;
    };
    auto closeCriteria = [&] {
        if (!criteria) return;
        endAccess();
        program.reset();
        (void)SearchCriteriaListClearUserData(criteria);
        SearchCriteriaListRelease(criteria);
    };
    const Rules rules{program ? &*program : nullptr, bool(s.checkedOnly), requireValue, order, playlist->specialKind};
    LMPlaylistEntry* adding = nullptr;
    std::vector<LMPlaylistEntry*> leaving;
    const bool byTouched = onlyTouched && (!program || program->readsOnlyTracks()) &&
                           decideTouched(playlist, library, touched, touchedCount, rules, &adding, &leaving);

    LMItemList* candidates = nullptr;
    if (!byTouched) {
        if (order == 2) {
            // A random choice is drawn anew each time: the library is shuffled first, as the
            // box's shuffle settings say, and its tracks are taken in that order.
            (void)LMPlaylistReshuffle(library, nullptr);
            candidates = LMPlaylistCopyItems(library, kLMSortKeyShufflePosition, 0);
        } else {
            HeldOrders held;
            held.takeOut(library, order);
            candidates = LMPlaylistCopyItems(library, order, 0);
            held.putBack(library);
        }
    }
    for (uint32_t field : {22u, 23u, 68u, 69u}) LMPlaylistDropOrderForField(playlist, field);
    if (!byTouched && !candidates) {
        closeCriteria();
        return 0;
    }
    // The selection marks live in the tracks, shared by every smart playlist: no other refresh
    // may start until this one has cleared them.
    LMSmartRefreshSuspend(true);
    const LMPlaylist* outer = refreshing;
    refreshing = playlist;

    bool added = false, removing = false;
    if (byTouched) {
        endAccess();
        if (adding) added = LMPlaylistCopyEntry(adding, playlist, nullptr, 0) != nullptr;
        for (LMPlaylistEntry* e : leaving) LMPlaylistEntrySetMark(e, 1);
        removing = !leaving.empty();
    } else {
        const uint32_t count = LMItemListGetCount(candidates);
        // Selection. The entries and their tracks lie scattered in memory and the matcher's work
        // on each is short, so the pass would mostly wait on loads: the entry is asked for well
        // ahead, its track once the entry has had time to arrive, and the track's location after
        // that. Only qualifying tracks are marked; the fill below visits them and the tracks held
        // more than once (whose mark a later entry may have set or cleared), and nothing else.
        constexpr uint32_t kEntryAhead = 16, kTrackAhead = 8, kLocationAhead = 4;
        LMPlaylistEntry** items = LMItemListItems(candidates);
        std::vector<uint32_t> visits;
        for (uint32_t i = 0; i < count; ++i) {
            if (i + kEntryAhead < count) __builtin_prefetch(items[i + kEntryAhead]);
            if (i + kTrackAhead < count)
                if (LMPlaylistEntry* ahead = items[i + kTrackAhead]; ahead && ahead->track) prefetchTrack(ahead->track);
            if (i + kLocationAhead < count)
                if (LMPlaylistEntry* ahead = items[i + kLocationAhead]; ahead && ahead->track)
                    __builtin_prefetch(ahead->track->locations);
            LMPlaylistEntry* e = items[i];
            LMTrack* t = e ? e->track : nullptr;
            if (!t) continue;
            const bool qualifies = rules.admit(e, t);
            if (qualifies || t->selectionMark) t->selectionMark = qualifies ? 1 : 0;
            if (qualifies || t->entries != e || e->nextOfTrack) visits.push_back(i);
        }
        endAccess();

        // Presence: entries whose track is still selected stay; the rest go.
        for (LMPlaylistEntry* e = LMPlaylistFirstTrackEntry(playlist); e; e = LMPlaylistNextTrackEntry(e)) {
            if (e->track && e->track->selectionMark == 1) {
                e->track->selectionMark = 2;
            } else {
                LMPlaylistEntrySetMark(e, 1);
                removing = true;
            }
        }

        uint64_t totalTime = 0, totalSize = 0, totalCount = 0;
        bool reached = false;
        auto exceeds = [&] { return totalTime > timeLimit || totalSize > sizeLimit || totalCount > countLimit; };
        if (order == 2 && limited) {
            // A random selection keeps what it holds, in its own order, while that fits.
            for (LMPlaylistEntry* e = LMPlaylistFirstTrackEntry(playlist); e; e = LMPlaylistNextTrackEntry(e)) {
                if (!e->track || e->track->selectionMark != 2) continue;
                if (!reached) {
                    totalSize += trackSize(e->track);
                    totalTime += trackSeconds(e->track);
                    totalCount += 1;
                    reached = exceeds();
                }
                if (reached) {
                    LMPlaylistEntrySetMark(e, 1);
                    removing = true;
                } else {
                    e->track->selectionMark = 0;
                }
            }
        }

        if (!reached) {
            const size_t visitCount = visits.size();
            for (size_t n = 0; n < visitCount; ++n) {
                LMPlaylistEntry* e = items[visits[descending ? visitCount - 1 - n : n]];
                LMTrack* t = e->track;
                if (!t->selectionMark) continue;
                if (limited && !reached) {
                    totalSize += trackSize(t);
                    totalTime += trackSeconds(t);
                    totalCount += 1;
                    reached = exceeds();
                }
                if (!reached) {
                    if (t->selectionMark == 1) {
                        added = LMPlaylistCopyEntry(e, playlist, nullptr, 0) != nullptr || added;
                        t->selectionMark = 2;
                    }
                } else if (t->selectionMark == 2) {
                    if (LMPlaylistEntry* mine = entryIn(playlist, t)) {
                        LMPlaylistEntrySetMark(mine, 1);
                        removing = true;
                    }
                }
            }
        }
        // The marks set here are all on tracks the fill visited.
        for (uint32_t i : visits) items[i]->track->selectionMark = 0;
        LMItemListRelease(candidates);
    }

    int changed = added ? 1 : 0;
    if (removing) {
        (void)LMPlaylistNoteModified(playlist, 0);
        changed = 1;
    }
    refreshing = outer;
    LMSmartRefreshSuspend(false);
    closeCriteria();
    if (changed && LMPlaylistIsValid(playlist)) {
        playlist->contentsChanged = 1;
        LMPlaylistNoteContentChanged(playlist);
    } else if (!changed && bool(database->flags & kLMDatabaseInUse) != wasInUse) {
        // Reading the library may have taken the hold; a refresh that changed nothing gives it back.
        (void)LMDatabaseHoldInUse(database, wasInUse);
    }
    if (LMPlaylistIsValid(playlist)) {
        playlist->smart.smartFlags &= ~kLMSmartNeedsRefresh;
        playlist->smart.refreshedEdits = database->edits;
        playlist->smart.refreshedPrint = print;
    }
    return changed;
}

int LMPlaylistRefreshSmartIfNeeded(LMPlaylist* playlist, bool forced) {
    if (!isSmart(playlist)) return 0;
    LMDatabase* database = playlist->database;
    if (LMDatabaseIsBusy(database) || LMSmartRefreshIsSuspended() || database->smartRefreshSuspend) return 0;
    if (LMDatabaseRecheckSmartValidity(database, false) && playlist->context)
        LMMessageBroadcast(&playlist->context->sender, LMFourCC("rfsc"));
    (void)LMPlaylistCheckSmartValidity(playlist, false);
    LMPlaylistSmartState& s = playlist->smart;
    if (s.validity != kLMSmartValid) return 0;
    if (s.criteria && !(s.smartFlags & kLMSmartRefreshing)) {
        s.smartFlags |= kLMSmartRefreshing;
        refreshNamed(s.criteria, database);
        if (!LMPlaylistIsValid(playlist)) return 0;
        s.smartFlags &= ~kLMSmartRefreshing;
    }
    if (s.frozen) return 0;
    if (!forced && !(s.live && (s.smartFlags & kLMSmartNeedsRefresh))) return 0;
    if (s.smartFlags & kLMSmartRefreshing) return 0;
    s.smartFlags |= kLMSmartRefreshing;
    uint8_t changed = 0;
    (void)LMPlaylistSendMessage(playlist, LMFourCC("plsu"), reinterpret_cast<uintptr_t>(&changed));
    if (LMPlaylistIsValid(playlist)) playlist->smart.smartFlags &= ~kLMSmartRefreshing;
    return changed ? 1 : 0;
}

bool LMDatabaseRefreshSmartPlaylists(LMDatabase* database, bool stopAfterFirst) {
    return LMDatabaseRefreshSmartPlaylists(database, false, stopAfterFirst);
}

bool LMDatabaseRefreshSmartPlaylists(LMDatabase* database, bool forced, bool stopAfterFirst) {
    if (!LMDatabaseIsValid(database)) return false;
    if (!forced && !anySmartNeedsRefresh(database)) return false;
    bool any = false;
    for (LMPlaylist* p = database->rootPlaylist; p; p = LMPlaylistGetNext(p)) {
        if (!isSmart(p)) continue;
        if (LMPlaylistRefreshSmartIfNeeded(p, forced)) {
            any = true;
            if (stopAfterFirst && !forced) break;
        }
    }
    return any;
}

void LMPlaylistSmartNoteEntryRemoved(LMPlaylist* playlist) {
    if (playlist != refreshing && reactsLive(playlist)) LMPlaylistSetNeedsRefresh(playlist, true);
}

bool LMSmartRefreshIsSuspended() { return suspendCount > 0; }

void LMPlaylistSmartHearDatabase(LMPlaylist* playlist, LMFourCharCode code, uintptr_t, uintptr_t argument2) {
    if (!reactsLive(playlist)) return;
    switch (code) {
    case LMFourCC("atri"):
    case LMFourCC("mtpp"): LMPlaylistSetNeedsRefresh(playlist, true); break;
    case LMFourCC("dtri"):
        if (playlist->smart.limitEnabled) LMPlaylistSetNeedsRefresh(playlist, true);
        break;
    case LMFourCC("mtri"): {
        auto* changed = reinterpret_cast<const LMBitSet256*>(argument2);
        if (changed && LMBitSet256Intersects(changed, &playlist->smart.criteriaFields))
            LMPlaylistSetNeedsRefresh(playlist, true);
        break;
    }
    default: break;
    }
}
