#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct AppContext;
struct LMBitSet256;
struct LMPlaylist;
struct LMPlaylistEntry;
struct LMPlaylistGroup;
struct LMTrack;

// A playlist's entries in one order, shared by reference count. The items follow the header in
// the same block; `totalSize` counts the header and the items as they lie in memory.
struct alignas(alignof(void*)) LMItemList {
    uint32_t tag;  // 'lokt'
    int32_t referenceCount;
    uint32_t zero;
    uint32_t pin;  // travels with the list; set by its users
    uint32_t capacity;
    uint32_t totalSize;
    uint32_t count;
};
inline constexpr uint32_t kLMItemListTag = LMFourCC("lokt");

struct LMItemIndexPair {
    LMPlaylistEntry* entry;
    uint32_t position;
};

// The positions of a list's entries, sorted by entry address for the binary search.
struct alignas(alignof(void*)) LMItemIndex {
    uint32_t tag;  // 'loki'
    int32_t referenceCount;
    uint32_t zero;
    uint32_t count;
    uint32_t totalSize;
    uint32_t countAgain;
};
inline constexpr uint32_t kLMItemIndexTag = LMFourCC("loki");

inline LMPlaylistEntry** LMItemListItems(LMItemList* list) { return reinterpret_cast<LMPlaylistEntry**>(list + 1); }
inline LMItemIndexPair* LMItemIndexPairs(LMItemIndex* index) { return reinterpret_cast<LMItemIndexPair*>(index + 1); }

// Request flags of a list.
inline constexpr uint32_t kLMOrderReverse = 1u << 0;
inline constexpr uint32_t kLMOrderPlainGroupNames = 1u << 4;
inline constexpr uint32_t kLMOrderDescending = 1u << 6;
inline constexpr uint32_t kLMOrderSecondDescending = 1u << 11;
inline constexpr uint32_t kLMOrderCacheOnly = 1u << 29;
inline constexpr uint32_t kLMOrderPrivateCopy = 1u << 30;
inline constexpr uint32_t kLMOrderIncludeGroups = 1u << 31;

// Sort keys with a meaning of their own.
inline constexpr uint32_t kLMSortKeyPlaylistOrder = 1;
inline constexpr uint32_t kLMSortKeyShufflePosition = 2;
inline constexpr uint32_t kLMSortKeyCurrent = 99;

// An empty list of `capacity` items with one reference; null when memory runs out.
LMItemList* LMItemListCreate(uint32_t capacity);
void LMItemListRetain(LMItemList* list);
void LMItemListRelease(LMItemList* list);
uint32_t LMItemListGetCount(const LMItemList* list);
// Null past the end.
LMPlaylistEntry* LMItemListGetItemAtIndex(LMItemList* list, uint32_t index);
void LMItemIndexRelease(LMItemIndex* index);

// The entries under a sort key, with one reference for the caller, or null. The list is cached
// and shared; a reversed request and one for a private copy get a copy of their own.
LMItemList* LMPlaylistCopyItems(LMPlaylist* playlist, uint32_t sortKey, uint32_t flags);
LMItemIndex* LMPlaylistCopyItemIndex(LMPlaylist* playlist, uint32_t sortKey, uint32_t flags);
LMPlaylistEntry* LMPlaylistGetEntryAtPosition(LMPlaylist* playlist, uint32_t sortKey, bool reverse, uint32_t position);
int32_t LMPlaylistGetPositionOfEntry(LMPlaylistEntry* entry, uint32_t sortKey, bool reverse);
// A group's subtree, groups included: the root's through the cache, another's in tree order or
// sorted by a field key.
LMItemList* LMPlaylistCopySortedItems(LMPlaylistGroup* group, uint32_t sortKey);
// Caches `list` under the key (taking a reference), in place of what was there.
OSStatus LMPlaylistStoreItems(LMPlaylist* playlist, uint32_t sortKey, uint32_t flags, LMItemList* list);

void LMPlaylistDropOrder(LMPlaylist* playlist, uint32_t sortKey);
void LMPlaylistDropOrderForField(LMPlaylist* playlist, uint32_t field);
void LMPlaylistDropOrdersForFields(LMPlaylist* playlist, const LMBitSet256* changed);
// After one track's fields changed: the orders sorted by plain fields put its entries back where
// they now belong; the other stale orders are dropped.
void LMPlaylistReorderForTrack(LMPlaylist* playlist, LMTrack* track, const LMBitSet256* changed);
void LMPlaylistInvalidateSortCache(LMPlaylist* playlist);
// Frees the cache for good; the playlist is going.
void LMPlaylistDisposeOrders(LMPlaylist* playlist);

// The sharing server's order of two entries by one field; flag bit 6 descends.
int LMPlaylistEntryCompare(AppContext* context, LMPlaylistEntry* a, LMPlaylistEntry* b, uint32_t field, uint32_t flags);

// 1 when shuffled; 0 for a playlist that is never shuffled or an empty one; kLMMemFullErr, with the
// order left as it was, when memory runs out.
int LMPlaylistReshuffle(LMPlaylist* playlist, LMPlaylistEntry* current);
void LMPlaylistShuffle(LMPlaylist* playlist);
