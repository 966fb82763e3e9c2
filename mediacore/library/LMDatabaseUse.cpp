/*
 * Keeps the state of a database that other library code leans on: its in-use hold, its pending
 * changes, its lookups by ID and its playlist tree. Changes take the hold through
 * LMDatabaseMarkInUse, and a commit later broadcasts them and clears the marks on tracks and
 * playlists. Messages sent on the way can run foreign handlers, so the commit checks the database
 * again after them. Linking and unlinking a playlist keep the descendant and database counts in
 * step and drop the cached blocks.
 */
#include "mediacore/library/LMDatabaseUse.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMIntHashMap.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMSystemInfo.h"

#include <cstring>

namespace {

// These two bits are set and cleared together.
constexpr uint32_t kHeld = kLMDatabaseInUse | kLMDatabaseChanged;

// A take of a hold nobody holds yet: the owner may refuse it.
OSStatus takeHold(LMDatabase* database) {
    OSStatus status = kLMNoErr;
    if (database->inUseCount != 0) {
        // The count sticks at 65535 instead of wrapping to 0, which would read as a hold nobody
        // has.
        if (database->inUseCount < UINT16_MAX) ++database->inUseCount;
    } else {
        status = LMDatabaseSendMessage(database, LMFourCC("tdrt"), nullptr);
        if (status == kLMNoErr) database->inUseCount = 1;
    }
    // Still 0 only when the owner refused the take; flags and stamp then stay as they were.
    if (database->inUseCount != 0) {
        database->flags |= kHeld;
        database->activityStamp = database->context->activityCounter;
    }
    // Sent whatever the owner answered; a refusal shows only in the returned status.
    LMMessageBroadcast(&database->sender, LMFourCC("tddr"), reinterpret_cast<uintptr_t>(database));
    return status;
}

bool isDenseKind(LMFourCharCode kind) {
    switch (kind) {
    case LMFourCC("????"): case LMFourCC("iRaw"): case LMFourCC("musi"): case LMFourCC("radi"):
    case LMFourCC("srvr"): case LMFourCC("temp"): case LMFourCC("trem"): case LMFourCC("tune"):
        return true;
    default:
        return false;
    }
}

void commitNow(LMDatabase* database) {
    if (!LMDatabaseIsValid(database)) return;
    LMMessageBroadcast(&database->sender, LMFourCC("tdcm"), reinterpret_cast<uintptr_t>(database));
    // A receiver or the handler may have disposed of the database, so it is checked after each
    // message before its fields are read again.
    if (!LMDatabaseIsValid(database)) return;
    (void)LMDatabaseSendMessage(database, LMFourCC("tddh"), nullptr);
    if (!LMDatabaseIsValid(database)) return;
    for (LMTrack* track = database->firstTrack; track && LMDatabaseIsValid(track->database); track = track->next) {
        if (!(track->flags2 & kLMTrack2Changed)) continue;
        track->pendingChanges = {};
        track->flags2 &= uint16_t(~kLMTrack2Changed);
    }
    if (!LMDatabaseIsValid(database)) return;
    for (LMPlaylist* playlist = database->rootPlaylist; playlist && playlist->tag == kLMPlaylistTag;) {
        // Taken before the broadcasts, because a receiver may remove this playlist.
        LMPlaylist* next = LMPlaylistGetNext(playlist);
        auto argument = reinterpret_cast<uintptr_t>(playlist);
        if (playlist->contentsChanged) {
            // Cleared before the broadcast, so that a change a receiver makes in response marks
            // the playlist again for the next commit instead of being wiped.
            playlist->contentsChanged = 0;
            LMMessageBroadcast(&playlist->sender, LMFourCC("cpcn"), argument);
        }
        // Goes to each playlist the walk reaches, changed or not, and after 'cpcn' where both are
        // sent.
        LMMessageBroadcast(&playlist->sender, LMFourCC("cpld"), argument);
        playlist = next;
    }
}

void commitLater(AppContext* context, uint32_t objectID) {
    for (LMDatabase* d = LMContextGetFirstDatabase(context); d; d = LMDatabaseGetNext(d)) {
        if (d->objectID == objectID) {
            commitNow(d);
            return;
        }
    }
}

}  // namespace

OSStatus LMDatabaseHoldInUse(LMDatabase* database, bool inUse) {
    if (!LMDatabaseIsValid(database)) return kLMParamErr;
    // The flag decides here, not the count: a second take in a row returns kLMNoErr and leaves
    // inUseCount at 1, so one drop is enough to release it.
    if (bool(database->flags & kLMDatabaseInUse) == inUse) return kLMNoErr;
    if (inUse) return takeHold(database);
    database->flags &= ~kHeld;
    // The test for 0 keeps the count from wrapping below zero. The owner hears 'tdrl' only when
    // the count goes from 1 to 0.
    if (database->inUseCount == 0 || --database->inUseCount != 0) return kLMNoErr;
    return LMDatabaseSendMessage(database, LMFourCC("tdrl"), nullptr);
}

void LMDatabaseMarkInUse(LMDatabase* database) {
    if (!LMDatabaseIsValid(database)) return;
    database->activityStamp = uint32_t(database->context->libraryRevision);
    // A database that is already held, or is being disposed of, gets the new stamp but no further
    // take.
    if (database->flags & (kLMDatabaseInUse | kLMDatabaseDisposing)) return;
    (void)takeHold(database);
}

void LMTrackLocationStampUse(LMTrackLocation* location, bool force) {
    if (!LMTrackLocationIsValid(location)) return;
    const LMTrackLocationStoreInfo* store = location->storeInfo;
    if (!store->datePurchased || !store->storeSongID) return;
    if (LMTrackGetMediaKind(location->track, 0) & 0xFE38A204) return;
    // A location that has no stamp yet is passed over unless the caller forces one.
    if (!location->useStamp && !force) return;
    LMDatabase* database = location->track->database;
    // Atomic, so concurrent callers draw different numbers. The call returns the raised value and
    // the location gets the one before it: with useSequence at 7, the sequence becomes 8 and the
    // stamp 7.
    int32_t stamp = __atomic_add_fetch(&database->useSequence, 1, __ATOMIC_SEQ_CST);
    LMDatabaseMarkInUse(database);
    location->useStamp = stamp - 1;
}

uint64_t LMDatabaseNextPersistentID(LMDatabase* database) {
    if (!LMDatabaseIsValid(database)) return 0;
    // Hands out the current number and then advances: at 5 it returns 5 and leaves 6. Kinds
    // outside isDenseKind, such as 'lib ', leave this counter alone.
    if (isDenseKind(database->kind)) return database->nextPersistentID++;
    return LMGenerateUniqueID(nullptr);
}

void LMDatabaseCommitChanges(LMDatabase* database, bool deferred) {
    if (!LMDatabaseIsValid(database)) return;
    if (!deferred) {
        commitNow(database);
        return;
    }
    AppContext* context = database->context;
    const uint32_t objectID = database->objectID;
    LMDeferredCallDescriptor call;
    // The database may be gone when the call runs: it is looked up again by its object ID.
    call.function = [context, objectID] { commitLater(context, objectID); };
    // The key joins the function, the context and the object ID, so repeated requests for one
    // database count as the same call while another database keeps its own.
    call.key = LMDeferredCallMakeKey2(reinterpret_cast<const void*>(&commitLater), context,
                                      reinterpret_cast<const void*>(uintptr_t(objectID)));
    (void)LMDeferredCallPost(call);
}

LMDatabase* LMContextFindMainDatabase(AppContext* context) {
    if (!context) return nullptr;
    // The cached pointer is returned without a check, so it must be reset when that database goes.
    // A walk that finds nothing caches nothing, and the next call walks again.
    if (context->mainDatabase) return context->mainDatabase;
    for (LMDatabase* d = LMContextGetFirstDatabase(context); d; d = LMDatabaseGetNext(d)) {
        if (d->flags & kLMDatabaseMainLibrary) {
            context->mainDatabase = d;
            break;
        }
    }
    return context->mainDatabase;
}

LMDatabase* LMContextFindDatabaseByKeys(AppContext* context, uint32_t low, uint32_t high) {
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 2
    // give 0x100000002.
    const uint64_t id = uint64_t(high) << 32 | low;
    for (LMDatabase* d = LMContextGetFirstDatabase(context); d; d = LMDatabaseGetNext(d))
        if (d->persistentID == id) return d;
    return nullptr;
}

LMTrack* LMDatabaseFindTrackByPersistentID(LMDatabase* database, uint32_t low, uint32_t high) {
    const uint64_t id = uint64_t(high) << 32 | low;
    if (!LMDatabaseIsValid(database) || id == 0) return nullptr;
    // The map is built on the first lookup and not refilled here, so code that adds or removes
    // tracks afterwards has to keep it current. ID 0 means no ID: such tracks are left out, and a
    // search for 0 is refused above.
    if (!database->trackByPersistentID) {
        database->trackByPersistentID = LMIntHashMapCreate(true);
        if (!database->trackByPersistentID) return nullptr;
        for (LMTrack* track = database->firstTrack; track; track = track->next)
            if (track->persistentID)
                (void)LMIntHashMapFindOrInsert(database->trackByPersistentID, track->persistentID,
                                               reinterpret_cast<uintptr_t>(track), nullptr);
    }
    LMIntHashBucket* bucket = LMIntHashMapFind(database->trackByPersistentID, id);
    return bucket ? reinterpret_cast<LMTrack*>(bucket->value) : nullptr;
}

LMTrackLocation* LMContextFindLocationByRef(AppContext* context, const void* reference) {
    if (!reference) return nullptr;
    uint32_t words[3];
    // Copied out because the reference is an untyped pointer that need not be aligned for 32-bit
    // reads; 12 bytes must be readable there.
    std::memcpy(words, reference, sizeof words);
    LMTrack* track = LMDatabaseFindTrackByID(LMContextFindDatabaseByObjectID(context, reference), words[1]);
    if (!track) return nullptr;
    // Words {4, 17, 0} give the first location of track 17 in database 4. With {4, 17, 3} only
    // location 3 will do, and a miss gives null rather than the first one.
    if (words[2] == 0) return track->locations;
    for (LMTrackLocation* location = track->locations; location; location = location->next)
        if (location->locationID == words[2]) return location;
    return nullptr;
}

namespace {
LMTrackLocation* firstLocationFrom(LMTrack* track) {
    while (track && !track->locations) track = track->next;
    return track ? track->locations : nullptr;
}
}  // namespace

LMTrackLocation* LMDatabaseGetFirstTrackLocation(LMDatabase* database) {
    return LMDatabaseIsValid(database) ? firstLocationFrom(database->firstTrack) : nullptr;
}

// Steps over tracks that have no location: if A has locations 1 and 2, B none and C has 3, the
// walk gives 1, 2, 3 and then null. The current location must still be linked to its track when
// this is called.
LMTrackLocation* LMTrackLocationGetNextInDatabase(LMTrackLocation* location) {
    if (!location || !location->track) return nullptr;
    if (location->next) return location->next;
    return firstLocationFrom(location->track->next);
}

bool LMTrackTestAttributeFlag(LMTrack* track) { return LMTrackGetMediaKind(track, 0) & 0x8000; }

void LMDatabaseBeginAllPoolAccess(LMDatabase* database) {
    if (!LMDatabaseIsValid(database)) return;
    // Results are dropped, so each pool gets its call whatever the earlier ones returned. Callers
    // pair this with LMDatabaseEndAllPoolAccess.
    for (LMStringPool& pool : database->stringPools) (void)LMStringPoolBeginAccess(&pool);
}

void LMDatabaseEndAllPoolAccess(LMDatabase* database) {
    if (!LMDatabaseIsValid(database)) return;
    for (LMStringPool& pool : database->stringPools) (void)LMStringPoolEndAccess(&pool);
}

namespace {

// Climbs by the parent pointer, so it has to run after linking has set the parent and before
// unlinking clears it.
void countAncestors(LMPlaylist* playlist, int32_t delta) {
    for (LMPlaylist* at = playlist->parent; at; at = at->parent) at->descendantCount += delta;
    playlist->database->playlistCount += delta;
}

// Returns the address of the head pointer, so that callers can rewrite the head and any
// nextSibling in the same way.
LMPlaylist** firstOf(LMPlaylist* playlist) {
    return playlist->parent ? &playlist->parent->firstChild : &playlist->database->rootPlaylist;
}

}  // namespace

void LMDatabaseLinkPlaylist(LMPlaylist* playlist, const LMPlaylistPosition* position) {
    if (!playlist || playlist->tag != kLMPlaylistTag || !LMDatabaseIsValid(playlist->database)) return;
    playlist->parent = position ? position->parent : nullptr;
    LMPlaylist* after = position ? position->afterSibling : kLMPlaylistAfterLast;
    // Depends on the parent set just above. With siblings A and B, a null afterSibling gives X, A,
    // B, and A gives A, X, B. An afterSibling not found in this list leaves the walk at the end,
    // so X goes last. The playlist must not be linked already, as that is not checked.
    LMPlaylist** at = firstOf(playlist);
    if (after == kLMPlaylistAfterLast) {
        while (*at) at = &(*at)->nextSibling;
    } else if (after) {
        while (*at && *at != after) at = &(*at)->nextSibling;
        if (*at) at = &(*at)->nextSibling;
    }
    playlist->nextSibling = *at;
    *at = playlist;
    countAncestors(playlist, 1);
    LMDatabaseReleaseCachedBlocks(playlist->database);
}

void LMDatabaseUnlinkPlaylist(LMPlaylist* playlist) {
    if (!playlist || playlist->tag != kLMPlaylistTag || !LMDatabaseIsValid(playlist->database)) return;
    for (LMPlaylist** at = firstOf(playlist); *at; at = &(*at)->nextSibling) {
        if (*at == playlist) {
            *at = playlist->nextSibling;
            countAncestors(playlist, -1);
            break;
        }
    }
    // Reached even if the playlist was in no list: a second unlink finds nothing, leaves the
    // counts alone and just clears the links again.
    playlist->nextSibling = nullptr;
    playlist->parent = nullptr;
    LMDatabaseReleaseCachedBlocks(playlist->database);
}

void LMDatabaseReleaseCachedBlocks(LMDatabase* database) {
    if (!database) return;
    // Taken by reference so that the null lands in the array itself; a repeated call then finds
    // nothing to free.
    for (void*& block : database->cachedBlocks) {
        LMMemFreeIfSet(block);
        block = nullptr;
    }
}

void LMMemFreeIfSet(void* block) {
    if (block) LMMemFree(block);
}
