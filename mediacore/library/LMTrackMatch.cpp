/*
 * Decides whether a playlist entry or a track location meets a list of search criteria. Two routes
 * lead to an answer: the criteria evaluator calls back here once per criterion, or a program
 * compiled from the list runs its steps directly and uses the same callback for what it cannot
 * read itself. Both share a context, which belongs to a single list and holds remembered text
 * answers, resolved number bounds, the current day and the last media kind. The context has to be
 * prepared before evaluation, because preparing ties criteria to their cache slots. It must also
 * outlive each use of those slots and any program built on it.
 */
#include "mediacore/library/LMTrackMatch.h"

#include "mediacore/library/LMAlbum.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMFieldDescriptor.h"
#include "mediacore/library/LMIntHashMap.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/library/LMTrackLocationCodecs.h"
#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMPlatformStubs.h"
#include "mediacore/sharing/LMShRemoteLibraryInfo.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Pool numbers index the database's stringPools. A key means something only together with the pool
// it came from, so the two have to travel as a pair.
constexpr int kDescriptionPool = 11;
constexpr int kTextListPool = 23;
constexpr LMFourCharCode kServerDatabase = LMFourCC("srvr");

bool isRemote(const LMTrackLocation* location) {
    return location->kind == kLMLocationHTTP || location->kind == kLMLocationSHRD;
}

// Hands out cache slots in list order, depth first. Sub-lists draw on the same counter as their
// parent, and a sub-list criterion takes no slot itself. For criteria name, (artist, year), genre
// the slots are 0, 1, 2 and 3.
void prepare(SearchCriteriaList* list, LMTrackMatchContext* context) {
    uint32_t count = SearchCriteriaListGetCount(list);
    // When the slots run out, the remaining criteria simply get none. They still match correctly,
    // but their texts are compared and their bounds resolved anew for each item.
    for (uint32_t i = 0; i < count && context->criterionCount < kLMTrackMatchCacheSlots; ++i) {
        CriterionInfo info;
        if (SearchCriteriaListGetCriterion(list, i, &info) != kLMNoErr) continue;
        if (info.isSubList) {
            prepare(info.subList, context);
            continue;
        }
        (void)SearchCriteriaListSetUserData(
            list, i, reinterpret_cast<uintptr_t>(&context->criterionCaches[context->criterionCount++]));
    }
}

// Fixes the day on first use, with todayStart at 0 meaning not yet known. All later criteria of
// the context see the same day, however long the pass takes. With now at 100000, the start is
// 100000 - 13600 = 86400 and the end, which is included, is 172799.
void ensureToday(LMTrackMatchContext* context) {
    if (context->todayStart) return;
    int64_t now = LMGetDateTime();
    context->todayStart = now - now % kSecondsPerDay;
    context->todayEnd = context->todayStart + kSecondsPerDay - 1;
}

// Drops leading characters below 32, so stored text and operand compare from their first printable
// character. The length counts characters, not bytes, and shrinks with each step: tab, tab, A goes
// from 3 to 1. A space is kept, and a text of control characters alone ends up with length 0.
const UniChar* skipControls(const UniChar* text, int64_t* length) {
    while (*length > 0 && *text < 32) {
        ++text;
        --*length;
    }
    return text;
}

// Matches a stored text against a text criterion, through the criterion's cache slot.
OSStatus matchText(const CriterionInfo* info, LMStringPool* pool, uint32_t key, bool* matched) {
    // The criterion's user data is the address of a map pointer in the context, not the map
    // itself. That lets the first cached answer create the map in place.
    auto** slot = reinterpret_cast<LMIntHashMap**>(info->userData);
    // An answer may be remembered by key only if the criterion has a slot, the key is not 0 and
    // the pool is counted. Anything else is compared again each time.
    const bool cacheable = slot && key && (pool->options & kLMStringPoolCounted);
    if (cacheable && *slot)
        if (LMIntHashBucket* bucket = LMIntHashMapFind(*slot, key)) {
            *matched = bucket->value == 1;
            return kLMNoErr;
        }
    // The byte pointer obtained below is used until the comparison is done, so the access must
    // stay open across it. It is then closed whether or not the steps between succeeded.
    OSStatus status = LMStringPoolBeginAccess(pool);
    if (status != kLMNoErr) return status;
    const uint8_t* bytes = nullptr;
    int32_t byteLength = 0;
    status = LMStringPoolGetBytesPtr(pool, key, &bytes, &byteLength);
    static const UniChar none = 0;
    // Pool and criterion lengths are in bytes, while the comparison takes two-byte characters: 10
    // bytes become 5.
    int64_t n = byteLength / 2;
    // A text without bytes is replaced by a pointer to a single zero character, so the comparison
    // gets a valid pointer along with length 0. The operand below is treated the same way.
    const UniChar* value = skipControls(bytes ? reinterpret_cast<const UniChar*>(bytes) : &none, &n);
    int64_t m = info->value.length / 2;
    const UniChar* operand =
        skipControls(m ? static_cast<const UniChar*>(info->value.pointer) : &none, &m);
    if (status == kLMNoErr) status = LMCriteriaMatchString(info->operatorWord, value, n, operand, m, nullptr, 0, matched);
    (void)LMStringPoolEndAccess(pool);
    // Only a completed comparison is remembered; storing a failed one would turn a passing error
    // into a lasting answer.
    if (status != kLMNoErr || !cacheable) return status;
    // The map is created with the first answer worth keeping. If that yields nothing, the answer
    // is still returned and merely not remembered.
    if (!*slot) *slot = LMIntHashMapCreate(false);
    if (*slot) {
        bool inserted = false;
        (void)LMIntHashMapFindOrInsert(*slot, key, *matched ? 1 : 2, &inserted);
    }
    return kLMNoErr;
}

// Resolves the field to a pool and key and leaves the comparison to matchText, so the criterion's
// cache slot applies here too.
OSStatus matchTrackText(const CriterionInfo* info, LMTrack* track, LMTrackText field, bool* matched) {
    LMStringPool* pool = nullptr;
    uint32_t key = 0;
    OSStatus status = LMTrackGetTextKey(track, field, &pool, &key);
    return status != kLMNoErr ? status : matchText(info, pool, key, matched);
}

OSStatus matchPoolText(const CriterionInfo* info, LMTrack* track, int pool, uint32_t key, bool* matched) {
    return matchText(info, &track->database->stringPools[pool], key, matched);
}

// Criteria over several texts of a track hold when any text meets the criterion's positive
// form; a negated criterion holds when none does.
CriterionInfo positiveForm(const CriterionInfo* info) {
    // The copy keeps userData, so it shares the original's cache slot. What lands there is the
    // positive answer, and the negation is applied afterwards by finishNegation.
    CriterionInfo positive = *info;
    positive.operatorWord &= ~kSearchOptNegate;
    return positive;
}

// Flips the combined answer of a negated criterion. On an error nothing is flipped, because the
// answer then has no meaning.
OSStatus finishNegation(const CriterionInfo* info, OSStatus status, bool* matched) {
    if (status == kLMNoErr && (info->operatorWord & kSearchOptNegate)) *matched = !*matched;
    return status;
}

// The content description, and when that does not match, the long description beside it.
OSStatus matchDescriptions(const CriterionInfo* info, LMTrack* track, bool* matched) {
    // Both texts are tested with the negation removed. Testing them negated would accept a track
    // as soon as one of the two lacked the text, even if the other had it.
    const CriterionInfo positive = positiveForm(info);
    OSStatus status = matchPoolText(&positive, track, kDescriptionPool, track->extraInfo->contentDescription, matched);
    if (status == kLMNoErr && !*matched)
        status = matchPoolText(&positive, track, kDescriptionPool, track->extraInfo->longText86, matched);
    return finishNegation(info, status, matched);
}

// Any one text of the track's list; a track without texts is matched as one empty text.
OSStatus matchTextList(const CriterionInfo* info, LMTrack* track, bool* matched) {
    // Take texts Rock and Jazz and the criterion "is not Jazz". The positive form misses Rock,
    // finds Jazz and stops with true, which the negation turns into false. Asking the negated
    // question of each text would have accepted the track at Rock.
    const CriterionInfo positive = positiveForm(info);
    OSStatus status = kLMNoErr;
    *matched = false;
    // Key 0 stands for the empty text and bypasses the cache. The loop below has no node to visit
    // in this case, so this answer stands.
    if (!track->textList) status = matchPoolText(&positive, track, kTextListPool, 0, matched);
    for (LMTrackTextNode* node = track->textList; node && !*matched && status == kLMNoErr; node = node->next)
        status = matchPoolText(&positive, track, kTextListPool, node->key, matched);
    return finishNegation(info, status, matched);
}

OSStatus matchSortText(const CriterionInfo* info, LMTrack* track, LMTrackSortSlot slot, LMTrackMatchContext* context,
                       bool* matched) {
    LMStringPool* pool = nullptr;
    uint32_t key = 0;
    OSStatus status = LMTrackGetSortTextKey(track, slot, &pool, &key);
    if (status != kLMNoErr) return status;
    // A sort text of its own is compared directly. With noSortFallback set, a missing one is
    // compared as key 0 instead of borrowing the plain field's text.
    if (key || context->noSortFallback) return matchText(info, pool, key, matched);
    // The plain field's keys belong to another pool: its answers must not enter this cache.
    CriterionInfo uncached = *info;
    uncached.userData = 0;
    return matchTrackText(&uncached, track, LMTrackSortSlotField(slot), matched);
}

// The criterion's slot in the context, or -1 for a criterion evaluated without one.
int slotOf(const CriterionInfo* info, const LMTrackMatchContext* context) {
    // The user data is accepted only if it points into this context's array. Copies with userData
    // cleared, and criteria that got no slot here, yield -1 and use neither remembered bounds nor
    // the boundsKnown bits.
    auto* slot = reinterpret_cast<LMIntHashMap* const*>(info->userData);
    if (!slot || slot < context->criterionCaches || slot >= context->criterionCaches + kLMTrackMatchCacheSlots)
        return -1;
    // Pointer subtraction counts elements, so the address of the third map pointer gives 2. The
    // same index selects the criterion's entries in lowBounds and highBounds and its bit in
    // boundsKnown.
    return int(slot - context->criterionCaches);
}

// A track's number is in a saved range from its first to its last value, both included,
// whichever of the two range operators the list was saved with.
uint32_t trackNumberOperator(uint32_t operatorWord) {
    if (!(operatorWord & kSearchOpInsideRange)) return operatorWord;
    // Only the range operator is exchanged; the other bits of the word pass through unchanged.
    return (operatorWord & ~kSearchOpInsideRange) | kSearchOpInRange;
}

// Compares a value with the criterion's low and high bounds. The bounds depend on the criterion
// and the context's day, not on the item, so a criterion with a slot has them resolved once and
// then reused.
OSStatus matchNumber(const CriterionInfo* info, int64_t value, bool isDate, LMTrackMatchContext* context,
                     bool* matched) {
    const uint32_t operatorWord = trackNumberOperator(info->operatorWord);
    const int slot = slotOf(info, context);
    if (slot >= 0 && (context->boundsKnown >> slot & 1))
        return LMCriteriaMatchInteger64(operatorWord, value, context->lowBounds[slot], context->highBounds[slot],
                                        matched);
    SearchCriteriaIntegerValue bounds;
    if (CriterionInfoCopyIntegerValue(info, &bounds) != kLMNoErr) return kLMParamErr;
    // The marker is replaced only for date properties; in any other number it counts as an
    // ordinary value. A low marker becomes the start of the day and a high one its last second, so
    // a range from marker to marker covers the whole day, for example 86400 to 172799.
    if (isDate && (bounds.lowBase == kSearchCriteriaTodayMarker || bounds.highBase == kSearchCriteriaTodayMarker)) {
        ensureToday(context);
        if (bounds.lowBase == kSearchCriteriaTodayMarker) bounds.lowBase = context->todayStart;
        if (bounds.highBase == kSearchCriteriaTodayMarker) bounds.highBase = context->todayEnd;
    }
    // Resolving has to follow the replacement above, since these results are what the slot keeps
    // and what later items are compared with.
    const int64_t low = CriterionInfoResolveLowValue(&bounds), high = CriterionInfoResolveHighValue(&bounds);
    if (slot >= 0) {
        context->lowBounds[slot] = low;
        context->highBounds[slot] = high;
        // The bit is set after both bounds are stored. A criterion whose value could not be read
        // returned earlier and leaves no bit behind.
        context->boundsKnown |= 1u << slot;
    }
    return LMCriteriaMatchInteger64(operatorWord, value, low, high, matched);
}

// Only the low value takes part: it is the state the criterion asks for, and the operator decides
// how it is compared with the flag.
OSStatus matchFlag(const CriterionInfo* info, bool value, bool* matched) {
    SearchCriteriaIntegerValue bounds;
    if (CriterionInfoCopyIntegerValue(info, &bounds) != kLMNoErr) return kLMParamErr;
    return LMCriteriaMatchBoolean(info->operatorWord, value, CriterionInfoResolveLowValue(&bounds), matched);
}

// Membership of a playlist named by persistent ID, or by special kind for small values.
OSStatus matchMembership(const CriterionInfo* info, LMTrack* track, bool* matched) {
    SearchCriteriaIntegerValue bounds;
    if (CriterionInfoCopyIntegerValue(info, &bounds) != kLMNoErr) return kLMParamErr;
    const uint64_t named = uint64_t(CriterionInfoResolveLowValue(&bounds));
    bool found = false;
    if (named) {
        // Values from 1 to 52 are compared with the playlists' special kind, larger ones with
        // their persistent ID. Thus 52 can never find a playlist by ID, and 53 is always an ID.
        const bool byKind = named <= 52;
        // Follows the track's own chain of entries, one for each place it appears, so the cost
        // depends on those and not on the size of the playlist. Entries without a playlist are
        // passed over.
        for (LMPlaylistEntry* e = track->entries; e && !found; e = e->nextOfTrack)
            if (LMPlaylist* p = e->playlist)
                found = byKind ? p->specialKind == named : p->persistentID == named;
    }
    *matched = named && found != bool(info->operatorWord & kSearchOptNegate);
    return kLMNoErr;
}

// Remembers the kind of the last track asked about, which pays off when several criteria test the
// same track in turn. Alternating between tracks replaces the remembered value each time.
uint32_t mediaKind(LMTrack* track, LMTrackMatchContext* context) {
    if (context->cachedKindTrack != track) {
        context->cachedKind = LMTrackGetMediaKind(track, 0);
        context->cachedKindTrack = track;
    }
    uint32_t kind = context->cachedKind;
    // The mapping is applied to a local copy, so the cached value stays as the track reported it.
    if (context->homeVideoAsMovie && kind == 0x400) kind = 0x2;
    return kind;
}

// A remote library's own IDs are read only when the context asks for the side of the library's
// read-only state that the database is on.
bool readsRemoteIDs(const LMDatabase* database, const LMTrackMatchContext* context) {
    return database->kind == kServerDatabase && bool(context->sharedReadOnly) == !LMDatabaseIsRemoteReadOnly(database);
}

// The item a track is filed under for matching: its album, when it has one of its own.
const LMAlbum* relatedItem(const LMTrack* track) {
    const LMAlbum* album = track->album;
    return LMAlbumIsValid(album) && album->kind != kLMAlbumKindRoot ? album : nullptr;
}

// Returns one of two identifiers of the album, or 0 when the track has no album that counts. The
// second is joined from two words with the first as the low half: words 1 and 2 give 0x200000001.
// The widening must precede the shift, or the high word would be lost.
uint64_t relatedItemID(const LMTrack* track, bool second) {
    const LMAlbum* album = relatedItem(track);
    if (!album) return 0;
    return second ? uint64_t(album->words[0]) | uint64_t(album->words[1]) << 32 : album->persistentID;
}

// Locations of any other kind compare as codec 0. The code starts at 0 because the result of the
// conversion is not examined.
int64_t remoteCodec(const LMTrackLocation* location) {
    if (location->kind != kLMLocationSHRD) return 0;
    LMCodecCode code = 0;
    LMCodecCodeFromFourCC(location->payload.shared.codecType, location->payload.shared.codecSubtype, &code);
    return code;
}

// Searches depth first in child order and passes over entries without a track and groups that hold
// none. With an empty group, then a group holding A, then B, the answer is A.
LMPlaylistEntry* firstTrackEntry(LMPlaylistGroup* group) {
    for (LMPlaylistEntry* child = group->firstChild; child; child = child->next) {
        if (!(child->flags & kLMEntryGroup)) {
            if (child->track) return child;
            continue;
        }
        if (LMPlaylistEntry* found = firstTrackEntry(static_cast<LMPlaylistGroup*>(child))) return found;
    }
    return nullptr;
}

// The container words of an entry: its own item word and its parent group's (0 at the top).
uint32_t parentItemWord(const LMPlaylistEntry* entry) {
    const LMPlaylistGroup* parent = entry->parent;
    // A top-level entry may still have the playlist's root as its parent, so both a null parent
    // and the root must give 0.
    return parent && parent != entry->playlist->root ? parent->objectID : 0;
}

}  // namespace

// The context owns the maps that matchText creates on demand. Criteria may still hold addresses of
// its slots as user data, so that data must be cleared or left unused once the context is gone.
LMTrackMatchContext::~LMTrackMatchContext() {
    for (LMIntHashMap* map : criterionCaches)
        if (map) LMIntHashMapDispose(map);
}

void LMTrackMatchContextPrepare(SearchCriteriaList* list, LMTrackMatchContext* context) {
    // If access fails, the criteria member stays unset, and the matching functions can tell that
    // the context is not bound to the list.
    if (!context || SearchCriteriaListBeginAccess(list) != kLMNoErr) return;
    context->criteria = list;
    prepare(list, context);
    (void)SearchCriteriaListEndAccess(list);
}

// Answers one criterion for one location, choosing the source of the value by property number.
// Values come from the location, its track or records attached to either; the caller tag is not
// used. A property without a case is an error, which is different from not matching.
OSStatus LMTrackMatchLocationCallback(const CriterionInfo* info, void* item, uint32_t, void* argument, bool* matched) {
    auto* location = static_cast<LMTrackLocation*>(item);
    auto* context = static_cast<LMTrackMatchContext*>(argument);
    if (!info || !location || !context || !matched) return kLMParamErr;
    LMTrack* track = location->track;
    if (!LMTrackIsValid(track)) return kLMParamErr;
    switch (info->property) {
    case 2: return matchTrackText(info, track, LMTrackText::name, matched);
    case 3: return matchTrackText(info, track, LMTrackText::albumName, matched);
    case 4: return matchTrackText(info, track, LMTrackText::artist, matched);
    case 8: return matchTrackText(info, track, LMTrackText::genre, matched);
    case 9: return matchTrackText(info, track, LMTrackText::description, matched);
    case 14: return matchTrackText(info, track, LMTrackText::comment, matched);
    case 17: return matchTrackText(info, track, LMTrackText::eqPreset, matched);
    case 18: return matchTrackText(info, track, LMTrackText::composer, matched);
    case 39: return matchTrackText(info, track, LMTrackText::grouping, matched);
    case 54: return matchDescriptions(info, track, matched);
    case 55: case 156: return matchTrackText(info, track, LMTrackText::category, matched);
    case 86: return matchPoolText(info, track, kDescriptionPool, track->extraInfo->longText86, matched);
    case 127: return matchPoolText(info, track, kDescriptionPool, track->extraInfo->longText127, matched);
    case 135: return matchTextList(info, track, matched);
    case 62: return matchTrackText(info, track, LMTrackText::showName, matched);
    case 71: return matchTrackText(info, track, LMTrackText::albumArtist, matched);
    case 78: case 79: case 80: case 81: case 82: case 83:
        // Properties 78 to 83 become sort slots 0 to 5 by subtraction, so the order of
        // LMTrackSortSlot must stay in step with these numbers.
        return matchSortText(info, track, LMTrackSortSlot(info->property - 78), context, matched);
    case 5: return matchNumber(info, location->bitRate, false, context, matched);
    case 6: return matchNumber(info, int64_t(location->sampleRate), false, context, matched);
    case 7: return matchNumber(info, track->year, false, context, matched);
    case 10: return matchNumber(info, location->dateModified, true, context, matched);
    case 16: return matchNumber(info, location->dateAdded, true, context, matched);
    case 23: return matchNumber(info, track->datePlayed, true, context, matched);
    case 69: return matchNumber(info, track->lastSkipDate, true, context, matched);
    case 11: return matchNumber(info, track->trackNumber, false, context, matched);
    case 52: return matchNumber(info, track->trackCount, false, context, matched);
    case 24: return matchNumber(info, track->discNumber, false, context, matched);
    case 49: return matchNumber(info, track->discCount, false, context, matched);
    case 12: {
        uint64_t size = location->size;
        // For a remote location this size is taken as 0, so the track does not turn up among very
        // large files. A local file of exactly that size keeps it.
        if (isRemote(location) && size == 0xFFFFFFFFu) size = 0;
        return matchNumber(info, int64_t(size), false, context, matched);
    }
    case 13: {
        // Rounds to the nearest thousand, so that whole-second criteria can match: 1499 becomes
        // 1000 and 1500 becomes 2000. Widening to 64 bits first keeps the added 500 from
        // overflowing.
        int64_t duration = (int64_t(location->duration) + 500) / 1000 * 1000;
        // A remote location with duration 0 is compared as a very large value instead, which keeps
        // it out of searches for short items.
        if (isRemote(location) && location->duration == 0) duration = 0xFFFFFFFF;
        return matchNumber(info, duration, false, context, matched);
    }
    case 22: return matchNumber(info, track->playCount, false, context, matched);
    case 68: return matchNumber(info, track->skipCount, false, context, matched);
    case 25: return matchNumber(info, track->rating, false, context, matched);
    case 27: return matchNumber(info, location->locationID, false, context, matched);
    // The conversion keeps the bits of the ID, but one with its top bit set becomes negative.
    // Equality is unaffected, whereas an ordering over such IDs follows the signed values.
    case 28: return matchNumber(info, int64_t(track->persistentID), false, context, matched);
    case 29: case 125: return matchFlag(info, LMTrackIsDisabledForPlay(track), matched);
    case 31: return matchFlag(info, track->flags & kLMTrackCompilation, matched);
    case 35: return matchNumber(info, track->beatsPerMinute, false, context, matched);
    case 37: return matchNumber(info, LMTrackBoolFlagStub(track) ? 1 : 0, false, context, matched);
    case 40: return matchMembership(info, track, matched);
    case 48: return matchNumber(info, location->kind == kLMLocationHTTP, false, context, matched);
    case 59: return matchFlag(info, location->textHash != 0, matched);
    case 60: return matchNumber(info, mediaKind(track, context), false, context, matched);
    case 73: return matchNumber(info, track->trackID, false, context, matched);
    // The value is the constant 0, so the result depends on the criterion alone and is the same
    // for every location.
    case 90: return matchNumber(info, 0, false, context, matched);
    case 91: return matchNumber(info, LMTrackGetField91Date(track), true, context, matched);
    case 136: return matchNumber(info, location->auxiliaryCount, false, context, matched);
    case 50: return matchNumber(info, track->playInfo->startTime, false, context, matched);
    case 51: return matchNumber(info, track->playInfo->stopTime, false, context, matched);
    case 63: return matchNumber(info, track->showInfo->seasonNumber, false, context, matched);
    case 65: return matchNumber(info, track->showInfo->episodeSort, false, context, matched);
    case 57: return matchFlag(info, track->flags & 0x80000000u, matched);
    case 117: return matchFlag(info, track->flags & 0x40000000u, matched);
    case 70: return matchFlag(info, track->flags & 0x20000u, matched);
    case 95: return matchFlag(info, track->flags2 & 0x4, matched);
    case 32: return matchNumber(info, location->storeInfo->datePurchased, false, context, matched);
    case 34: return matchNumber(info, location->storeInfo->dateReleased, false, context, matched);
    case 41: return matchNumber(info, int64_t(location->storeInfo->storeSongID), false, context, matched);
    case 42: return matchNumber(info, int64_t(location->storeInfo->artistID), false, context, matched);
    case 43: return matchNumber(info, int64_t(location->storeInfo->playlistID), false, context, matched);
    case 44: return matchNumber(info, int64_t(location->storeInfo->composerID), false, context, matched);
    case 45: return matchNumber(info, int64_t(location->storeInfo->genreID), false, context, matched);
    case 53: return matchNumber(info, int64_t(location->storeInfo->storefrontID), false, context, matched);
    case 46: case 47: return matchNumber(info, remoteCodec(location), false, context, matched);
    case 77: return matchNumber(info, int64_t(relatedItemID(track, false)), false, context, matched);
    case 174: return matchNumber(info, int64_t(relatedItemID(track, true)), false, context, matched);
    case 141: {
        const LMAlbum* album = relatedItem(track);
        // A track without an album of its own counts as not being in a compilation here. Property
        // 31 asks the track's own flag instead.
        return matchFlag(info, album && album->compilation, matched);
    }
    case 96: return matchFlag(info, location->mediaInfo->flags & 0x2, matched);
    case 97: return matchFlag(info, location->mediaInfo->flags & 0x4, matched);
    case 98: return matchNumber(info, location->mediaInfo->field98, false, context, matched);
    case 99: return matchNumber(info, location->mediaInfo->field99, false, context, matched);
    case 100: return matchNumber(info, location->mediaInfo->field100, false, context, matched);
    case 101: return matchNumber(info, location->mediaInfo->field101, false, context, matched);
    case 102: return matchNumber(info, location->mediaInfo->field102, false, context, matched);
    case 103: return matchNumber(info, location->mediaInfo->field103, false, context, matched);
    case 133: return matchNumber(info, LMTrackGetLocationKinds(track), false, context, matched);
    case 134: return matchNumber(info, track->cloudStatus, false, context, matched);
    case 144: return matchNumber(info, track->textListCount, false, context, matched);
    case 142: return matchNumber(info, int64_t(location->cloudInfo->cloudID), false, context, matched);
    case 173: return matchNumber(info, int64_t(location->cloudInfo->cloudFlavorID), false, context, matched);
    case 171: {
        const bool remote = readsRemoteIDs(track->database, context);
        // Outside the remote case the value is 0, not an error. For playlist entries this case is
        // not reached, because the entry callback answers property 171 itself.
        return matchNumber(info, remote ? location->locationID : 0, false, context, matched);
    }
    case 172: {
        const bool server = track->database->kind == kServerDatabase;
        return matchNumber(info, server ? int64_t(track->secondaryID) : 0, false, context, matched);
    }
    case 176: return matchNumber(info, LMTrackLocationGetVideoCodec(location), false, context, matched);
    default: return kLMParamErr;
    }
}

namespace {

// A group stands for its name, its container words and, where the playlist shows groups, the
// first track filed under it.
OSStatus matchGroupEntry(const CriterionInfo* info, LMPlaylistGroup* group, LMTrackMatchContext* context,
                         bool* matched) {
    LMPlaylist* playlist = group->playlist;
    const uint32_t field = info->property;
    switch (field) {
    case 2: {
        // The playlist's own pool: its keys must not enter the criterion's cache of track texts.
        CriterionInfo uncached = *info;
        uncached.userData = 0;
        return matchText(&uncached, &playlist->names, group->nameKey, matched);
    }
    // Groups answer with their own object ID. Without this case, 27 would fall through to the
    // first track's location ID.
    case 27: case 30: return matchNumber(info, group->objectID, false, context, matched);
    case 36: return matchNumber(info, parentItemWord(group), false, context, matched);
    default: break;
    }
    // Outside 27 to 163, a group has no value to offer and the criterion fails. Artist (4) is
    // therefore an error for a group, while show name (62) is answered from its first track if the
    // playlist keeps groups.
    if (field < 27 || field > 163 || !(playlist->flags & kLMPlaylistKeepsGroups)) return kLMParamErr;
    LMPlaylistEntry* first = firstTrackEntry(group);
    // The first track found speaks for the group. If it has no location, the search does not go on
    // to another track.
    if (!first || !first->track->locations) return kLMParamErr;
    return LMTrackMatchLocationCallback(info, first->track->locations, kLMTrackMatchCallerTag, context, matched);
}

}  // namespace

// Answers what belongs to the entry or its playlist and passes the rest on to the location
// callback. Those cases must come first, since 27, for example, means the entry's ID here but the
// location's ID there.
OSStatus LMTrackMatchEntryCallback(const CriterionInfo* info, void* item, uint32_t callerTag, void* argument,
                                   bool* matched) {
    auto* entry = static_cast<LMPlaylistEntry*>(item);
    auto* context = static_cast<LMTrackMatchContext*>(argument);
    if (!info || !matched || !context || !LMPlaylistEntryIsValid(entry)) return kLMParamErr;
    LMPlaylist* playlist = entry->playlist;
    // This asks about the playlist alone, so it is settled before the group and track checks and
    // works for groups and for entries whose track is not valid.
    if (info->property == 164) return matchNumber(info, playlist->containerID, false, context, matched);
    if (entry->flags & kLMEntryGroup)
        return matchGroupEntry(info, static_cast<LMPlaylistGroup*>(entry), context, matched);
    LMTrack* track = entry->track;
    if (!LMTrackIsValid(track)) return kLMParamErr;
    // Only the first location of the track is consulted for an entry; further ones have no
    // influence on the answer.
    LMTrackLocation* location = track->locations;
    switch (info->property) {
    case 27: case 30: return matchNumber(info, entry->objectID, false, context, matched);
    case 36: {
        // A remote library's entry names the remote container it came from.
        if (readsRemoteIDs(track->database, context))
            return matchNumber(info, int64_t(playlist->remoteID), false, context, matched);
        return matchNumber(info, parentItemWord(entry), false, context, matched);
    }
    case 171: {
        int64_t remote = 0;
        // The remote item ID sits in the shared part of the payload, which may be read only for a
        // location of that kind. Everything else, including a track without a location, compares
        // as 0.
        if (readsRemoteIDs(track->database, context) && location && location->kind == kLMLocationSHRD)
            remote = int64_t(location->payload.shared.remoteItemID);
        return matchNumber(info, remote, false, context, matched);
    }
    default: break;
    }
    // Past this point a location is required. The properties handled above are the ones a track
    // without any location can still answer.
    if (!location) return kLMParamErr;
    return LMTrackMatchLocationCallback(info, location, callerTag, argument, matched);
}

// Evaluates the list for one track entry; groups and entries without a track are refused. An
// evaluation error and a plain mismatch both come back as false.
bool LMPlaylistEntryMatches(LMPlaylistEntry* entry, SearchCriteriaList* list, LMTrackMatchContext* context) {
    if (!context || !LMPlaylistEntryIsValid(entry) || !entry->track || (entry->flags & kLMEntryGroup)) return false;
    if (!context->criteria) LMTrackMatchContextPrepare(list, context);
    // A context is bound to the first list it was prepared for, and its caches hold answers to
    // that list's criteria. Using it with another list gives false instead of mixing the two.
    if (context->criteria != list) return false;
    bool matched = false;
    OSStatus status =
        SearchCriteriaListEvaluate(list, entry, kLMTrackMatchCallerTag, LMTrackMatchEntryCallback, context, &matched);
    return status == kLMNoErr && matched;
}

// For a single question, with a context that lives only during the call. The criteria are left
// holding addresses of its slots, so their user data is cleared before the context is destroyed.
bool LMPlaylistEntryMatchesOnce(LMPlaylistEntry* entry, SearchCriteriaList* list) {
    LMTrackMatchContext context;
    bool matched = LMPlaylistEntryMatches(entry, list, &context);
    (void)SearchCriteriaListClearUserData(list);
    return matched;
}

// The counterpart for a bare location, with no entry or playlist involved. Properties that only
// the entry callback knows, such as 164, therefore end in an error and so in false.
bool LMTrackLocationMatches(LMTrackLocation* location, SearchCriteriaList* list, LMTrackMatchContext* context) {
    if (!context || !location) return false;
    if (!context->criteria) LMTrackMatchContextPrepare(list, context);
    if (context->criteria != list) return false;
    bool matched = false;
    OSStatus status = SearchCriteriaListEvaluate(list, location, kLMTrackMatchCallerTag, LMTrackMatchLocationCallback,
                                                 context, &matched);
    return status == kLMNoErr && matched;
}

namespace {

// The texts of the track itself that a criterion may read, by property.
int trackTextField(uint32_t property) {
    switch (property) {
    case 2: return int(LMTrackText::name);
    case 3: return int(LMTrackText::albumName);
    case 4: return int(LMTrackText::artist);
    case 8: return int(LMTrackText::genre);
    case 9: return int(LMTrackText::description);
    case 14: return int(LMTrackText::comment);
    case 17: return int(LMTrackText::eqPreset);
    case 18: return int(LMTrackText::composer);
    case 39: return int(LMTrackText::grouping);
    case 55: case 156: return int(LMTrackText::category);
    case 62: return int(LMTrackText::showName);
    case 71: return int(LMTrackText::albumArtist);
    default: return -1;
    }
}

// The numbers kept in the track record itself, by property, and whether each is a date.
bool isTrackNumber(uint32_t property, bool* date) {
    *date = property == 23 || property == 69;
    switch (property) {
    case 7: case 11: case 52: case 24: case 49: case 22: case 68: case 25: case 35: case 73: case 28: case 23:
    case 69: case 134: case 144: return true;
    default: return false;
    }
}

int64_t trackNumber(uint32_t property, const LMTrack* track) {
    switch (property) {
    case 7: return track->year;
    case 11: return track->trackNumber;
    case 52: return track->trackCount;
    case 24: return track->discNumber;
    case 49: return track->discCount;
    case 22: return track->playCount;
    case 68: return track->skipCount;
    case 25: return track->rating;
    case 35: return track->beatsPerMinute;
    case 73: return track->trackID;
    case 28: return int64_t(track->persistentID);
    case 23: return track->datePlayed;
    case 69: return track->lastSkipDate;
    case 134: return track->cloudStatus;
    case 144: return track->textListCount;
    default: return 0;
    }
}

// Whether the property's value is the track's own or its locations': not another playlist's
// entries, the album's, the entry's or a remote library's.
bool readsOnlyTrack(uint32_t property) {
    switch (property) {
    case 27: case 30: case 36: case 40: case 77: case 91: case 141: case 164: case 171: case 172: case 174:
        return false;
    default:
        // Everything else the location callback knows reads the track and its locations; a field
        // it does not know fails the same way for every track.
        return true;
    }
}

}  // namespace

// Compiles the list once, so that many entries can be tested without decoding its criteria each
// time. An early return leaves the program unusable, and matches then answers false before
// touching the context, which may be null.
LMTrackMatchProgram::LMTrackMatchProgram(SearchCriteriaList* list, LMTrackMatchContext* context) : _context(context) {
    if (!context) return;
    if (!context->criteria) LMTrackMatchContextPrepare(list, context);
    if (context->criteria != list || SearchCriteriaListBeginAccess(list) != kLMNoErr) return;
    compile(list);
    (void)SearchCriteriaListEndAccess(list);
    // Set last, so that a program counts as usable only with all its groups in place.
    _usable = true;
}

// Turns one list into a group of steps and returns the group's index, calling itself for
// sub-lists. For name, (artist, year), genre, steps 0 to 2 form group 0 and steps 3 and 4 form
// group 1, and step 1 refers to group 1.
int32_t LMTrackMatchProgram::compile(SearchCriteriaList* list) {
    const auto index = int32_t(_groups.size());
    // The group is added before any sub-list is compiled, so the outermost list is always group 0,
    // where matches begins. Its range is filled in later by index, since recursion can move the
    // vector's elements.
    _groups.push_back({list->flags, 0, 0});
    // A group's steps lie together; its sub-lists' come after them.
    std::vector<std::pair<uint32_t, SearchCriteriaList*>> subLists;
    const auto first = uint32_t(_steps.size());
    for (uint32_t i = 0; i < list->count; ++i) {
        Step step{};
        const OSStatus status = SearchCriteriaListGetCriterion(list, i, &step.info);
        if (status != kLMNoErr) {
            // An unreadable criterion becomes a step that fails when reached. An earlier step that
            // already settles the group keeps it from being reached at all.
            step.kind = Kind::failure;
            step.status = status;
            _steps.push_back(step);
            continue;
        }
        // A disabled criterion leaves no step behind and so has no influence on the result.
        if (!step.info.enabled) continue;
        if (step.info.isSubList) {
            step.kind = Kind::subList;
            subLists.emplace_back(uint32_t(_steps.size()), step.info.subList);
            _steps.push_back(step);
            continue;
        }
        const uint32_t property = step.info.property;
        // Once false, this stays false: one criterion that looks beyond the track is enough, at
        // whatever depth it stands.
        _readsOnlyTracks = _readsOnlyTracks && readsOnlyTrack(property);
        bool date = false;
        if (const int field = trackTextField(property); field >= 0) {
            step.kind = Kind::text;
            step.field = field;
            // Each text step has its own table of answers, found by index because the outer vector
            // can grow while compiling.
            step.answers = uint32_t(_answers.size());
            _answers.emplace_back();
        } else if (isTrackNumber(property, &date)) {
            SearchCriteriaIntegerValue bounds;
            if (CriterionInfoCopyIntegerValue(&step.info, &bounds) != kLMNoErr) {
                step.kind = Kind::failure;
                step.status = kLMParamErr;
            } else {
                // The same replacement as in matchNumber, done once at compile time. The day is
                // therefore fixed in the steps, and a program kept past midnight goes on using it.
                if (date && (bounds.lowBase == kSearchCriteriaTodayMarker || bounds.highBase == kSearchCriteriaTodayMarker)) {
                    ensureToday(_context);
                    if (bounds.lowBase == kSearchCriteriaTodayMarker) bounds.lowBase = _context->todayStart;
                    if (bounds.highBase == kSearchCriteriaTodayMarker) bounds.highBase = _context->todayEnd;
                }
                step.kind = Kind::number;
                step.field = int32_t(property);
                step.low = CriterionInfoResolveLowValue(&bounds);
                step.high = CriterionInfoResolveHighValue(&bounds);
            }
        } else {
            // Everything without a direct reading goes through the entry callback, with the
            // criterion as copied here, user data included. Such steps therefore still use the
            // context's slots.
            step.kind = Kind::callback;
        }
        _steps.push_back(step);
    }
    _groups[size_t(index)].first = first;
    // The end has to be taken before the sub-lists are compiled, as their steps are appended to
    // the same vector and would otherwise count as this group's own.
    _groups[size_t(index)].end = uint32_t(_steps.size());
    for (auto [at, subList] : subLists) {
        const int32_t group = compile(subList);
        // For a sub-list step, field holds a group index; text steps keep a text field there and
        // number steps a property.
        _steps[at].field = group;
    }
    return index;
}

// Does the work of matchText's cache with a table indexed directly by key, where 0 means not yet
// asked, 1 matched and 2 not matched. An answer lasts as long as the program, so it relies on a
// key keeping its text.
OSStatus LMTrackMatchProgram::answerText(Step& step, LMTrack* track, bool* matched) {
    LMStringPool* pool = nullptr;
    uint32_t key = 0;
    OSStatus status = LMTrackGetTextKey(track, LMTrackText(step.field), &pool, &key);
    if (status != kLMNoErr) return status;
    // Equal texts share one key only in a counted pool.
    const bool cacheable = key && (pool->options & kLMStringPoolCounted);
    std::vector<uint8_t>& answers = _answers[step.answers];
    if (cacheable && key < answers.size() && answers[key]) {
        *matched = answers[key] == 1;
        return kLMNoErr;
    }
    CriterionInfo uncached = step.info;
    // Clearing the user data keeps matchText from storing the same answer a second time in the
    // context's map.
    uncached.userData = 0;
    status = matchText(&uncached, pool, key, matched);
    if (status != kLMNoErr || !cacheable) return status;
    // Grows to the pool's size at once to avoid repeated resizing, yet always far enough for this
    // key. With key 5 and 100 entries the table gets 101 places; with key 120 it gets 121.
    if (key >= answers.size()) answers.resize(std::max<size_t>(key + 1, size_t(std::max(pool->entryCount, 0)) + 1));
    answers[key] = *matched ? 1 : 2;
    return kLMNoErr;
}

// Runs a group's steps in order, with result serving both as each step's output and as the group's
// answer. A group without steps leaves it false, so only the negate flag can make such a group
// true.
OSStatus LMTrackMatchProgram::evaluate(const Group& group, LMPlaylistEntry* entry, LMTrack* track, bool* result) {
    *result = false;
    const bool any = group.flags & kSearchCriteriaMatchAny;
    for (uint32_t i = group.first; i < group.end; ++i) {
        Step& step = _steps[i];
        OSStatus status = kLMNoErr;
        switch (step.kind) {
        case Kind::failure: return step.status;
        // The nested group applies its own any-or-all rule and its own negation before its answer
        // counts as this step's.
        case Kind::subList: status = evaluate(_groups[size_t(step.field)], entry, track, result); break;
        // The track's own fields are read where the location callback reads them, which needs a
        // location to be handed one.
        case Kind::text: status = track->locations ? answerText(step, track, result) : kLMParamErr; break;
        case Kind::number:
            status = track->locations ? LMCriteriaMatchInteger64(trackNumberOperator(step.info.operatorWord),
                                                                 trackNumber(uint32_t(step.field), track), step.low,
                                                                 step.high, result)
                                      : kLMParamErr;
            break;
        case Kind::callback:
            status = LMTrackMatchEntryCallback(&step.info, entry, kLMTrackMatchCallerTag, _context, result);
            break;
        }
        if (status != kLMNoErr) return status;
        // Stops at the first true in a match-any group and at the first false in a match-all
        // group. If no step stops the loop, the last one's answer is the group's: false for any,
        // true for all.
        if (*result == any) break;
    }
    // Reached only without an error. A failed step has already returned, so negation cannot turn a
    // failure into a match.
    if (group.flags & kSearchCriteriaNegate) *result = !*result;
    return kLMNoErr;
}

// Tests one entry against the compiled list and treats an error as no match. Text answers gathered
// for one entry serve later ones, so the program gains most when it is kept for a whole pass.
bool LMTrackMatchProgram::matches(LMPlaylistEntry* entry) {
    if (!_usable || !LMPlaylistEntryIsValid(entry) || !entry->track || (entry->flags & kLMEntryGroup)) return false;
    LMTrack* track = entry->track;
    // Without a track only the criteria of the entry's playlist answer: the evaluator decides.
    if (!LMTrackIsValid(track)) return LMPlaylistEntryMatches(entry, _context->criteria, _context);
    bool matched = false;
    return evaluate(_groups[0], entry, track, &matched) == kLMNoErr && matched;
}
