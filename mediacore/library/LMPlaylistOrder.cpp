/*
 * Keeps a per-playlist cache of ordered entry lists and hands them out as shared lists, private
 * copies or address indexes. A request resolves its key, looks for a cached record and moves it to
 * the front; on a miss the entry tree is walked, the list sorted by the key's fields and the
 * record stored first. Changes of track fields either drop the stale records or put the one
 * changed track back in place. The array `orders` and the copy `frontOrder` must agree, so code
 * that changes the array refreshes that copy. Lists and indexes are reference counted, and callers
 * release what they receive.
 */
#include "mediacore/library/LMPlaylistOrder.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMAlbum.h"
#include "mediacore/library/LMArtist.h"
#include "mediacore/library/LMBitSet256.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMFieldDescriptor.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMSort.h"
#include "mediacore/library/LMSortKey.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackCompare.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/runtime/LMMemory.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// A playlist keeps at most this many orders besides the one it is about to add.
constexpr uint32_t kOrdersKept = 32;

// Composite and artist keys can be cached, but sortList leaves their lists in playlist order. Key
// 1 is no field key either: it stands for the order of the entry tree itself.
bool isComposite(uint32_t key) { return key >= 10001 && key <= 10037; }
bool isArtistKey(uint32_t key) { return key >= 11001 && key <= 11003; }
bool isFieldKey(uint32_t key) { return key >= 2 && key <= 96; }
// Key 0 falls outside, so a relative key that resolves to "no order" ends in a null result instead
// of an empty list.
bool isCacheable(uint32_t key) { return (key >= 1 && key <= 96) || isComposite(key) || isArtistKey(key); }

// The cache-only and private-copy bits belong to a single request and are not stored. The groups
// bit is stored only when the list really holds groups.
uint32_t keptFlags(uint32_t flags, bool includeGroups) {
    return flags & (kLMOrderReverse | kLMOrderDescending | (includeGroups ? kLMOrderIncludeGroups : 0));
}

// The cast is valid only after the flag test, because a plain track entry has no group part behind
// it. Null and tracks both give null.
LMPlaylistGroup* asGroup(LMPlaylistEntry* entry) {
    return entry && (entry->flags & kLMEntryGroup) ? static_cast<LMPlaylistGroup*>(entry) : nullptr;
}

bool hasGroups(const LMPlaylist* playlist) { return playlist->root && playlist->root->groupCount > 0; }

// The relative keys name an order through the playlist's own settings.
uint32_t resolveKey(LMPlaylist* playlist, uint32_t key, uint32_t* flags) {
    // Only key 99 writes to the playlist, turning an unset sort key into 1. Keys 100, 103 and 104
    // toggle the reverse bit instead of setting it, so a reverse request on a reversed playlist
    // comes out forward again.
    switch (key) {
    case 99:
        if (playlist->currentSortKey == 0) playlist->currentSortKey = 1;
        return playlist->currentSortKey;
    case 100: case 103: case 104:
        if (playlist->reverse) *flags ^= kLMOrderReverse;
        return playlist->currentSortKey;  // 0, no order, gives no list
    case 101: return 4;
    case 102: return (playlist->flags & kLMPlaylistDefaultOrder4) ? 4 : 1;
    case 105: return 1;
    default: return key;
    }
}

// ---- Lists and indexes ----

LMItemList* copyList(LMItemList* list, bool reversed) {
    // The copy has room for exactly the entries it receives, so nothing can be appended to it
    // later. With three entries reversed, slot 0 takes entry 2, slot 1 entry 1 and slot 2 entry 0.
    // It starts with one reference of its own, whatever the source holds.
    LMItemList* copy = LMItemListCreate(list->count);
    if (!copy) return nullptr;
    LMPlaylistEntry** from = LMItemListItems(list);
    LMPlaylistEntry** to = LMItemListItems(copy);
    for (uint32_t i = 0; i < list->count; ++i) to[i] = from[reversed ? list->count - 1 - i : i];
    copy->count = list->count;
    copy->pin = list->pin;
    copy->totalSize = uint32_t(sizeof(LMItemList) + copy->count * sizeof(LMPlaylistEntry*));
    return copy;
}

// There is no bounds check here: the caller must know that count is still below capacity.
void append(LMItemList* list, LMPlaylistEntry* entry) {
    LMItemListItems(list)[list->count++] = entry;
    list->totalSize = uint32_t(sizeof(LMItemList) + list->count * sizeof(LMPlaylistEntry*));
}

// Pairs each entry with its position in the list and sorts the pairs by address, so that a
// position can be found by binary search without a pass over the list. The list itself is left
// alone.
LMItemIndex* buildIndex(LMItemList* list) {
    const uint32_t n = list->count;
    auto* index = static_cast<LMItemIndex*>(LMMemAlloc(sizeof(LMItemIndex) + size_t(n) * sizeof(LMItemIndexPair)));
    if (!index) return nullptr;
    index->tag = kLMItemIndexTag;
    index->referenceCount = 1;
    index->zero = 0;
    index->count = index->countAgain = n;
    index->totalSize = uint32_t(sizeof(LMItemIndex) + n * sizeof(LMItemIndexPair));
    LMItemIndexPair* pairs = LMItemIndexPairs(index);
    LMPlaylistEntry** items = LMItemListItems(list);
    for (uint32_t i = 0; i < n; ++i) pairs[i] = {items[i], i};
    // The addresses are compared as integers because the language gives no fixed order for `<`
    // between pointers to unrelated objects. LMPlaylistGetPositionOfEntry must compare them in the
    // same way.
    std::sort(pairs, pairs + n, [](const LMItemIndexPair& a, const LMItemIndexPair& b) {
        return reinterpret_cast<uintptr_t>(a.entry) < reinterpret_cast<uintptr_t>(b.entry);
    });
    return index;
}

// The pairs lie directly behind the header, so one copy of totalSize bytes takes both. The count
// of references copied along belongs to holders of the source and has to go back to 1.
LMItemIndex* copyIndex(LMItemIndex* index) {
    auto* copy = static_cast<LMItemIndex*>(LMMemAlloc(index->totalSize));
    if (!copy) return nullptr;
    std::memcpy(copy, index, index->totalSize);
    copy->referenceCount = 1;
    return copy;
}

// ---- The key-1 list: the entry tree in order ----

LMPlaylistEntry* nextInTree(LMPlaylistEntry* entry, LMPlaylistGroup* top) {
    // Goes down before it goes sideways: for a group G holding a and b, followed by c, the order
    // is G, a, b, c. After b it climbs to G and takes G's next. The climb stops at `top`, so a
    // walk of an inner group does not run on into that group's siblings.
    if (LMPlaylistGroup* group = asGroup(entry); group && group->firstChild) return group->firstChild;
    for (LMPlaylistEntry* at = entry; at && at != top; at = at->parent)
        if (at->next) return at->next;
    return nullptr;
}

// Every entry below `top` in tree order: tracks, and groups too when asked. Null when the walk
// finds a different number of entries than the counts promise.
LMItemList* walkOrder(LMPlaylistGroup* top, bool includeGroups) {
    // The capacity comes from the group's stored counts, which must therefore cover entries at
    // every depth below it and not just direct children.
    const uint32_t capacity = uint32_t(top->trackCount + (includeGroups ? top->groupCount : 0));
    LMItemList* list = LMItemListCreate(capacity);
    if (!list) return nullptr;
    for (LMPlaylistEntry* e = top->firstChild; e; e = nextInTree(e, top)) {
        // A skipped group is still passed to nextInTree, so its tracks are listed even when the
        // group itself is not.
        if ((e->flags & kLMEntryGroup) && !includeGroups) continue;
        // This test has to come before the append: a tree with more entries than its counts say
        // would otherwise write past the allocated block.
        if (list->count == capacity) {
            LMItemListRelease(list);
            return nullptr;
        }
        append(list, e);
    }
    if (list->count != capacity) {
        LMItemListRelease(list);
        return nullptr;
    }
    return list;
}

// ---- The entry comparator ----

// What a sort reads of each entry, worked out once.
struct SortItem {
    LMPlaylistEntry* entry;
    LMTrackLocation* location;  // the track's preferred one; null for a group
};

// The comparison rules of one sort, passed to compareItems as its user pointer. `fields` ends with
// a zero. A secondary composite takes precedence over the descending flags, and those take
// precedence over descendingMarker, which is read only when neither flag is set.
struct SortPlan {
    AppContext* context;
    const uint32_t* fields;
    uint32_t flags;
    bool descendingMarker;
    uint32_t secondaryComposite;  // 0, or the composite key that orders equal first fields
};

template <typename T>
int order(T a, T b) {
    // Comparing instead of subtracting keeps the sign right for unsigned and 64-bit values, where
    // a difference could wrap or be cut when turned into an int.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Groups and entries without a valid track give null. When no location is preferred, the track's
// first one stands in, so the result is null for a valid track only if it has no location at all.
LMTrackLocation* locationOf(LMPlaylistEntry* entry) {
    if (entry->flags & kLMEntryGroup) return nullptr;
    LMTrack* track = entry->track;
    if (!LMTrackIsValid(track)) return nullptr;
    LMTrackLocation* location = LMTrackFindPreferredLocation(track);
    return location ? location : track->locations;
}

// Element 0 of each string holds its length and the text begins at element 1, hence the offsets in
// the call below.
int compareNames(AppContext* context, LMPlaylistEntry* a, LMPlaylistEntry* b, bool plain) {
    UStr255 x, y;
    if (plain) {
        (void)LMPlaylistEntryGetName(a, x);
        (void)LMPlaylistEntryGetName(b, y);
    } else {
        (void)LMPlaylistEntryGetSortName(a, x);
        (void)LMPlaylistEntryGetSortName(b, y);
    }
    return LMTrackCompareStrings(context, x + 1, x[0], y + 1, y[0]);
}

// Compares two entries by one field, ascending; direction is left to the callers. Fields that live
// on the entry are answered in the switch, and the rest go to the ranks or to the tracks'
// locations.
int compareField(AppContext* context, const SortItem& a, const SortItem& b, uint32_t field, uint32_t flags) {
    LMPlaylistEntry* x = a.entry;
    LMPlaylistEntry* y = b.entry;
    const bool xGroup = x->flags & kLMEntryGroup, yGroup = y->flags & kLMEntryGroup;
    switch (field) {
    // Names are read through the entries as soon as one side is a group, since a group has no
    // track to ask. Two tracks leave the switch and take the general path.
    case 2:
        if (xGroup || yGroup) return compareNames(context, x, y, flags & kLMOrderPlainGroupNames);
        break;
    case 27: case 30:
        return order(x->objectID, y->objectID);
    case 72:
        // Groups come after all tracks here, and only entries of the same sort are compared by
        // shuffle position.
        if (xGroup != yGroup) return xGroup ? 1 : -1;
        return order(x->shufflePosition, y->shufflePosition);
    case 143:
        return order(x->persistentID, y->persistentID);
    default:
        break;
    }
    // Ranks of one database order as their texts do; long sorts meet them on most comparisons.
    if (const int slot = LMTrackOrdinalSlot(field); slot >= 0 && a.location && b.location) {
        const LMTrack* s = x->track;
        const LMTrack* t = y->track;
        // Ranks are comparable only within one database, and 0 means that a track holds none. If
        // either side lacks a rank, the pair is compared through its locations instead.
        if (s->database == t->database && s->sortOrdinals[slot] && t->sortOrdinals[slot])
            return order(s->sortOrdinals[slot], t->sortOrdinals[slot]);
    }
    return LMTrackLocationCompareByField(context, a.location, b.location, field, 0);
}

// Orders two entries by the plan's fields until one differs. The first branch ignores the
// descending flags, the second can turn only the first two fields, and the third keeps the first
// field ascending while descendingMarker turns all later ones.
int compareItems(const void* pa, const void* pb, void* user) {
    const auto& a = *static_cast<const SortItem*>(pa);
    const auto& b = *static_cast<const SortItem*>(pb);
    const auto& plan = *static_cast<const SortPlan*>(user);
    bool lastDescending = false;
    int result = 0;
    if (plan.secondaryComposite) {
        // Only the first field is read on this path. Ties go to the album comparison, and any
        // further fields of the key have no say.
        result = compareField(plan.context, a, b, plan.fields[0], plan.flags);
        if (result == 0) result = LMEntryCompareByAlbum(a.entry, b.entry, plan.secondaryComposite);
        if (result) return result;
    } else if (plan.flags & (kLMOrderDescending | kLMOrderSecondDescending)) {
        for (int i = 0; plan.fields[i]; ++i) {
            lastDescending = (i == 0 && (plan.flags & kLMOrderDescending)) ||
                             (i == 1 && (plan.flags & kLMOrderSecondDescending));
            result = compareField(plan.context, a, b, plan.fields[i], plan.flags);
            if (result) return lastDescending ? -result : result;
        }
    } else {
        for (int i = 0; plan.fields[i]; ++i) {
            lastDescending = i > 0 && plan.descendingMarker;
            result = compareField(plan.context, a, b, plan.fields[i], plan.flags);
            if (result) return lastDescending ? -result : result;
        }
    }
    // Entries equal in all fields fall back to their object IDs, so distinct IDs give a repeatable
    // order. The tie follows the direction of the last field compared: a one-field descending sort
    // lists equal entries by falling ID, while a two-field sort with only the first field
    // descending lists them by rising ID.
    result = order(a.entry->objectID, b.entry->objectID);
    return lastDescending ? -result : result;
}

// Holds the string pools of a sort open while it runs.
class PoolAccess {
public:
    // Opens the playlist's own name pool as well as the database's pools, because group names and
    // track texts can meet in one sort.
    explicit PoolAccess(LMPlaylist* playlist) {
        open(&playlist->names);
        for (LMStringPool& pool : playlist->database->stringPools) open(&pool);
    }
    ~PoolAccess() {
        for (LMStringPool* pool : _open) (void)LMStringPoolEndAccess(pool);
    }
    // A copy would end each access a second time when it is destroyed.
    PoolAccess(const PoolAccess&) = delete;
    PoolAccess& operator=(const PoolAccess&) = delete;

private:
    void open(LMStringPool* pool) {
        // Only pools whose access really began are remembered, so the destructor ends exactly
        // those and leaves a refused one alone.
        if (pool->tag == kLMStringPoolTag && LMStringPoolBeginAccess(pool) == kLMNoErr) _open.push_back(pool);
    }
    std::vector<LMStringPool*> _open;
};

// Works out the field list and directions for a key. False means that there is no field to compare
// by; sortList then leaves the list as it is, and reorderTrack gives up.
bool planFor(LMPlaylist* playlist, uint32_t key, uint32_t flags, SortPlan* plan) {
    LMSortKey record;
    LMSortKeyGet(key, &record);
    plan->fields = LMSortKeyGetFieldList(key);
    // A key without a field list of its own is sorted like key 5.
    if (!plan->fields) plan->fields = LMSortKeyGetFieldList(5);
    if (!plan->fields || !plan->fields[0]) return false;
    plan->context = playlist->context;
    plan->flags = flags;
    // The key's own direction is added to the caller's flags and does not cancel them: asking for
    // a descending order of a key that already descends gives the same order, not the opposite
    // one.
    if (record.direction >= kLMSortFirstDescends) plan->flags |= kLMOrderDescending;
    if (record.option) plan->flags |= kLMOrderSecondDescending;
    plan->descendingMarker = (record.direction & 0xFF) != 0;
    plan->secondaryComposite = key == 61 ? 10020 : (key >= 56 && key <= 58) ? 10002 : 0;
    // For these playlist kinds an order that starts with field 34 keeps its later fields
    // ascending. This takes effect only when neither descending flag is set, since the marker is
    // not read otherwise.
    const uint32_t kind = playlist->specialKind;
    if ((kind == 10 || kind == 11 || kind == 31 || kind == 34) && plan->fields[0] == 34) plan->descendingMarker = false;
    return true;
}

// Sorts in place by a field key; composite and artist keys, and the album-grouping keys, keep
// playlist order.
bool sortList(LMPlaylist* playlist, LMItemList* list, uint32_t key, uint32_t flags) {
    // True also covers the cases with nothing to sort; false means only that memory ran out, and
    // the list is still untouched then.
    if (!isFieldKey(key) || key == 52 || key == 53 || list->count < 2) return true;
    SortPlan plan{};
    if (!planFor(playlist, key, flags, &plan)) return true;
    std::vector<SortItem> items;
    std::vector<void*> pointers;
    try {
        items.resize(list->count);
        pointers.resize(list->count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    LMPlaylistEntry** entries = LMItemListItems(list);
    // The location is looked up once per entry here, not in each of the many comparisons. The sort
    // moves the pointers and not the items, so `items` must not be resized from here on.
    for (uint32_t i = 0; i < list->count; ++i) {
        items[i] = {entries[i], locationOf(entries[i])};
        pointers[i] = &items[i];
    }
    {
        PoolAccess access(playlist);
        LMSortPointers(pointers.data(), pointers.size(), compareItems, &plan);
    }
    // Overwriting the list in place loses nothing, because each item holds its own copy of the
    // entry pointer.
    for (uint32_t i = 0; i < list->count; ++i) entries[i] = static_cast<SortItem*>(pointers[i])->entry;
    return true;
}

// ---- Sort ordinals ----

// After a library playlist's list under a key whose first field has an ordinal, each listed
// track takes its dense rank by that field, ascending; every other track 0. Nothing else sets
// them, so they always agree with the texts they stand for.
void assignOrdinals(LMPlaylist* playlist, LMItemList* list, uint32_t key) {
    // Equal texts share a rank and ranks have no gaps: the texts A, A, B, C give 1, 1, 2, 3. Keys
    // whose first field has no ordinal slot leave the ranks of other slots alone.
    if (!(playlist->flags & kLMPlaylistLibrary) || !isFieldKey(key)) return;
    const uint32_t* fields = LMSortKeyGetFieldList(key);
    const int slot = fields ? LMTrackOrdinalSlot(fields[0]) : -1;
    if (slot < 0) return;
    const uint32_t field = fields[0];
    std::vector<LMTrack*> tracks;
    LMPlaylistEntry** entries = LMItemListItems(list);
    for (uint32_t i = 0; i < list->count; ++i)
        if (!(entries[i]->flags & kLMEntryGroup) && LMTrackIsValid(entries[i]->track)) tracks.push_back(entries[i]->track);
    if (tracks.empty()) {
        for (LMTrack* t = playlist->database->firstTrack; t; t = t->next) t->sortOrdinals[slot] = 0;
        return;
    }
    AppContext* context = playlist->context;
    // The flag makes this comparison ignore the ranks, which are the very values being replaced
    // here.
    auto compare = [&](LMTrack* a, LMTrack* b) { return LMTrackCompareByField(context, a, b, field, kLMCompareNoOrdinals); };
    // Ranks still held agree with the texts (a change of the text clears its rank), so two
    // neighbours that both hold one need no text comparison.
    std::vector<uint32_t> held(tracks.size());
    // The old ranks are saved before the clearing below wipes them, since the loop at the end
    // still needs them.
    for (size_t i = 0; i < tracks.size(); ++i) held[i] = tracks[i]->sortOrdinals[slot];
    // The list runs by that field already, one way or the other.
    if (compare(tracks.front(), tracks.back()) > 0) {
        std::reverse(tracks.begin(), tracks.end());
        std::reverse(held.begin(), held.end());
    }
    PoolAccess access(playlist);
    // Clears the whole database and not just the listed tracks, so that a track missing from the
    // list cannot keep a rank from an earlier numbering.
    for (LMTrack* t = playlist->database->firstTrack; t; t = t->next) t->sortOrdinals[slot] = 0;
    uint32_t rank = 1;
    tracks[0]->sortOrdinals[slot] = rank;
    for (size_t i = 1; i < tracks.size(); ++i) {
        // With held ranks 4, 4, 0, 9 the first pair is equal without a look at the texts, while
        // the next two pairs are compared because one side holds 0. If both differ, the new ranks
        // are 1, 1, 2, 3.
        const bool differs = held[i - 1] && held[i] ? held[i - 1] != held[i] : compare(tracks[i - 1], tracks[i]) != 0;
        if (differs) ++rank;
        tracks[i]->sortOrdinals[slot] = rank;
    }
}

// ---- The cache ----

void fieldSetOf(uint32_t key, LMBitSet256* set) {
    // Collects the fields an order depends on; dropStaleOrders tests a change against this set.
    // Keys 53 and 52 borrow the field lists of composites 10002 and 10003.
    LMBitSet256Clear(set);
    const uint32_t listed = key == 53 ? 10002 : key == 52 ? 10003 : key;
    if (const uint32_t* fields = LMSortKeyGetFieldList(listed)) LMBitSet256AddList(set, fields);
    if (isArtistKey(key)) {
        LMBitSet256Union(set, LMArtistGroupingFieldSet());
        LMBitSet256Union(set, LMArtistOrderFieldSet());
    }
    if (isComposite(key)) {
        LMBitSet256Union(set, LMAlbumGroupingFieldSet());
        LMBitSet256Union(set, LMAlbumTrackOrderFieldSet());
    }
}

// Takes over one reference to the list without adding one, so the caller must already own the
// reference it hands in. The index stays null until someone asks for it.
LMPlaylistOrderRecord makeRecord(uint32_t key, uint32_t flags, bool includeGroups, LMItemList* list) {
    LMPlaylistOrderRecord record{};
    record.sortKey = key;
    record.flags = keptFlags(flags, includeGroups);
    record.includeGroups = includeGroups;
    fieldSetOf(key, &record.fields);
    record.list = list;
    return record;
}

// The array is set up only when the first order is stored, so a playlist without the tag simply
// has no cached orders yet.
bool ordersReady(LMPlaylist* playlist) { return playlist->orders.tag == LMFourCC("aray"); }

// Positions count from 1, which leaves 0 free to mean "not found" in findRecord.
LMPlaylistOrderRecord* recordAt(LMPlaylist* playlist, uint32_t index) {
    return static_cast<LMPlaylistOrderRecord*>(LMArrayGetItemPtr(&playlist->orders, index));
}

// Gives up only the cache's own references; a caller still holding the list or index keeps it. The
// array slot remains, and the caller of this function has to delete it.
void freeRecord(LMPlaylistOrderRecord* record) {
    if (record->list) LMItemListRelease(record->list);
    if (record->index) LMItemIndexRelease(record->index);
    record->list = nullptr;
    record->index = nullptr;
}

// frontOrder is a plain copy that holds no references of its own. Without this refresh after a
// removal or a move, touchRecord could match a record whose list has already been released. With
// no first record the copy is blank and matches nothing.
void refreshFront(LMPlaylist* playlist) {
    LMPlaylistOrderRecord* first = ordersReady(playlist) ? recordAt(playlist, 1) : nullptr;
    playlist->frontOrder = first ? *first : LMPlaylistOrderRecord{};
}

// The reverse bit is left out on purpose of the comparison: one forward list serves both
// directions and is turned when copied. Descending has to match, because it turns single fields
// and is not the same as reading the list backwards.
bool matches(const LMPlaylistOrderRecord* record, uint32_t key, bool includeGroups, uint32_t flags) {
    return record->list && record->sortKey == key && bool(record->includeGroups) == includeGroups &&
           (record->flags & kLMOrderDescending) == (flags & kLMOrderDescending);
}

uint32_t findRecord(LMPlaylist* playlist, uint32_t key, bool includeGroups, uint32_t flags) {
    if (!ordersReady(playlist)) return 0;
    const uint32_t count = LMArrayGetCount(&playlist->orders);
    for (uint32_t i = 1; i <= count; ++i)
        if (matches(recordAt(playlist, i), key, includeGroups, flags)) return i;
    return 0;
}

// The record of a request moved to the front, or 0 when there is none.
LMPlaylistOrderRecord* touchRecord(LMPlaylist* playlist, uint32_t key, bool includeGroups, uint32_t flags) {
    // The check of the front copy saves a search when the same order is asked for repeatedly. The
    // result still points into the array, so that changes such as a new index reach the stored
    // record.
    if (matches(&playlist->frontOrder, key, includeGroups, flags)) return recordAt(playlist, 1);
    const uint32_t at = findRecord(playlist, key, includeGroups, flags);
    if (!at) return nullptr;
    // Moving each used record to the front keeps the array in order of last use, so insertRecord
    // can evict from the end.
    if (at != 1) LMArrayMoveItem(&playlist->orders, at, 1);
    refreshFront(playlist);
    return recordAt(playlist, 1);
}

LMPlaylistOrderRecord* insertRecord(LMPlaylist* playlist, const LMPlaylistOrderRecord& record) {
    if (!ordersReady(playlist) && LMArrayInit(sizeof(LMPlaylistOrderRecord), nullptr, false, &playlist->orders) != kLMNoErr)
        return nullptr;
    // With 33 records stored, the last one is freed and the insertion brings the number back to
    // 33; with 32 nothing is evicted.
    while (LMArrayGetCount(&playlist->orders) > kOrdersKept) {
        const uint32_t last = LMArrayGetCount(&playlist->orders);
        freeRecord(recordAt(playlist, last));
        LMArrayDeleteItems(&playlist->orders, 1, last);
    }
    if (LMArrayInsertItems(&playlist->orders, 1, 1, &record) != 1) return nullptr;
    refreshFront(playlist);
    return recordAt(playlist, 1);
}

void dropWhere(LMPlaylist* playlist, bool (*drop)(const LMPlaylistOrderRecord*, const void*), const void* data) {
    if (!ordersReady(playlist)) return;
    // Runs from the end, so a deletion shifts only records that were already visited. The unsigned
    // index stops at 0, and an empty array skips the loop.
    for (uint32_t i = LMArrayGetCount(&playlist->orders); i >= 1; --i) {
        LMPlaylistOrderRecord* record = recordAt(playlist, i);
        if (!drop(record, data)) continue;
        freeRecord(record);
        LMArrayDeleteItems(&playlist->orders, 1, i);
    }
    refreshFront(playlist);
}

// The list of key 1 to sort from: the cached one when there is one (left where it stands in
// the cache, so that building one order does not count as using another), else a fresh walk.
LMItemList* playlistOrder(LMPlaylist* playlist, bool includeGroups) {
    // A copy is needed because sortList rewrites the list it is given, and the cached key-1 list
    // must stay in tree order.
    if (uint32_t at = findRecord(playlist, 1, includeGroups, 0)) return copyList(recordAt(playlist, at)->list, false);
    return walkOrder(playlist->root, includeGroups);
}

LMPlaylistOrderRecord* cachedRecord(LMPlaylist* playlist, uint32_t key, uint32_t flags, bool build) {
    // Without groups in the playlist the request for them is dropped, so both kinds of request
    // share one record instead of storing the same list twice.
    const bool includeGroups = (flags & kLMOrderIncludeGroups) && hasGroups(playlist);
    if (LMPlaylistOrderRecord* record = touchRecord(playlist, key, includeGroups, flags)) return record;
    if (!build) return nullptr;
    LMItemList* list = key == 1 ? walkOrder(playlist->root, includeGroups) : playlistOrder(playlist, includeGroups);
    if (!list) return nullptr;
    if (!sortList(playlist, list, key, flags)) {
        LMItemListRelease(list);
        return nullptr;
    }
    // Has to follow the sort, since the ranks are read off the finished order.
    assignOrdinals(playlist, list, key);
    LMPlaylistOrderRecord* stored = insertRecord(playlist, makeRecord(key, flags, includeGroups, list));
    // The list still belongs to this function when storing fails; on success its one reference has
    // passed to the record.
    if (!stored) LMItemListRelease(list);
    return stored;
}

// The affected primary fields of a change of each key's primary field, built once.
struct DependentFields {
    // One row for each key from 0 to 96; a row holds primary fields, not keys.
    LMBitSet256 rows[97];
};

const DependentFields& dependentFields() {
    static DependentFields table;
    static std::once_flag once;
    // The table is filled under call_once, so threads arriving together wait for one complete
    // table and later calls only read it.
    std::call_once(once, [] {
        LMSortKey k, j;
        for (uint32_t key = 0; key <= 96; ++key) {
            LMBitSet256Clear(&table.rows[key]);
            LMSortKeyGet(key, &k);
            if (!k.primary) continue;
            for (uint32_t other = 1; other <= 96; ++other) {
                const uint32_t* fields = LMSortKeyGetFieldList(other);
                LMSortKeyGet(other, &j);
                if (!fields || !j.primary) continue;
                // Suppose a key with primary field P sorts by P, then Q. A change of Q must then
                // mark P as affected, and this adds P to the row of each key whose primary field
                // is Q.
                for (const uint32_t* f = fields; *f; ++f)
                    if (*f == k.primary) LMBitSet256Add(&table.rows[key], j.primary);
            }
        }
    });
    return table;
}

// A cached order that can take a changed track back where it now belongs: a sort by plain
// fields, whose comparisons read only each entry's own track. The album-grouping orders compare
// whole albums, which one track's change can move together.
bool sortsInPlace(const LMPlaylistOrderRecord* record) {
    const uint32_t key = record->sortKey;
    if (!isFieldKey(key) || record->includeGroups) return false;
    switch (key) {
    // Keys 52 and 53 are not sorted by their fields in sortList, and 56 to 58 and 61 break ties by
    // album. A binary search for one entry would have no reliable order to search in, so these are
    // rebuilt.
    case 52: case 53: case 56: case 57: case 58: case 61: return false;
    default: return true;
    }
}

// Takes the track's entries out of the order and puts each back by binary search: a pass over
// the list and a few comparisons, where a new sort compares every entry again. A list a holder
// still has is copied first, so the holder keeps the order it was given.
bool reorderTrack(LMPlaylist* playlist, LMPlaylistOrderRecord* record, LMTrack* track) {
    // Precondition: if the text of the sorted field changed, the track's rank in that slot is
    // already 0. compareField would otherwise trust the old rank and put the entry back where it
    // was. On false the caller must discard the record.
    SortPlan plan{};
    if (!planFor(playlist, record->sortKey, record->flags, &plan)) return false;
    LMItemList* list = record->list;
    if (list->referenceCount > 1) {
        LMItemList* copy = copyList(list, false);
        if (!copy) return false;
        LMItemListRelease(list);
        record->list = list = copy;
    }
    std::vector<LMPlaylistEntry*> moved;
    LMPlaylistEntry** items = LMItemListItems(list);
    // Closes the gaps in the same array: A, T, B, T, C becomes A, B, C with two entries set aside.
    // The write position cannot overtake the read position, and list->count stays as it is because
    // each entry taken out is put back.
    uint32_t kept = 0;
    try {
        for (uint32_t i = 0; i < list->count; ++i) {
            if (items[i]->track == track && !(items[i]->flags & kLMEntryGroup)) moved.push_back(items[i]);
            else items[kept++] = items[i];
        }
    } catch (const std::bad_alloc&) {
        return false;  // the list is no longer whole: the caller drops it
    }
    PoolAccess access(playlist);
    for (LMPlaylistEntry* entry : moved) {
        const SortItem item{entry, locationOf(entry)};
        uint32_t low = 0, high = kept;
        // Finds the first kept entry that sorts after the moved one. Entries already put back
        // count as kept, so several entries of the same track also end up in order among
        // themselves.
        while (low < high) {
            const uint32_t middle = low + (high - low) / 2;
            const SortItem probe{items[middle], locationOf(items[middle])};
            if (compareItems(&probe, &item, &plan) <= 0) low = middle + 1;
            else high = middle;
        }
        // Shifts the tail by one slot to make room. There is always space, since each insertion
        // refills a slot that the removal above left free.
        std::memmove(items + low + 1, items + low, (kept - low) * sizeof *items);
        items[low] = entry;
        ++kept;
    }
    // The positions in the index no longer fit the list. It is rebuilt on the next request, and
    // anyone holding the old one keeps it.
    if (record->index) {
        LMItemIndexRelease(record->index);
        record->index = nullptr;
    }
    // The ranks become dense again; every rank but the moved track's is still held, so this
    // costs one walk and no comparison of texts away from it.
    assignOrdinals(playlist, list, record->sortKey);
    return true;
}

// The orders a change of these fields makes stale are dropped; with the one track that changed,
// those that can take it back in place keep their list.
void dropStaleOrders(LMPlaylist* playlist, const LMBitSet256* changed, LMTrack* track) {
    // Works in two steps: the changed fields are widened to the primary fields of all orders that
    // read them, then each record whose field set meets the result is repaired or dropped. A null
    // track means that repair is not tried.
    if (!LMPlaylistIsValid(playlist) || !changed) return;
    const DependentFields& table = dependentFields();
    LMBitSet256 affected{};
    LMSortKey record;
    for (uint32_t key = 0; key <= 96; ++key) {
        LMSortKeyGet(key, &record);
        if (record.primary && LMBitSet256Contains(changed, record.primary)) LMBitSet256Union(&affected, &table.rows[key]);
    }
    // A sort text makes its display field's orders stale.
    static const uint32_t kStands[][2] = {{31, 3}, {78, 2}, {79, 3}, {80, 4}, {81, 71}, {82, 18}, {83, 62}};
    for (const auto& pair : kStands)
        if (LMBitSet256Contains(changed, pair[0])) LMBitSet256Add(&affected, pair[1]);
    if (ordersReady(playlist)) {
        // Goes backwards because records are deleted on the way.
        for (uint32_t i = LMArrayGetCount(&playlist->orders); i >= 1; --i) {
            LMPlaylistOrderRecord* stale = recordAt(playlist, i);
            if (!LMBitSet256Intersects(&stale->fields, &affected)) continue;
            // A failed repair falls through to the deletion below, which matters because
            // reorderTrack may leave a list incomplete when memory runs out.
            if (track && stale->list && sortsInPlace(stale) && reorderTrack(playlist, stale, track)) continue;
            freeRecord(stale);
            LMArrayDeleteItems(&playlist->orders, 1, i);
        }
        refreshFront(playlist);
    }
    // Keys 52 and 53 are tested separately, against the album grouping sets, because fieldSetOf
    // adds those sets only to composite keys.
    if (LMBitSet256Intersects(changed, LMAlbumGroupingFieldSet())) LMPlaylistDropOrder(playlist, 53);
    if (LMBitSet256Intersects(changed, LMAlbumGroupingFieldSetWithYear())) LMPlaylistDropOrder(playlist, 52);
    // These totals look at the fields that were really changed and not at the widened set, so a
    // change that merely affects field 60 through another field leaves them.
    if (LMBitSet256Contains(changed, 60)) {
        playlist->cachedTotalSize = 0;
        playlist->cachedTotalTime = 0;
    }
    if (LMBitSet256Contains(changed, 129)) playlist->cachedTotal = 0;
}

}  // namespace

// Header and entry slots share one block, so a single free releases both. The list starts empty
// with one reference for the caller; the slots hold nothing readable until count covers them.
LMItemList* LMItemListCreate(uint32_t capacity) {
    auto* list = static_cast<LMItemList*>(LMMemAlloc(sizeof(LMItemList) + size_t(capacity) * sizeof(LMPlaylistEntry*)));
    if (!list) return nullptr;
    list->tag = kLMItemListTag;
    list->referenceCount = 1;
    list->zero = 0;
    list->pin = 0;
    list->capacity = capacity;
    list->count = 0;
    list->totalSize = uint32_t(sizeof(LMItemList));
    return list;
}

void LMItemListRetain(LMItemList* list) {
    if (list && list->tag == kLMItemListTag) ++list->referenceCount;
}

// Null and anything without the list tag are ignored, which lets callers release a failed result
// unchecked. The last release frees the block but not the entries, which the list only points to.
void LMItemListRelease(LMItemList* list) {
    if (!list || list->tag != kLMItemListTag) return;
    if (--list->referenceCount > 0) return;
    list->tag = 0;
    LMMemFree(list);
}

uint32_t LMItemListGetCount(const LMItemList* list) {
    return list && list->tag == kLMItemListTag ? list->count : 0;
}

// Indexes count from 0, unlike the record positions of the cache.
LMPlaylistEntry* LMItemListGetItemAtIndex(LMItemList* list, uint32_t index) {
    if (!list || list->tag != kLMItemListTag || index >= list->count) return nullptr;
    return LMItemListItems(list)[index];
}

void LMItemIndexRelease(LMItemIndex* index) {
    if (!index || index->tag != kLMItemIndexTag) return;
    if (--index->referenceCount > 0) return;
    index->tag = 0;
    LMMemFree(index);
}

// The caller owns one reference to the result. Without the reverse or private-copy flag it is the
// cached list itself, shared with other holders, so it must not be altered.
LMItemList* LMPlaylistCopyItems(LMPlaylist* playlist, uint32_t sortKey, uint32_t flags) {
    if (!LMPlaylistIsValid(playlist) || !playlist->root) return nullptr;
    // The flags go in by address because a relative key may toggle the reverse bit, which decides
    // below whether a turned copy is made.
    const uint32_t key = resolveKey(playlist, sortKey, &flags);
    if (!isCacheable(key)) return nullptr;
    // With the cache-only flag a missing order gives null instead of the cost of a walk and a
    // sort.
    LMPlaylistOrderRecord* record = cachedRecord(playlist, key, flags, !(flags & kLMOrderCacheOnly));
    if (!record) return nullptr;
    if (flags & (kLMOrderReverse | kLMOrderPrivateCopy)) return copyList(record->list, flags & kLMOrderReverse);
    LMItemListRetain(record->list);
    return record->list;
}

// Positions in the index count along the stored forward list, whatever the reverse flag says; a
// caller who wants them from the other end has to mirror them.
LMItemIndex* LMPlaylistCopyItemIndex(LMPlaylist* playlist, uint32_t sortKey, uint32_t flags) {
    if (!LMPlaylistIsValid(playlist) || !playlist->root) return nullptr;
    const uint32_t key = resolveKey(playlist, sortKey, &flags);
    if (!isCacheable(key)) return nullptr;
    LMPlaylistOrderRecord* record = cachedRecord(playlist, key, flags, !(flags & kLMOrderCacheOnly));
    if (!record) return nullptr;
    if (!record->index && !(record->index = buildIndex(record->list))) return nullptr;
    // The index may just have been added to the stored record, so the front copy is brought up to
    // date. The record is the first one here, as cachedRecord moves or inserts it there.
    playlist->frontOrder = *record;
    if (flags & kLMOrderPrivateCopy) return copyIndex(record->index);
    ++record->index->referenceCount;
    return record->index;
}

LMPlaylistEntry* LMPlaylistGetEntryAtPosition(LMPlaylist* playlist, uint32_t sortKey, bool reverse, uint32_t position) {
    LMItemList* list = LMPlaylistCopyItems(playlist, sortKey, 0);
    LMPlaylistEntry* entry = nullptr;
    // Position 0 read in reverse from a list of five gives index 4. A position past the end gives
    // null.
    if (list && position < list->count) entry = LMItemListItems(list)[reverse ? list->count - 1 - position : position];
    LMItemListRelease(list);
    return entry;
}

// Gives -1 for an invalid entry, for an order that cannot be had, and for an entry that is not in
// it. Groups fall under the last case, because the index is requested without them.
int32_t LMPlaylistGetPositionOfEntry(LMPlaylistEntry* entry, uint32_t sortKey, bool reverse) {
    if (!LMPlaylistEntryIsValid(entry)) return -1;
    LMItemIndex* index = LMPlaylistCopyItemIndex(entry->playlist, sortKey, 0);
    if (!index) return -1;
    const LMItemIndexPair* pairs = LMItemIndexPairs(index);
    const auto sought = reinterpret_cast<uintptr_t>(entry);
    uint32_t low = 0, high = index->count;
    // Halve down to a short window, then look through it.
    constexpr uint32_t kWindow = 8;
    // `low` moves to the middle and not past it, since the middle pair may be the one sought. That
    // cannot loop for ever: with more than eight pairs left the middle always lies above `low`.
    while (high - low > kWindow) {
        const uint32_t middle = low + (high - low) / 2;
        if (reinterpret_cast<uintptr_t>(pairs[middle].entry) <= sought) low = middle;
        else high = middle;
    }
    int32_t position = -1;
    for (uint32_t i = low; i < high; ++i)
        if (pairs[i].entry == entry) position = int32_t(pairs[i].position);
    // Read before the release, which may free the index. In a list of ten, position 2 counted in
    // reverse is 10 - 1 - 2 = 7.
    const uint32_t count = index->count;
    LMItemIndexRelease(index);
    if (position >= 0 && reverse) position = int32_t(count) - 1 - position;
    return position;
}

LMItemList* LMPlaylistCopySortedItems(LMPlaylistGroup* group, uint32_t sortKey) {
    if (!LMPlaylistEntryIsValid(group) || !(group->flags & kLMEntryGroup)) return nullptr;
    LMPlaylist* playlist = group->playlist;
    // The root goes through the cache and gets a private copy. An inner group is walked and sorted
    // afresh each time, and its list is not cached; both results include groups.
    if (group == playlist->root) return LMPlaylistCopyItems(playlist, sortKey, kLMOrderPrivateCopy | kLMOrderIncludeGroups);
    // Below the root only key 1 and the field keys work; relative, composite and artist keys give
    // null.
    if (sortKey != 1 && !isFieldKey(sortKey)) return nullptr;
    LMItemList* list = walkOrder(group, true);
    if (list && !sortList(playlist, list, sortKey, 0)) {
        LMItemListRelease(list);
        return nullptr;
    }
    return list;
}

// Stores a ready-made list as the order for a key. It is taken as given: nothing here sorts it or
// checks that it fits the key, and it has to run forward, since reversing happens on the way out.
OSStatus LMPlaylistStoreItems(LMPlaylist* playlist, uint32_t sortKey, uint32_t flags, LMItemList* list) {
    if (!LMPlaylistIsValid(playlist) || !list || list->tag != kLMItemListTag) return kLMParamErr;
    const uint32_t key = resolveKey(playlist, sortKey, &flags);
    if (!isCacheable(key)) return kLMParamErr;
    const bool includeGroups = (flags & kLMOrderIncludeGroups) && hasGroups(playlist);
    // The record for the same request is removed first, so that two records cannot answer to one
    // request.
    if (uint32_t at = findRecord(playlist, key, includeGroups, flags)) {
        freeRecord(recordAt(playlist, at));
        LMArrayDeleteItems(&playlist->orders, 1, at);
    }
    // The record takes over this added reference, and the caller keeps its own in either case.
    LMItemListRetain(list);
    if (!insertRecord(playlist, makeRecord(key, flags, includeGroups, list))) {
        LMItemListRelease(list);
        return kLMMemFullErr;
    }
    return kLMNoErr;
}

// Removes every variant of the key at once: with and without groups, descending or not. Relative
// keys are not resolved here and drop nothing.
void LMPlaylistDropOrder(LMPlaylist* playlist, uint32_t sortKey) {
    if (!LMPlaylistIsValid(playlist)) return;
    if (sortKey > 96 && !isComposite(sortKey) && !isArtistKey(sortKey)) return;
    dropWhere(playlist, [](const LMPlaylistOrderRecord* r, const void* key) { return r->sortKey == *static_cast<const uint32_t*>(key); },
              &sortKey);
}

void LMPlaylistDropOrderForField(LMPlaylist* playlist, uint32_t field) {
    if (!LMPlaylistIsValid(playlist)) return;
    uint32_t key = 0;
    // A sort key set on the playlist itself for field 3 or 126 wins over the one in the field's
    // descriptor.
    if (field == 3 && playlist->albumSortKey) key = playlist->albumSortKey;
    else if (field == 126 && playlist->field126SortKey) key = playlist->field126SortKey;
    if (!key) {
        LMFieldDescriptor descriptor{};
        LMFieldGetDescriptor(field, &descriptor);
        key = descriptor.sortKey;
    }
    if (key) LMPlaylistDropOrder(playlist, key);
}

void LMPlaylistDropOrdersForFields(LMPlaylist* playlist, const LMBitSet256* changed) {
    dropStaleOrders(playlist, changed, nullptr);
}

void LMPlaylistReorderForTrack(LMPlaylist* playlist, LMTrack* track, const LMBitSet256* changed) {
    // An invalid track is passed on as null, so the stale orders are dropped instead of repaired.
    dropStaleOrders(playlist, changed, LMTrackIsValid(track) ? track : nullptr);
}

void LMPlaylistInvalidateSortCache(LMPlaylist* playlist) {
    if (!LMPlaylistIsValid(playlist)) return;
    dropWhere(playlist, [](const LMPlaylistOrderRecord*, const void*) { return true; }, nullptr);
}

void LMPlaylistDisposeOrders(LMPlaylist* playlist) {
    if (!playlist || !ordersReady(playlist)) return;
    // Must run while the playlist still counts as valid, since LMPlaylistInvalidateSortCache does
    // nothing otherwise. The records' lists and indexes are released here, before the array that
    // points to them goes.
    LMPlaylistInvalidateSortCache(playlist);
    (void)LMArrayDispose(&playlist->orders);
    playlist->frontOrder = {};
}

int LMPlaylistEntryCompare(AppContext* context, LMPlaylistEntry* a, LMPlaylistEntry* b, uint32_t field, uint32_t flags) {
    // A valid entry sorts before an invalid one, even in a descending comparison: valid a with
    // invalid b gives 0 - 1 = -1. Two invalid entries are equal.
    if (!LMPlaylistEntryIsValid(a) || !LMPlaylistEntryIsValid(b)) return LMPlaylistEntryIsValid(b) - LMPlaylistEntryIsValid(a);
    if (!context) context = a->playlist->context;
    SortItem x{a, locationOf(a)}, y{b, locationOf(b)};
    // Unlike in a sort, there is no fallback to the object IDs, so different entries with equal
    // fields give 0.
    int result = compareField(context, x, y, field, flags);
    if (flags & kLMOrderDescending) result = -result;
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}
