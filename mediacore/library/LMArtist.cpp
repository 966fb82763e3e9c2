/*
 * Files tracks under reference-counted artist entries, each with a linked list of its member
 * tracks. LMDatabaseFindOrCreateArtist picks or makes the entry for a track's grouping key, and
 * LMArtistAddTrack links the track and takes a reference for it, so removing the last member can
 * dispose of the entry. LMDatabaseGroupArtists does this in bulk for tracks waiting in the
 * catch-all entry. A named entry takes its names from its first track in album order, so
 * membership changes mark the order stale and a refresh sorts first. While the database is busy or
 * regrouping, adding and removing skip that refresh and the announcement.
 */
#include "mediacore/library/LMArtist.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMAlbum.h"
#include "mediacore/library/LMBitSet256.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMIndexKeys.h"
#include "mediacore/library/LMIntHashMap.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMSort.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackCompare.h"
#include "mediacore/runtime/LMFixedAllocator.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kNamePool = 2;
constexpr int kSortNamePool = 76;
constexpr uint32_t kMaxArtists = 0x7FFFFFFF;
// Selects both the comparison in compareInAlbumOrder and the field list in LMArtistOrderFieldSet,
// so the sort and the set of fields that affect it stay in step.
constexpr uint32_t kArtistOrderKey = 10002;

// An entry passes only between allocate, which sets the tag, and dispose, which zeroes it, and
// only while its database is valid.
bool isUsable(const LMArtist* artist) {
    return artist && artist->tag == kLMArtistTag && LMDatabaseIsValid(artist->database);
}

bool disposing(const LMDatabase* database) { return database->flags & kLMDatabaseDisposing; }

// While busy or regrouping, names and announcements wait for the end of the pass.
bool quiet(const LMDatabase* database) {
    return LMDatabaseIsBusy(database) || (database->flags & kLMDatabaseRegrouping);
}

bool hasOwnNames(const LMArtist* artist) { return artist->kind == kLMArtistKindNamed; }

// Marks the entry with the library's current revision, or 0 without a context. The database's own
// revision only moves up: with 9 there and 7 in the context, the entry gets 7 and the database
// keeps 9.
void stamp(LMArtist* artist) {
    LMDatabase* database = artist->database;
    int32_t revision = database->context ? database->context->libraryRevision : 0;
    artist->revision = revision;
    if (revision > database->revision) database->revision = revision;
}

// The array type admits only four-character codes plus the closing zero. A database being disposed
// of sends nothing.
void broadcast(LMArtist* artist, const char (&code)[5]) {
    if (disposing(artist->database)) return;
    LMMessageBroadcast(&artist->database->sender, LMFourCC(code), reinterpret_cast<uintptr_t>(artist->database),
                       reinterpret_cast<uintptr_t>(artist), 0);
}

// Returns an entry with one reference, owned by the caller, but does not put it in the database's
// list. A persistent ID of 0 asks for a new one.
LMArtist* allocate(LMDatabase* database, uint32_t kind, uint64_t persistentID) {
    void* memory = LMFixedAllocatorAlloc(database->itemPools[kLMPoolArtistEntries]);
    if (!memory) return nullptr;
    // Clearing the whole element gives null links, zero counts and zero keys, which the list code
    // and releaseNames rely on.
    std::memset(memory, 0, sizeof(LMArtist));
    auto* artist = static_cast<LMArtist*>(memory);
    artist->tag = kLMArtistTag;
    artist->referenceCount = 1;
    artist->objectID = LMNewObjectID();
    artist->persistentID = persistentID ? persistentID : LMDatabaseNextPersistentID(database);
    artist->database = database;
    artist->kind = kind;
    stamp(artist);
    return artist;
}

void appendToList(LMArtist* artist) {
    LMDatabase* database = artist->database;
    artist->previous = database->lastArtist;
    if (database->lastArtist) database->lastArtist->next = artist;
    else database->firstArtist = artist;
    database->lastArtist = artist;
    ++database->artistCount;
}

// The end pointers move only if they name this entry, and its own links are cleared. It needs the
// database pointer, so it must run before the entry is freed.
void removeFromList(LMArtist* artist) {
    LMDatabase* database = artist->database;
    if (artist->previous) artist->previous->next = artist->next;
    else if (database->firstArtist == artist) database->firstArtist = artist->next;
    if (artist->next) artist->next->previous = artist->previous;
    else if (database->lastArtist == artist) database->lastArtist = artist->previous;
    artist->next = artist->previous = nullptr;
    --database->artistCount;
}

// Links only. The track count, the reference and the stale marks are left to LMArtistAddTrack,
// which lets putInOrder rebuild a list with this function without counting its tracks twice.
void appendTrack(LMArtist* artist, LMTrack* track) {
    track->artistGroup = artist;
    track->groupNext = nullptr;
    track->groupPrevious = artist->lastTrack;
    if (artist->lastTrack) artist->lastTrack->groupNext = track;
    else artist->firstTrack = track;
    artist->lastTrack = track;
}

void unlinkTrack(LMArtist* artist, LMTrack* track) {
    if (track->groupPrevious) track->groupPrevious->groupNext = track->groupNext;
    else artist->firstTrack = track->groupNext;
    if (track->groupNext) track->groupNext->groupPrevious = track->groupPrevious;
    else artist->lastTrack = track->groupPrevious;
    track->artistGroup = nullptr;
    track->groupNext = track->groupPrevious = nullptr;
}

// Album order: the albums by their artist and name, then disc and track within each album.
int compareInAlbumOrder(const void* a, const void* b, void*) {
    return LMTrackCompareByAlbum(static_cast<LMTrack*>(const_cast<void*>(a)), static_cast<LMTrack*>(const_cast<void*>(b)),
                                 kArtistOrderKey);
}

// Sorts whatever the kind or the sorted flag, unlike LMArtistSortTracks. A list of none or one is
// already in order and is just marked.
void putInOrder(LMArtist* artist) {
    LMIndexWork work;
    if (artist->trackCount >= 2) {
        std::vector<void*> tracks;
        tracks.reserve(artist->trackCount);
        for (LMTrack* t = artist->firstTrack; t; t = t->groupNext) tracks.push_back(t);
        LMSortPointers(tracks.data(), tracks.size(), compareInAlbumOrder, nullptr);
        // The pointers are all in the vector by now, so the list can be emptied and relinked from
        // the start; appendTrack overwrites each track's old links.
        artist->firstTrack = artist->lastTrack = nullptr;
        for (void* t : tracks) appendTrack(artist, static_cast<LMTrack*>(t));
    }
    artist->sorted = 1;
}

// Zeroing the keys afterwards keeps a second call from giving back the same references.
void releaseNames(LMArtist* artist) {
    LMIndexReleaseKey(artist->database, kNamePool, artist->nameKey);
    LMIndexReleaseKey(artist->database, kSortNamePool, artist->sortNameKey);
    artist->nameKey = artist->sortNameKey = 0;
}

// Runs when the last reference goes. Any tracks still linked are detached first so that none keeps
// a pointer to the freed element, and the tag is cleared just before the memory returns to the
// pool.
void dispose(LMArtist* artist) {
    LMDatabase* database = artist->database;
    stamp(artist);
    LMArtistSortTracks(artist);
    for (LMTrack* track = artist->firstTrack; track;) {
        LMTrack* next = track->groupNext;
        track->artistGroup = nullptr;
        track->groupNext = track->groupPrevious = nullptr;
        track = next;
    }
    artist->firstTrack = artist->lastTrack = nullptr;
    // These two kinds are reached through a database pointer that holds no reference, so the
    // pointer is cleared here; they leave without a message.
    if (artist->kind == kLMArtistKindCatchAll || artist->kind == kLMArtistKindSpecial) {
        if (database->catchAllArtist == artist) database->catchAllArtist = nullptr;
        if (database->specialArtist == artist) database->specialArtist = nullptr;
    } else {
        // Sent while the entry still has its tag, names and list links, so a receiver can still
        // read it. Its tracks are already detached.
        broadcast(artist, "t2ra");
        if (artist->kind != kLMArtistKindUnlisted) removeFromList(artist);
    }
    if (artist->kind == kLMArtistKindNamed) releaseNames(artist);
    LMAlbumRelease(artist->album);
    artist->album = nullptr;
    artist->tag = 0;
    LMFixedAllocatorFree(database->itemPools[kLMPoolArtistEntries], artist);
}

// Only the name key decides, not the sort name. An entry without a name key matches nothing. The
// two keys may belong to different databases, so each is passed with its own.
bool namesMatch(LMArtist* artist, LMTrack* track, uint32_t key, uint32_t flags) {
    return isUsable(artist) && artist->kind == kLMArtistKindNamed && artist->nameKey &&
           LMIndexKeysMatch(artist->database, kNamePool, artist->nameKey, track->database, kNamePool, key, flags);
}

// The found entry carries one reference for this function and adding the track takes another, so
// the release leaves the track's. If the add fails, the release disposes of an entry made just for
// this track.
void moveTo(LMTrack* track, LMArtist* hint) {
    LMArtist* artist = nullptr;
    if (LMDatabaseFindOrCreateArtist(track->database, track, hint, &artist) != kLMNoErr) return;
    (void)LMArtistAddTrack(track, artist);
    LMArtistRelease(artist);
}

}  // namespace

bool LMArtistIsValid(const LMArtist* artist) { return isUsable(artist); }

// The first call hands its caller the creation reference; later calls add one. The database keeps
// none, so the entry goes away when its callers and member tracks have all let go. Null can also
// mean that allocation failed or the artist limit was reached.
LMArtist* LMDatabaseGetCatchAllArtist(LMDatabase* database) {
    if (!LMDatabaseIsValid(database)) return nullptr;
    if (LMArtist* artist = database->catchAllArtist) {
        LMArtistRetain(artist);
        return artist;
    }
    if (database->artistCount >= kMaxArtists) return nullptr;
    database->catchAllArtist = allocate(database, kLMArtistKindCatchAll, 0);
    return database->catchAllArtist;
}

OSStatus LMArtistCreate(LMDatabase* database, uint32_t nameKey, uint32_t sortNameKey, uint64_t persistentID,
                        uint8_t origin, const uint32_t externalIDs[2], LMArtist** out) {
    if (out) *out = nullptr;
    if (!LMDatabaseIsValid(database) || !out) return kLMParamErr;
    LMArtist* artist = database->artistCount < kMaxArtists ? allocate(database, kLMArtistKindNamed, persistentID) : nullptr;
    // The references on both keys were handed to this call, so they are given back when no entry
    // can hold them. The status tells the cases apart: below the limit the pool had no memory, at
    // the limit it is a parameter error.
    if (!artist) {
        LMIndexReleaseKey(database, kNamePool, nameKey);
        LMIndexReleaseKey(database, kSortNamePool, sortNameKey);
        return database->artistCount < kMaxArtists ? kLMMemFullErr : kLMParamErr;
    }
    artist->nameKey = nameKey;
    artist->sortNameKey = sortNameKey;
    artist->origin = origin;
    if (externalIDs) std::memcpy(artist->externalIDs, externalIDs, sizeof artist->externalIDs);
    if (origin == 6) std::memcpy(artist->externalIDsCopy, artist->externalIDs, sizeof artist->externalIDsCopy);
    appendToList(artist);
    broadcast(artist, "t2aa");
    *out = artist;
    return kLMNoErr;
}

void LMArtistRetain(LMArtist* artist) {
    if (isUsable(artist)) ++artist->referenceCount;
}

void LMArtistRelease(LMArtist* artist) {
    if (!isUsable(artist)) return;
    if (--artist->referenceCount <= 0) dispose(artist);
}

OSStatus LMDatabaseFindOrCreateArtist(LMDatabase* database, LMTrack* track, LMArtist* hint, LMArtist** out) {
    if (out) *out = nullptr;
    if (!LMDatabaseIsValid(database) || !LMTrackIsValid(track) || !out) return kLMParamErr;
    LMIndexWork work;
    uint32_t sortKey = 0;
    const uint32_t key = LMTrackGetGroupingArtistKey(track, nullptr, &sortKey);
    // Without a grouping key there is nothing to match, so each such call makes a new nameless
    // entry, which namesMatch will not find later.
    if (!key) return LMArtistCreate(database, 0, 0, 0, 0, nullptr, out);
    const uint32_t flags = LMArtistMatchingFlags(database->context);
    // A hint has to pass the same test as any listed entry, so a wrong one costs a comparison and
    // cannot misfile the track.
    LMArtist* found = hint && hint->database == database && namesMatch(hint, track, key, flags) ? hint : nullptr;
    // Walks from the newest entry back, so of several matches the latest made wins.
    for (LMArtist* artist = database->lastArtist; artist && !found; artist = artist->previous)
        if (namesMatch(artist, track, key, flags)) found = artist;
    if (found) {
        LMArtistRetain(found);
        *out = found;
        return kLMNoErr;
    }
    // The keys belong to the track's database, which need not be this one. The imported keys are
    // handed to LMArtistCreate, which releases them if it cannot make the entry.
    const uint32_t name = LMIndexImportKey(database, kNamePool, track->database, kNamePool, key);
    const uint32_t sortName = LMIndexImportKey(database, kSortNamePool, track->database, kSortNamePool, sortKey);
    return LMArtistCreate(database, name, sortName, 0, 0, nullptr, out);
}

// The track takes its own reference, so the caller still has to release the one it holds. Adding a
// track to the entry it is already in changes nothing and succeeds.
OSStatus LMArtistAddTrack(LMTrack* track, LMArtist* artist) {
    if (!LMTrackIsValid(track) || !isUsable(artist) || track->database != artist->database) return kLMParamErr;
    if (track->artistGroup == artist) return kLMNoErr;
    // A track has one set of group links, so it must leave its old entry before it is linked here.
    // That entry may be disposed of in the process.
    if (track->artistGroup) (void)LMArtistRemoveTrack(track);
    appendTrack(artist, track);
    artist->sorted = 0;
    artist->orderValid = 0;
    ++artist->trackCount;
    ++artist->referenceCount;
    stamp(artist);
    if (!quiet(artist->database)) {
        LMArtistRefreshNames(artist);
        if (artist->kind != kLMArtistKindCatchAll) broadcast(artist, "t2ma");
    }
    return kLMNoErr;
}

// Undoes LMArtistAddTrack and gives up the track's reference. A track without an entry counts as
// success.
OSStatus LMArtistRemoveTrack(LMTrack* track) {
    if (!LMTrackIsValid(track)) return kLMParamErr;
    LMArtist* artist = track->artistGroup;
    if (!artist) return kLMNoErr;
    if (!isUsable(artist)) {
        track->artistGroup = nullptr;
        return kLMParamErr;
    }
    unlinkTrack(artist, track);
    artist->sorted = 0;
    artist->orderValid = 0;
    --artist->trackCount;
    const bool announce = !quiet(artist->database);
    // The departed track may have been the first and so the source of the names. An emptied entry
    // keeps its names, having no track to take new ones from.
    if (artist->trackCount > 0 && announce) LMArtistRefreshNames(artist);
    stamp(artist);
    if (artist->kind > kLMArtistKindCatchAll && announce) broadcast(artist, "t2ma");
    // Must come last: with no other holder this disposes of the entry.
    LMArtistRelease(artist);
    return kLMNoErr;
}

OSStatus LMTrackUpdateArtist(LMTrack* track) {
    if (!LMTrackIsValid(track)) return kLMParamErr;
    if (track->database->flags & kLMDatabaseArtistIndexFrozen) return kLMNoErr;
    LMArtist* artist = nullptr;
    OSStatus status = LMDatabaseFindOrCreateArtist(track->database, track, nullptr, &artist);
    if (status != kLMNoErr) return status;
    status = LMArtistAddTrack(track, artist);
    LMArtistRelease(artist);
    return status;
}

// Refiles the track if its grouping fields changed, then repairs the order and names of the entry
// it ends up in. Changes reported while index work is underway are ignored.
void LMArtistTrackChanged(LMTrack* track, const LMBitSet256* changes) {
    if (!LMTrackIsValid(track) || !changes || LMIndexWork::underway()) return;
    LMDatabase* database = track->database;
    if (LMBitSet256Intersects(changes, LMArtistGroupingFieldSet()) && !quiet(database) &&
        !(database->flags & kLMDatabaseArtistIndexFrozen))
        moveTo(track, nullptr);
    // Read only now because moveTo may have put the track in another entry.
    LMArtist* artist = track->artistGroup;
    if (!isUsable(artist)) return;
    // A changed number or artist text leaves the order stale, whatever the flag says.
    static const uint32_t kOrderTexts[] = {4, 31, 71, 80, 81, 0};
    const bool texts = LMBitSet256ContainsAnyOf(changes, kOrderTexts);
    if (texts || LMBitSet256Contains(changes, 11)) {
        artist->sorted = 0;
        LMArtistSortTracks(artist);
    }
    // Names come from the first track alone, so a text change in a later track does not touch
    // them. The test follows the sort because sorting can bring the changed track to the front.
    if (texts && artist->firstTrack == track) LMArtistRefreshNames(artist);
    if (LMBitSet256Contains(changes, 90) && (artist->origin == 0 || artist->origin == 5) && !disposing(database))
        LMMessageBroadcast(&database->sender, LMFourCC("ARac"), reinterpret_cast<uintptr_t>(artist));
}

// Moves the tracks of the catch-all entry to their own entries, then refreshes and announces each
// entry that gained tracks once, however many it gained.
void LMDatabaseGroupArtists(LMDatabase* database) {
    if (!LMDatabaseIsValid(database) || (database->flags & kLMDatabaseArtistIndexFrozen) || !database->catchAllArtist)
        return;
    LMIndexWork work;
    LMArtist* catchAll = database->catchAllArtist;
    // Moving out the last track drops the last member reference, which could dispose of the
    // catch-all in the middle of the walk.
    LMArtistRetain(catchAll);
    for (LMArtist* artist = database->firstArtist; artist; artist = artist->next) artist->touched = 0;
    // Makes quiet() true, so LMArtistAddTrack skips its refresh and message for every single
    // track; the loop at the end makes up for both.
    database->flags |= kLMDatabaseRegrouping;
    putInOrder(catchAll);
    // Entries by the key that filled them, one map for album artists and one for artists.
    LMIntHashMap* maps[2] = {LMIntHashMapCreate(false), LMIntHashMapCreate(false)};
    LMArtist* previous = nullptr;
    bool moved = false;
    for (LMTrack* track = catchAll->firstTrack; track;) {
        // Saved first, because adding the track to another entry overwrites groupNext.
        LMTrack* next = track->groupNext;
        int byAlbumArtist = 0;
        const uint32_t key = LMTrackGetGroupingArtistKey(track, &byAlbumArtist, nullptr);
        LMIntHashMap* map = maps[byAlbumArtist ? 0 : 1];
        LMIntHashBucket* bucket = key && map ? LMIntHashMapFind(map, key) : nullptr;
        // With keys 7, 7, 9, the first track has no hint, the second gets the entry stored under
        // 7, and the third tries that entry as the previous one before the list is searched.
        // Neither hint needs a reference: the tracks just filed keep the entry alive.
        LMArtist* hint = bucket ? reinterpret_cast<LMArtist*>(bucket->value) : previous;
        LMArtist* artist = nullptr;
        if (LMDatabaseFindOrCreateArtist(database, track, hint, &artist) == kLMNoErr) {
            if (LMArtistAddTrack(track, artist) == kLMNoErr) {
                moved = true;
                previous = artist;
                if (!artist->touched) {
                    artist->touched = 1;
                    // Stored only on the entry's first track in this pass. A different key that
                    // leads to the same entry is not stored and falls back on the previous entry
                    // or the search. A failed insert costs speed only.
                    if (key && map) (void)LMIntHashMapFindOrInsert(map, key, reinterpret_cast<uintptr_t>(artist), nullptr);
                }
            }
            LMArtistRelease(artist);
        }
        track = next;
    }
    for (LMIntHashMap* map : maps) LMIntHashMapDispose(map);
    // Cleared before the refreshes and messages below, so they run with the regrouping over.
    database->flags &= ~kLMDatabaseRegrouping;
    if (moved) {
        for (LMArtist* artist = database->firstArtist; artist; artist = artist->next) {
            if (!artist->touched) continue;
            artist->touched = 0;
            LMArtistRefreshNames(artist);
            if (artist->kind != kLMArtistKindCatchAll) broadcast(artist, "t2ma");
        }
    }
    LMArtistRelease(catchAll);
}

// Sorts named entries only, which is why the grouping pass calls putInOrder directly for the
// catch-all.
void LMArtistSortTracks(LMArtist* artist) {
    if (!isUsable(artist) || artist->sorted || artist->kind != kLMArtistKindNamed) return;
    putInOrder(artist);
}

// Sorts first, since the first track in album order supplies both names. Members share the entry's
// database, so their keys need no import.
void LMArtistRefreshNames(LMArtist* artist) {
    if (!isUsable(artist) || !hasOwnNames(artist)) return;
    LMArtistSortTracks(artist);
    LMTrack* first = artist->firstTrack;
    if (!first) return;
    uint32_t sortKey = 0;
    const uint32_t key = LMTrackGetGroupingArtistKey(first, nullptr, &sortKey);
    LMIndexMoveKey(artist->database, kNamePool, &artist->nameKey, key);
    LMIndexMoveKey(artist->database, kSortNamePool, &artist->sortNameKey, sortKey);
}

uint64_t LMArtistGetPersistentID(const LMArtist* artist) { return isUsable(artist) ? artist->persistentID : 0; }
uint64_t LMArtistGetSecondID(const LMArtist* artist) { return isUsable(artist) ? artist->secondID : 0; }

const LMBitSet256* LMArtistGroupingFieldSet() {
    static LMBitSet256Cache cache;
    static const uint32_t ids[] = {4, 71, 0};
    return LMBitSet256InitOnce(&cache, ids, nullptr);
}

const LMBitSet256* LMArtistOrderFieldSet() {
    static LMBitSet256Cache cache;
    if (!cache.built) {
        // A local copy, so that the union does not alter the album code's shared set. Testing the
        // flag here skips this work once the set is built.
        LMBitSet256 set = *LMAlbumTrackOrderFieldSet();
        LMBitSet256Union(&set, LMAlbumGroupingFieldSet());
        LMBitSet256InitOnceFrom(&cache, &set, LMSortKeyGetFieldList(kArtistOrderKey));
    }
    return &cache.set;
}
