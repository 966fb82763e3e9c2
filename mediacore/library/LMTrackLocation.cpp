/*
 * Creates a track's locations, links, alters and disposes of them, picks the one to play, and
 * finds them by store, external or cloud ID. A location hangs on its track's list and reaches the
 * database, its memory pools and text pools through that track, so much here works only while it
 * is attached. The ID indexes belong to the database: the first lookup builds one from the
 * locations, after which attaching, detaching and the ID setters keep it current. An indexed field
 * must therefore change through its setter. Deleting starts as a message to the database's
 * handler, while the dispose call does the actual teardown.
 */
#include "mediacore/library/LMTrackLocation.h"

#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMExtensionRecord.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocationCodecs.h"
#include "mediacore/players/LMPlaySpec.h"
#include "mediacore/players/LMPlayRequest.h"
#include "mediacore/players/LMPlayTypes.h"
#include "mediacore/players/PlayerHandler.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMDigest.h"
#include "mediacore/runtime/LMFixedAllocator.h"
#include "mediacore/library/LMIntHashMap.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMPlatformStubs.h"
#include "mediacore/runtime/LMStrUtilities.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/sharing/LMShRemoteLibraryInfo.h"

#include <cstring>
#include <map>
#include <new>

namespace {

// Answered when a location's state is not 1, by the prepare call after its message succeeded and
// by the play spec call before it fills anything in.
constexpr OSStatus kNotUsable = 9044;
// Pools 24 to 73 of the database's string pools are shared out among the locations for their text
// keys.
constexpr int kFirstLocationPool = 24;
constexpr int kLocationPoolCount = 50;
// The media kind bits 0x2, 0x20, 0x40, 0x400 and 0x800; having one of them is enough.
constexpr uint32_t kVideoKinds = 0xC62;

// A new location points at these three shared records, so reading a field needs no null check.
// Writing to one would change the value for each location still sharing it, so a writer first
// obtains a record of the location's own, which bit 0x1 of the record's flags marks.
LMTrackLocationStoreInfo defaultStoreInfo{};
LMTrackLocationMediaInfo defaultMediaInfo{};
LMTrackLocationCloudInfo defaultCloudInfo{};

// Only touched on the main library context.
uint32_t poolCounter = 0;

// The ordered indexes: several locations may share a key.
enum IndexSlot { kStoreSongIndex = 0, kExternalIDIndex = 1, kCloudIndex2 = 2, kCloudIndex3 = 3 };
// Maps a non-zero key to the locations that carry it. A null pointer in the database's slot means
// that the index has not been built or was dropped, not that it is empty.
struct LocationIndex {
    std::multimap<uint64_t, LMTrackLocation*> nodes;
};

// Returns a reference into the database's slot, so that callers can replace or clear the stored
// pointer as well as read it.
LocationIndex*& indexOf(LMDatabase* database, IndexSlot slot) {
    return reinterpret_cast<LocationIndex*&>(database->orderedMaps[slot]);
}

// An index that cannot take a node would answer without it: it is dropped instead, and the next
// lookup builds it again from the locations.
void insertNode(LMDatabase* database, IndexSlot slot, uint64_t key, LMTrackLocation* location) {
    LocationIndex*& index = indexOf(database, slot);
    // An index that is not built needs no upkeep, because the first lookup will walk the locations
    // anyway. Key 0 stands for no ID and is not stored.
    if (!index || !key) return;
    try {
        index->nodes.emplace(key, location);
    } catch (const std::bad_alloc&) {
        delete index;
        index = nullptr;
    }
}

// Takes out the one node that has both this key and this location; others with the same key stay.
// The key must be the one the node was inserted under, so callers remove before they change the
// field it comes from.
void removeNode(LMDatabase* database, IndexSlot slot, uint64_t key, LMTrackLocation* location) {
    LocationIndex* index = indexOf(database, slot);
    if (!index || !key) return;
    auto [first, last] = index->nodes.equal_range(key);
    for (auto at = first; at != last; ++at) {
        if (at->second == location) {
            index->nodes.erase(at);
            return;
        }
    }
}

// Needs an attached location: the track pointer is followed unchecked.
LMDatabase* databaseOf(const LMTrackLocation* location) { return location->track->database; }
LMFixedAllocator* itemPool(LMTrackLocation* location, int pool) { return databaseOf(location)->itemPools[pool]; }

// Takes the record pointer by reference, so that the location's own field can be switched from the
// shared default to a record from the given item pool.
template <typename Record>
bool ensure(LMTrackLocation* location, Record*& record, int pool) {
    return LMEnsureExtensionRecord(itemPool(location, pool), record);
}

// Gives 0 when the location belongs to the other remote kind, which lets callers update both cloud
// indexes without a test. With remoteKind 3 and cloudID 42, kind 2 yields 0 and is ignored, while
// kind 3 yields 42.
uint64_t cloudKeyOf(const LMTrackLocation* location, uint32_t kind) {
    return location->cloudInfo->remoteKind == kind ? location->cloudInfo->cloudID : 0;
}

// The key is zeroed even when the location has no pool, so the same key cannot be released a
// second time.
void releaseKey(LMTrackLocation* location, uint32_t& key) {
    if (location->pool) (void)LMStringPoolRelease(location->pool, key);
    key = 0;
}

// The text key that holds the kind's location string, or null for a kind without one.
uint32_t* locationStringKey(LMTrackLocation* location) {
    switch (location->kind) {
    case kLMLocationFILE: case kLMLocationHTTP: case kLMLocationSHRD: return &location->textKeys[0];
    default: return nullptr;
    }
}

// Called when the track's list gains or loses a location. A value that is already 0 is left alone,
// so property 133 is not noted as changed without need.
void resetLocationKinds(LMTrack* track) {
    if (track->locationKinds == 0) return;
    track->locationKinds = 0;
    LMTrackNoteChangedProperty(track, 133);
}

}  // namespace

bool LMTrackLocationIsValid(const LMTrackLocation* location) { return location && LMTrackIsValid(location->track); }

// Takes the memory from the database's location pool and appends the new location to the track's
// list. A dateAdded of 0 means now. Null comes back for an invalid track or when the pool has no
// room.
LMTrackLocation* LMTrackLocationCreate(LMTrack* track, LMFourCharCode kind, uint32_t dateAdded) {
    if (!LMTrackIsValid(track)) return nullptr;
    void* memory = LMFixedAllocatorAlloc(track->database->itemPools[kLMPoolLocations]);
    if (!memory) return nullptr;
    std::memset(memory, 0, sizeof(LMTrackLocation));
    auto* location = new (memory) LMTrackLocation();
    location->locationID = LMNewObjectID();
    location->kind = kind;
    // These pointers must be in place before attaching, which reads the store and cloud records to
    // index the location.
    location->storeInfo = &defaultStoreInfo;
    location->mediaInfo = &defaultMediaInfo;
    location->cloudInfo = &defaultCloudInfo;
    LMTrackLocationAttach(location, track, false);
    location->dateAdded = dateAdded ? dateAdded : LMGetDateTime();
    // Comes after attaching, because the pool is found through the track's database.
    LMTrackLocationAssignPool(location);
    return location;
}

// Deals out the text pools in turn: a counter of 1 gives pool 25, 49 gives pool 73, and 50 starts
// again at pool 24. Text keys are looked up in the location's current pool, so a location that
// already holds keys must not be given another one.
void LMTrackLocationAssignPool(LMTrackLocation* location) {
    if (!LMTrackLocationIsValid(location)) return;
    ++poolCounter;
    location->pool = &databaseOf(location)->stringPools[kFirstLocationPool + poolCounter % kLocationPoolCount];
}

// Links the location into the track's list, counts it and enters it in the indexes that exist. The
// location must not be on another list at that time, since its next pointer is overwritten.
void LMTrackLocationAttach(LMTrackLocation* location, LMTrack* track, bool atFront) {
    if (!location || !LMTrackIsValid(track)) return;
    LMDatabase* database = track->database;
    LMDatabaseNoteTrackEdit(track);
    // Set ahead of the indexing below, because the external ID key is computed from a text that is
    // reached through the track's database.
    location->track = track;
    // An empty list takes the same path as insertion at the front: next becomes the old head,
    // which is null there.
    if (!track->locations || atFront) {
        location->next = track->locations;
        track->locations = location;
    } else {
        LMTrackLocation* last = track->locations;
        while (last->next) last = last->next;
        location->next = nullptr;
        last->next = location;
    }
    ++database->locationCount;
    if (location->locationID && database->locationIndex)
        (void)LMIntHashMapFindOrInsert(database->locationIndex, location->locationID,
                                       reinterpret_cast<uintptr_t>(location), nullptr);
    // A shared location with a remote item ID is also made known to its remote library's info, if
    // the database has one; detaching takes it back out.
    if (location->kind == kLMLocationSHRD && location->payload.shared.remoteItemID) {
        if (auto info = LMDatabaseCopyRemoteLibraryInfo(database, location->payload.shared.remoteLibraryKind, false))
            info->addTrack(location);
    }
    insertNode(database, kStoreSongIndex, location->storeInfo->storeSongID, location);
    if (location->storeInfo->externalIDText)
        insertNode(database, kExternalIDIndex, LMTrackLocationGetExternalIDKey(location), location);
    // Detaching took the location out of the cloud indexes; one that moves to another track with
    // its cloud keys is found by them again.
    insertNode(database, kCloudIndex2, cloudKeyOf(location, 2), location);
    insertNode(database, kCloudIndex3, cloudKeyOf(location, 3), location);
    resetLocationKinds(track);
}

// Undoes the attachment but keeps the location's memory, records and texts, so that it can be
// attached to another track or disposed of. The track pointer is needed up to the last step.
void LMTrackLocationDetach(LMTrackLocation* location) {
    if (!LMTrackLocationIsValid(location)) return;
    LMTrack* track = location->track;
    LMDatabase* database = track->database;
    LMDatabaseNoteTrackEdit(track);
    // While the whole database is being disposed of, the list and the count are still maintained,
    // but the indexes, the remote library info and the change notes are left alone.
    const bool databaseGoing = database->flags & kLMDatabaseDisposing;
    if (!databaseGoing) resetLocationKinds(track);
    // Walks the links rather than the locations, so the head of the list is unlinked in the same
    // way as one further along.
    for (LMTrackLocation** at = &track->locations; *at; at = &(*at)->next) {
        if (*at == location) {
            *at = location->next;
            break;
        }
    }
    // The test keeps the count from going below zero.
    if (database->locationCount) --database->locationCount;
    // When the preferred location leaves in database state 6, the track falls back to having no
    // preference: the remaining locations lose the flag, and state 2 records that there is nothing
    // to search for. The departing location is already off the list and keeps its own flag.
    if (database->state == 6 && (location->flags & kLMLocationPreferred) && track->preferredState != 2) {
        for (LMTrackLocation* other = track->locations; other; other = other->next)
            other->flags &= ~kLMLocationPreferred;
        track->preferredState = 2;
        (void)LMDatabaseSetInUse(database, true);
    }
    location->next = nullptr;
    if (!databaseGoing) {
        if (location->locationID && database->locationIndex)
            LMIntHashMapRemove(database->locationIndex, location->locationID);
        if (location->kind == kLMLocationSHRD && location->payload.shared.remoteItemID) {
            if (auto info = LMDatabaseCopyRemoteLibraryInfo(database, location->payload.shared.remoteLibraryKind, false))
                info->removeTrack(location);
        }
        // The keys are read from the location's records, so these must still exist here; disposing
        // therefore frees them only after detaching.
        removeNode(database, kStoreSongIndex, location->storeInfo->storeSongID, location);
        if (location->storeInfo->externalIDText)
            removeNode(database, kExternalIDIndex, LMTrackLocationGetExternalIDKey(location), location);
        // A detached location must not stay reachable by its cloud keys.
        removeNode(database, kCloudIndex2, cloudKeyOf(location, 2), location);
        removeNode(database, kCloudIndex3, cloudKeyOf(location, 3), location);
        (void)LMDatabaseSetInUse(database, true);
    }
    // Must be last, because the external ID key and the pools above are found through the track.
    location->track = nullptr;
}

// Asks the database's handler to delete the location with the 'tddi' message; nothing is torn down
// in this function itself.
OSStatus LMTrackLocationRequestDelete(LMTrackLocation* location) {
    if (!LMTrackLocationIsValid(location)) return kLMParamErr;
    LMDatabase* database = databaseOf(location);
    // Copied before the message goes out, so that nothing is read from the location once the
    // handler has had it.
    const uint32_t flags = location->flags;
    LMDatabaseMessageBlock block{};
    block.words[0] = reinterpret_cast<uintptr_t>(location);
    OSStatus status = LMDatabaseSendMessage(database, LMFourCC("tddi"), &block);
    if (status == kLMNoErr && (flags & kLMLocationDeleteMarks)) database->locationDeleteMark = 2;
    return status;
}

// Frees a memory buffer only when the payload says that the location owns it, then clears both
// pointer and mark, so a second call does not free it again. The platform object is dropped for
// any kind.
void LMTrackLocationReleaseResources(LMTrackLocation* location) {
    if (!location) return;
    if (location->kind == kLMLocationMBUF && location->payload.buffer.ownsBuffer) {
        LMMemFree(location->payload.buffer.buffer);
        location->payload.buffer.buffer = nullptr;
        location->payload.buffer.ownsBuffer = 0;
    }
    location->platformObject = pf::Value();
}

// Tears the location down in a fixed order: listeners are told, texts and resources released, the
// location detached, its records freed, and its memory returned last. The location pointer is dead
// afterwards, and the track may have been asked to go as well.
void LMTrackLocationDispose(LMTrackLocation* location) {
    if (!LMTrackLocationIsValid(location)) return;
    LMTrack* track = location->track;
    // Kept in locals because detaching clears location->track, while the pools are still needed to
    // the end.
    LMDatabase* database = track->database;
    const LMFourCharCode kind = location->kind;
    // Sent first, so that listeners still find the location attached and its texts in place.
    LMMessageBroadcast(&database->sender, LMFourCC("dtrn"), reinterpret_cast<uintptr_t>(location));
    if (location->storeInfo->flags & 0x1) LMTrackLocationReleasePlatformHandle(location);
    // Which text keys are in use depends on the kind: the location string is in slot 0, and FILE
    // also uses slot 2, HTTP slot 1. A new text slot for a kind needs its release here.
    switch (kind) {
    case kLMLocationFILE:
        releaseKey(location, location->textKeys[0]);
        releaseKey(location, location->textKeys[2]);
        break;
    case kLMLocationHTTP:
        releaseKey(location, location->textKeys[0]);
        releaseKey(location, location->textKeys[1]);
        break;
    case kLMLocationSHRD:
        releaseKey(location, location->textKeys[0]);
        break;
    default:
        break;
    }
    LMTrackLocationReleaseResources(location);
    LMTrackLocationDetach(location);
    // Asked after the detach, so that the track is judged without this location. The loss of a
    // shared location does not lead to this check.
    if (kind != kLMLocationSHRD && track->locations && LMTrackIsCloudOnly(track)) LMPlaylistsRemoveCloudOnlyTrack(track);
    // Only a record of the location's own goes back to the item pool. Without bit 0x1 the pointer
    // leads to the static default, which did not come from there. The three texts live in
    // database-wide pools 19, 20 and 21, not in the location's own pool.
    if (location->storeInfo->flags & 0x1) {
        (void)LMStringPoolRelease(&database->stringPools[19], location->storeInfo->externalIDText);
        (void)LMStringPoolRelease(&database->stringPools[20], location->storeInfo->versionText);
        // The flavour text is held by this record like the other two: a deleted location gives its hold back.
        (void)LMStringPoolRelease(&database->stringPools[21], location->storeInfo->flavorText);
        LMFixedAllocatorFree(database->itemPools[kLMPoolLocationExtension1], location->storeInfo);
    }
    if (location->mediaInfo->flags & 0x1)
        LMFixedAllocatorFree(database->itemPools[kLMPoolLocationExtension2], location->mediaInfo);
    if (location->cloudInfo->flags & 0x1)
        LMFixedAllocatorFree(database->itemPools[kLMPoolLocationExtension3], location->cloudInfo);
    // A track that has lost its last location is asked to go too, unless it is already being
    // disposed of, which would otherwise ask for the same deletion again.
    if (!track->locations && !(track->flags & kLMTrackDisposing)) (void)LMTrackRequestDelete(track);
    // The object was built by placement new in pool memory, so its destructor has to be called by
    // hand before that memory is returned.
    location->~LMTrackLocation();
    LMFixedAllocatorFree(database->itemPools[kLMPoolLocations], location);
}

// To be called before writing a store field; on false the pointer may still lead to the shared
// default, which must not be written. The two functions below do the same for the media and cloud
// records. Fetch the record pointer again after the call, because it can change.
bool LMTrackLocationEnsureStoreInfo(LMTrackLocation* location) {
    return LMTrackLocationIsValid(location) && ensure(location, location->storeInfo, kLMPoolLocationExtension1);
}
bool LMTrackLocationEnsureMediaInfo(LMTrackLocation* location) {
    return LMTrackLocationIsValid(location) && ensure(location, location->mediaInfo, kLMPoolLocationExtension2);
}
bool LMTrackLocationEnsureCloudInfo(LMTrackLocation* location) {
    return LMTrackLocationIsValid(location) && ensure(location, location->cloudInfo, kLMPoolLocationExtension3);
}

void LMTrackLocationReleasePlatformHandle(LMTrackLocation* location) {
    if (location) (void)LMIdentityInt32B(location->storeInfo->platformHandle);
}

// Forgets the two keys without releasing them in the pool, so a later dispose finds only zero keys
// for them.
void LMTrackLocationClearFileTexts(LMTrackLocation* location) {
    if (!location || location->kind != kLMLocationFILE) return;
    location->textKeys[0] = 0;
    location->textKeys[2] = 0;
}

// Has the database's handler make the location ready through 'tdpl'. Option 0x10 skips the message
// and reports success whatever the state is. Otherwise success takes both a zero status and state
// 1: a handler that answers 0 but leaves the state at 0 gives 9044.
OSStatus LMTrackLocationPrepare(LMTrackLocation* location, uint32_t options) {
    if (!LMTrackLocationIsValid(location)) return kLMParamErr;
    if (options & 0x10) return kLMNoErr;
    LMDatabaseMessageBlock block{};
    block.words[0] = reinterpret_cast<uintptr_t>(location);
    block.words[1] = options;
    if (OSStatus status = LMDatabaseSendMessage(databaseOf(location), LMFourCC("tdpl"), &block)) return status;
    return location->state == 1 ? kLMNoErr : kNotUsable;
}

// Works out the type once and keeps it in the location. A type of 0 counts as unknown, so a failed
// attempt is repeated on the next call. A location that is not valid answers with whatever it has
// stored.
LMFourCharCode LMTrackLocationGetFileType(LMTrackLocation* location) {
    if (!location) return 0;
    if (location->fileType || !LMTrackLocationIsValid(location)) return location->fileType;
    // 98 is 0x62, which does not contain 0x10, so the prepare message really is sent and state 1
    // is assured for the play spec.
    if (LMTrackLocationPrepare(location, 98) != kLMNoErr) return 0;
    LMPlaySpec spec{};
    if (LMTrackLocationGetPlaySpec(location, &spec) != kLMNoErr) return 0;
    location->fileType = LMTrackLocationGetPlayType(spec.kind, &spec, nullptr, nullptr);
    return location->fileType;
}

// The code is stored even in a detached location; just the note of the edit needs a valid track.
void LMTrackLocationSetFileType(LMTrackLocation* location, LMFourCharCode code) {
    if (!location) return;
    location->fileType = code;
    if (LMTrackLocationIsValid(location)) LMDatabaseNoteTrackEdit(location->track);
}

// Writes the type as lower-case text, ending at the first space: 'M4A ' becomes "m4a". The buffer
// needs at least 5 bytes, four characters and the terminating zero that the clearing supplies. If
// the type is unknown, the buffer is left empty and an error is returned.
OSStatus LMTrackLocationGetTypeText(LMTrackLocation* location, char* buffer, int32_t size) {
    if (!buffer || size <= 4) return kLMParamErr;
    std::memset(buffer, 0, size_t(size));
    LMFourCharCode type = LMTrackLocationGetFileType(location);
    if (!type) return kLMParamErr;
    for (int i = 0; i < 4; ++i) {
        // The first character sits in the top byte, so the shifts run 24, 16, 8, 0.
        char c = char(type >> (24 - 8 * i));
        if (c == ' ') break;
        buffer[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return kLMNoErr;
}

// Fills the spec from the payload that belongs to the location's kind. It does not prepare the
// location: a state other than 1 is refused, and the spec is then left untouched.
OSStatus LMTrackLocationGetPlaySpec(LMTrackLocation* location, LMPlaySpec* spec) {
    if (!LMTrackLocationIsValid(location) || !spec) return kLMParamErr;
    if (location->state != 1) return kNotUsable;
    std::memset(static_cast<void*>(spec), 0, sizeof *spec);
    spec->kind = location->kind;
    switch (location->kind) {
    case kLMLocationFILE: case kLMLocationMFIL: spec->file = location->payload.file; break;
    case kLMLocationCD: spec->disc = location->payload.disc; break;
    case kLMLocationMBUF: spec->buffer = location->payload.buffer; break;
    case kLMLocationDWNL: spec->download = location->payload.download; break;
    case kLMLocationHTTP: case kLMLocationSHRD: {
        const uint8_t* bytes = nullptr;
        int32_t length = 0;
        if (LMStringPoolPeekBytes(location->pool, location->textKeys[0], &bytes, &length) == kLMNoErr && bytes) {
            // A string longer than kLMLocationURLMax is cut there rather than refused. If the
            // string cannot be read, the URL stays zeroed and the call still succeeds.
            size_t copied = std::min<size_t>(size_t(length), kLMLocationURLMax);
            std::memcpy(spec->url, bytes, copied);
        }
        // A shared location also carries its store version and remote codec details, which a plain
        // HTTP location leaves at zero.
        if (location->kind == kLMLocationSHRD) {
            spec->shared = 1;
            spec->storeItemVersion = location->storeInfo->storeItemVersion;
            spec->reservedStoreID = location->storeInfo->reservedStoreID;
            spec->remoteCodecType = location->payload.shared.codecType;
            spec->remoteCodecSubtype = location->payload.shared.codecSubtype;
            spec->remoteWord = location->payload.shared.word;
        }
        break;
    }
    // This kind gets no payload: just the kind and the location reference are filled in.
    case kLMLocationREMF: break;
    default: return kLMParamErr;
    }
    LMTrackLocationGetRef(location, spec->locationReference);
    return kLMNoErr;
}

// The handler writes the text into the local buffer through word 1 of 'tdls'. The output is
// emptied beforehand, so a failure yields an empty string, not the previous one.
void LMTrackLocationGetDisplayText(LMString* out, LMTrackLocation* location) {
    if (!out) return;
    out->clear();
    if (!LMTrackLocationIsValid(location)) return;
    UStr255 text{};
    LMDatabaseMessageBlock block{};
    block.words[0] = reinterpret_cast<uintptr_t>(location);
    block.words[1] = reinterpret_cast<uintptr_t>(text);
    if (LMDatabaseSendMessage(databaseOf(location), LMFourCC("tdls"), &block) == kLMNoErr) *out = LMString(text);
}

// Remembers the index in two places. Index 7 sets both fields to 7; 18 sets copiedPlugin to 18 but
// playPlugin to 4; 201 leaves copiedPlugin alone and sets playPlugin to 4; 250 changes neither,
// and the call still succeeds.
OSStatus LMTrackLocationSetPlugins(LMTrackLocation* location, uint32_t index) {
    if (!LMTrackLocationIsValid(location)) return kLMParamErr;
    if (index < 200) location->copiedPlugin = uint8_t(index);
    return LMTrackLocationSetPlayPlugin(location, index);
}

OSStatus LMTrackLocationSetPlayPlugin(LMTrackLocation* location, uint32_t index) {
    if (!LMTrackLocationIsValid(location)) return kLMParamErr;
    // 18 and 201 are remembered by their stand-in; no other index of 200 or more is remembered.
    if (index == 201 || index == 18) location->playPlugin = 4;
    else if (index < 200) location->playPlugin = uint8_t(index);
    return kLMNoErr;
}

namespace {

// Says which word an attribute is kept in. The marker differs from the rest: it is a whole word
// compared with 0xFFFFFFFF, so its row has no flag.
enum class Holder { location, track, trackFlags2, marker, mediaInfo };
// Ties a bit of the outward attribute word to the place and flag that store it.
struct Attribute {
    uint32_t bit;
    Holder holder;
    uint32_t flag;
};
// Getter and setter both walk this table, so a new row serves the two at once, and bits without a
// row are ignored. The outward bit and the stored flag differ in value: attribute 0x1 is location
// flag 0x800, for example.
constexpr Attribute kAttributes[] = {
    {0x1, Holder::location, 0x800},          {0x2, Holder::location, 0x2000},
    {0x40, Holder::track, 0x40000},          {0x2000000, Holder::track, 0x1000},
    {0x4000000, Holder::trackFlags2, 0x40},  {0x8000000, Holder::location, 0x1000},
    {0x10000000, Holder::track, 0x10000000}, {0x20000000, Holder::marker, 0},
    {0x80000000, Holder::mediaInfo, 0x10},
};

}  // namespace

uint32_t LMTrackLocationGetAttributes(const LMTrackLocation* location) {
    if (!LMTrackLocationIsValid(location)) return 0;
    const LMTrack* track = location->track;
    uint32_t attributes = 0;
    for (const Attribute& a : kAttributes) {
        bool set = false;
        switch (a.holder) {
        case Holder::location: set = location->flags & a.flag; break;
        case Holder::track: set = track->flags & a.flag; break;
        case Holder::trackFlags2: set = track->flags2 & a.flag; break;
        case Holder::marker: set = track->attributeMarker == 0xFFFFFFFF; break;
        case Holder::mediaInfo: set = location->mediaInfo->flags & a.flag; break;
        }
        if (set) attributes |= a.bit;
    }
    return attributes;
}

// The mask chooses which attributes to touch and the values say how. Values 0x1 with mask 0x3 set
// location flag 0x800 and clear 0x2000; everything outside the mask stays. Some attributes belong
// to the track and so change for its other locations too.
void LMTrackLocationSetAttributes(LMTrackLocation* location, uint32_t values, uint32_t mask) {
    if (!LMTrackLocationIsValid(location)) return;
    LMTrack* track = location->track;
    LMDatabaseNoteTrackEdit(track);
    // Generic because the flag words need not have the same width; the result is cast back to the
    // type of the word being changed.
    auto apply = [](auto& word, uint32_t flag, bool on) {
        using Word = std::remove_reference_t<decltype(word)>;
        word = on ? Word(word | flag) : Word(word & ~flag);
    };
    for (const Attribute& a : kAttributes) {
        if (!(mask & a.bit)) continue;
        const bool on = values & a.bit;
        switch (a.holder) {
        case Holder::location: apply(location->flags, a.flag, on); break;
        case Holder::track: apply(track->flags, a.flag, on); break;
        case Holder::trackFlags2: apply(track->flags2, a.flag, on); break;
        case Holder::marker:
            // Only switching on writes the marker; with the bit off, the stored word stays as it
            // is.
            if (on) track->attributeMarker = 0xFFFFFFFF;
            break;
        case Holder::mediaInfo:
            // The default record is shared: only a record of the location's own takes a bit.
            if (on && LMTrackLocationEnsureMediaInfo(location)) location->mediaInfo->flags |= uint8_t(a.flag);
            else if (!on && (location->mediaInfo->flags & 0x1)) location->mediaInfo->flags &= uint8_t(~a.flag);
            break;
        }
    }
}

OSStatus LMTrackLocationMarkUsed(LMTrackLocation* location, bool mark) {
    if (!LMTrackLocationEnsureStoreInfo(location)) return kLMNoErr;
    location->storeInfo->platformHandle = LMMediaLocationZeroStub2(location, nullptr);
    if (mark) {
        uint32_t useClass = uint32_t(LMMediaLocationZeroStub(location));
        // The old class is cleared first, since OR alone could not lower it. The new one is
        // shifted up five bits, so 3 becomes 0x60, and the mask keeps it from spilling into other
        // flags.
        location->flags = (location->flags & ~kLMLocationUseClass) | kLMLocationUsed | ((useClass << 5) & kLMLocationUseClass);
    } else {
        location->flags &= ~(kLMLocationUsed | kLMLocationUseClass);
    }
    return kLMNoErr;
}

uint32_t LMTrackLocationGetUseTime(const LMTrackLocation* location) {
    if (!location || !(location->flags & kLMLocationUsed) || !location->storeInfo->platformHandle) return 0;
    return uint32_t(LMMediaLocationZeroStub2(location, nullptr));
}

// With a store song ID, a FILE location is decided by its stored kind code alone, a SHRD one by
// the media kind, and other kinds are turned down. Without that ID the location needs an external
// ID text and must be FILE or SHRD, and the media kind decides.
bool LMTrackLocationIsVideoSource(LMTrackLocation* location) {
    if (!LMTrackLocationIsValid(location)) return false;
    LMTrack* track = location->track;
    if (location->storeInfo->storeSongID) {
        if (location->kind == kLMLocationFILE) {
            uint8_t code = track->extraInfo->storedKindCode;
            return code == 6 || code == 9 || code == 10;
        }
        if (location->kind != kLMLocationSHRD) return false;
    } else if (!location->storeInfo->externalIDText || (location->kind != kLMLocationFILE && location->kind != kLMLocationSHRD)) {
        return false;
    }
    uint32_t kind = LMTrackGetMediaKind(track, 0);
    // Compares the whole value, not bits: 0x2 passes, but 0x22 does not.
    return kind == 0x2 || kind == 0x40 || kind == 0x20;
}

bool LMTrackLocationIsVideoSource2(LMTrackLocation* location) { return LMTrackLocationIsVideoSource(location); }

// Works for FILE, HTTP and SHRD locations, which keep a location string. A null string is passed
// on with length 0. The key is updated in place in the location.
OSStatus LMTrackLocationSetLocationString(LMTrackLocation* location, const char* utf8) {
    if (!LMTrackLocationIsValid(location)) return kLMParamErr;
    uint32_t* key = locationStringKey(location);
    if (!key || !location->pool) return kLMParamErr;
    return LMStringPoolReplaceBytes(location->pool, utf8, utf8 ? int32_t(std::strlen(utf8)) : 0, key);
}

// The first unit of the string is its length, so for "abc" the digest covers the three units after
// it. An empty string or a failed digest gives 0, which the indexes take as no key. Lookups by
// external ID compare this number, not the text.
uint64_t LMUStrGetExternalIDKey(const UniChar* ustr) {
    if (!ustr || ustr[0] == 0) return 0;
    LMDigest digest{};
    if (LMDigestBytes(kLMDigestMD5, ustr + 1, size_t(ustr[0]) * sizeof(UniChar), &digest) != kLMNoErr) return 0;
    return LMDigestGetUInt64(&digest);
}

// Recomputed from the stored text on each call, so it gives the old key before a text is replaced
// and the new one afterwards.
uint64_t LMTrackLocationGetExternalIDKey(LMTrackLocation* location) {
    if (!LMTrackLocationIsValid(location) || !location->storeInfo->externalIDText) return 0;
    UStr255 text;
    if (LMStringPoolGetUStr(&databaseOf(location)->stringPools[19], location->storeInfo->externalIDText, text) != kLMNoErr)
        return 0;
    return LMUStrGetExternalIDKey(text);
}

OSStatus LMTrackLocationSetExternalID(LMTrackLocation* location, const UniChar* ustr) {
    if (!LMTrackLocationIsValid(location)) return kLMParamErr;
    if (!LMTrackLocationEnsureStoreInfo(location)) return kLMMemFullErr;
    LMDatabase* database = databaseOf(location);
    // Has to run while the old text is still stored, because the key to remove is derived from it.
    removeNode(database, kExternalIDIndex, LMTrackLocationGetExternalIDKey(location), location);
    OSStatus status = LMStringPoolReplaceUStr(&database->stringPools[19], ustr, &location->storeInfo->externalIDText);
    // Derives the key from whatever text is stored now, so the index matches the record even if
    // the replacement failed.
    insertNode(database, kExternalIDIndex, LMTrackLocationGetExternalIDKey(location), location);
    return status;
}

uint64_t LMTrackLocationGetStoreSongID(const LMTrackLocation* location) {
    return location ? location->storeInfo->storeSongID : 0;
}

// Returns 1 if the ID changed, and 0 if it was already the same or could not be stored.
int LMTrackLocationSetStoreSongID(LMTrackLocation* location, uint64_t storeSongID) {
    if (!location || !location->track || location->storeInfo->storeSongID == storeSongID) return 0;
    if (!LMTrackLocationIsValid(location)) return 0;
    // Clearing needs no new record. The shared default holds 0, which already ended the call at
    // the equality test, so an ID other than 0 means that the location has its own.
    if (storeSongID && !LMTrackLocationEnsureStoreInfo(location)) return 0;
    LMDatabase* database = databaseOf(location);
    // The index is moved from the old ID to the new one before the field is overwritten, since the
    // old value is the key of the node to remove.
    removeNode(database, kStoreSongIndex, location->storeInfo->storeSongID, location);
    insertNode(database, kStoreSongIndex, storeSongID, location);
    location->storeInfo->storeSongID = storeSongID;
    return 1;
}

uint32_t LMTrackLocationGetRemoteKind(const LMTrackLocation* location) {
    return location ? location->cloudInfo->remoteKind : 0;
}
uint64_t LMTrackLocationGetCloudID(const LMTrackLocation* location) {
    return location ? location->cloudInfo->cloudID : 0;
}
uint64_t LMTrackLocationGetCloudFlavorID(const LMTrackLocation* location) {
    return location ? location->cloudInfo->cloudFlavorID : 0;
}
// The location must not be null here, unlike in the three getters before it.
uint64_t LMTrackLocationGetCloudUserID(const LMTrackLocation* location) { return location->cloudInfo->cloudUserID; }

namespace {

// Two cloud IDs that act as commands when the kind is 2: they turn into ID 0 and leave status 4 or
// 7 on the track instead of being stored.
constexpr uint64_t kCloudRemoved = ~uint64_t(0);
constexpr uint64_t kCloudRemovedKept = ~uint64_t(1);

// Clears bits 0x2, 0x4 and 0x8 and keeps 0x1, without which the record would no longer be known as
// the location's own.
void clearCloudInfoState(LMTrackLocation* location) {
    if (location->cloudInfo->flags & 0x1) location->cloudInfo->flags &= uint8_t(~0x0E);
}

// Writing only zeros to a location that shares the default record changes nothing, so that
// succeeds without allocating. False means that no record could be obtained, and nothing was
// written.
bool storeCloudIDs(LMTrackLocation* location, uint32_t kind, uint64_t cloudID, uint64_t flavorID, uint64_t userID) {
    if (!(location->cloudInfo->flags & 0x1)) {
        if (!kind && !cloudID && !flavorID && !userID) return true;
        if (!LMTrackLocationEnsureCloudInfo(location)) return false;
    }
    // Read after the ensure call, which may have replaced the pointer.
    LMTrackLocationCloudInfo* info = location->cloudInfo;
    info->remoteKind = kind;
    info->cloudID = cloudID;
    info->cloudFlavorID = flavorID;
    info->cloudUserID = userID;
    return true;
}

// Returns 1 after a change, 0 if the three IDs were already stored, or kLMMemFullErr. It expects a
// valid location and a kind of 2 or 3.
int setCloudKeysOfKind(LMTrackLocation* location, uint64_t cloudID, uint64_t flavorID, uint64_t userID,
                       uint32_t kind) {
    LMTrack* track = location->track;
    LMDatabase* database = track->database;
    const uint32_t other = kind == 2 ? 3 : 2;
    // A location has one cloud record and so belongs to one kind at a time. Moving from kind 3 to
    // 2 first clears the kind 3 IDs and their index node. The inner call finds remoteKind equal to
    // its own kind, so it does not recurse further.
    if (location->cloudInfo->remoteKind == other) (void)setCloudKeysOfKind(location, 0, 0, 0, other);
    LMTrackLocationCloudInfo* info = location->cloudInfo;
    // Tested before the command IDs are translated: they differ from a stored 0, so a removal
    // still reaches the status update when the location has no IDs left.
    if (info->cloudID == cloudID && info->cloudFlavorID == flavorID && info->cloudUserID == userID) return 0;
    const IndexSlot slot = kind == 2 ? kCloudIndex2 : kCloudIndex3;
    removeNode(database, slot, cloudKeyOf(location, kind), location);
    if (kind == 3) {
        // Without a cloud ID the remote kind falls back to 0 as well. This kind does not use the
        // status logic below.
        if (!storeCloudIDs(location, cloudID ? 3 : 0, cloudID, flavorID, userID)) return kLMMemFullErr;
        if (!cloudID) {
            LMTrackClearCloudState(track);
            clearCloudInfoState(location);
        }
        insertNode(database, slot, cloudID, location);
        return 1;
    }
    // Read before the cloud state is cleared, so that the old value is still at hand when it has
    // to be kept.
    const uint32_t oldStatus = track->cloudStatus;
    uint32_t status = oldStatus;
    if (cloudID == kCloudRemoved || cloudID == kCloudRemovedKept) {
        status = cloudID == kCloudRemoved ? 4 : 7;
        cloudID = flavorID = userID = 0;
    } else if (!cloudID) {
        status = 0;
    }
    if (!cloudID) {
        LMTrackClearCloudState(track);
        clearCloudInfoState(location);
        // Status 5 or 7 outlives the loss of the ID. With an old status of 7, kCloudRemoved first
        // selects 4 and this line puts 7 back.
        if (oldStatus == 5 || oldStatus == 7) status = oldStatus;
    }
    // Kind 2 is kept while there is an ID or a status to remember. After kCloudRemoved the record
    // typically has ID 0 with kind 2 and status 4; such a location is not indexed, as key 0 is
    // ignored.
    if (!storeCloudIDs(location, (cloudID || status) ? 2 : 0, cloudID, flavorID, userID)) return kLMMemFullErr;
    track->cloudStatus = status;
    insertNode(database, slot, cloudID, location);
    return 1;
}

}  // namespace

// Sets the IDs for kind 2 or 3. Kind 0 with three zero IDs clears whichever of those kinds the
// location has now. Other kinds are left alone with result 0, so callers must tell 0 and 1 apart
// from error codes.
int LMTrackLocationSetCloudKeys(LMTrackLocation* location, uint64_t cloudID, uint64_t flavorID, uint64_t userID,
                                uint32_t remoteKind) {
    if (!LMTrackLocationIsValid(location)) return kLMParamErr;
    const bool anyID = cloudID || flavorID || userID;
    if (remoteKind) {
        // A cloud ID and a user ID come together, while the flavour is optional: (5, 0, 9) passes,
        // (5, 0, 0) is refused. The two removal commands are bound by this too and need a non-zero
        // user ID.
        if (anyID && !(cloudID && userID)) return kLMParamErr;
        if (remoteKind != 2 && remoteKind != 3) return 0;
    } else {
        if (anyID) return kLMParamErr;
        remoteKind = location->cloudInfo->remoteKind;
        if (remoteKind != 2 && remoteKind != 3) return 0;
    }
    return setCloudKeysOfKind(location, cloudID, flavorID, userID, remoteKind);
}

bool LMTrackLocationIsAvailableCloud(const LMTrackLocation* location) {
    if (!LMTrackLocationIsValid(location) || location->kind != kLMLocationSHRD || !location->cloudInfo->cloudID) return false;
    if (!LMShRemoteLibraryKindIsCloud(location->cloudInfo->remoteKind)) return false;
    const LMDatabase* database = databaseOf(location);
    return LMRemoteLibraryStubZero() ||
           ((database->flags & kLMDatabaseMainLibrary) && database->kind == LMFourCC("lib "));
}

bool LMTrackLocationIsAvailableCloudClass(const LMTrackLocation* location) {
    return LMTrackLocationIsAvailableCloud(location) && location->probeRefused >= 6 && location->probeRefused <= 9;
}

// Reads the text through a player handler opened for this call, so each call goes back to the
// file. Failure gives an empty value. A text that was read also updates textHash, which the write
// function sets as well.
pf::Value LMTrackLocationCopyPlayerText(LMTrackLocation* location) {
    if (!LMTrackLocationIsValid(location) || location->kind != kLMLocationFILE) return {};
    std::shared_ptr<PlayerHandler> handler = LMTrackLocationOpenPlayerSimple(location, 2);
    if (!handler) return {};
    pf::Value text;
    if (handler->getLyrics(&text) != kLMNoErr) return {};
    if (text.isString()) location->textHash = LMPFStringHash32(text);
    return text;
}

void LMTrackLocationCopyPlayerTextString(LMString* out, LMTrackLocation* location) {
    if (!out) return;
    out->clear();
    pf::Value text = LMTrackLocationCopyPlayerText(location);
    if (text.isString()) *out = LMString(text);
}

OSStatus LMTrackLocationWritePlayerText(LMTrackLocation* location, const pf::Value& text, int recordChange) {
    if (!LMTrackLocationIsValid(location) || location->kind != kLMLocationFILE) return kLMParamErr;
    std::shared_ptr<PlayerHandler> handler = LMTrackLocationOpenPlayerSimple(location, 0);
    if (!handler) return kLMParamErr;
    // The hash and the change note follow only after a successful write, so a failure leaves both
    // as they were.
    if (OSStatus status = handler->setLyrics(text)) return status;
    location->textHash = LMPFStringHash32(text);
    if (recordChange == 1) LMTrackNoteChangedProperty(location->track, 113);
    return kLMNoErr;
}

// Reduces the player's 16-byte fingerprint to 64 bits and keeps it in the location, so later calls
// need not open the file. The output is set to 0 before anything can fail.
OSStatus LMTrackLocationReadFileIdentity(LMTrackLocation* location, uint64_t* identity) {
    if (identity) *identity = 0;
    if (!identity || !LMTrackLocationIsValid(location) || location->kind != kLMLocationFILE) return kLMParamErr;
    if (location->fileIdentity) {
        *identity = location->fileIdentity;
        return kLMNoErr;
    }
    std::shared_ptr<PlayerHandler> handler = LMTrackLocationOpenPlayerSimple(location, 2);
    if (!handler) return kLMParamErr;
    uint8_t bytes[16]{};
    if (OSStatus status = handler->getContentFingerprint(bytes)) return status;
    auto bigEndian = [](const uint8_t* b) {
        uint64_t value = 0;
        // The first byte ends up highest: six zero bytes followed by 01 02 give 0x0102, or 258.
        for (int i = 0; i < 8; ++i) value = (value << 8) | b[i];
        return value;
    };
    uint64_t value = bigEndian(bytes);
    // The second half stands in when the first is zero, because a stored 0 means not yet read. If
    // both halves are zero, the call succeeds with 0 and the next one opens the file again.
    if (!value) value = bigEndian(bytes + 8);
    location->fileIdentity = value;
    *identity = value;
    return kLMNoErr;
}

// preferredState 2 means that the track is known to have no preferred location, and the list is
// not searched. Code that sets the flag on a location must therefore move the state away from 2,
// or the location will not be found here.
LMTrackLocation* LMTrackFindPreferredLocation(LMTrack* track) {
    if (!LMTrackIsValid(track) || track->preferredState == 2) return nullptr;
    for (LMTrackLocation* location = track->locations; location; location = location->next) {
        if (location->flags & kLMLocationPreferred) {
            track->preferredState = 1;
            return location;
        }
    }
    track->preferredState = 2;
    return nullptr;
}

// True means that the state was moved to 2, even if no location carried the flag; a track already
// in state 2 is not marked as edited again.
bool LMTrackResetPreferredLocation(LMTrack* track) {
    if (!LMTrackIsValid(track) || track->preferredState == 2) return false;
    for (LMTrackLocation* location = track->locations; location; location = location->next)
        location->flags &= ~kLMLocationPreferred;
    track->preferredState = 2;
    LMDatabaseNoteTrackEdit(track);
    (void)LMDatabaseSetInUse(track->database, true);
    return true;
}

// For a track with alternate video qualities, picks by quality; otherwise, or if that finds
// nothing, takes the first local location and then the head of the list.
LMTrackLocation* LMTrackChoosePlaybackLocation(LMTrack* track) {
    if (!LMTrackIsValid(track)) return track ? track->locations : nullptr;
    if (LMTrackCanPlayAlternateVideo(track, false, false)) {
        const int32_t maximum = LMMediaLocationZeroStub4(track);
        const bool hasLocal = LMTrackFirstLocalLocation(track) != nullptr;
        LMTrackLocation* taken = nullptr;
        int32_t best = 0;
        for (LMTrackLocation* location = track->locations; location; location = location->next) {
            // Shared locations compete only when the track has no local one.
            if (hasLocal && location->kind == kLMLocationSHRD) continue;
            int32_t q = LMMediaLocationZeroStub3(location, nullptr, nullptr);
            // Seeks the highest quality within the maximum, or failing that the lowest above it.
            // With maximum 2 and qualities 1, 3, 2, it takes 1, passes over 3 and ends at 2; with
            // maximum 1 and qualities 3, 2 it ends at 2. A quality of 0 gives way to whatever
            // comes next.
            if (best == 0 || (q > best && q <= maximum) || (q < best && maximum < best)) {
                taken = location;
                best = q;
            }
        }
        if (taken) return taken;
    }
    if (LMTrackLocation* local = LMTrackFirstLocalLocation(track)) return local;
    return track->locations;
}

// A lone location is returned at once, with no look at preferences or quality. Among several, the
// preferred one wins over the choice by quality.
LMTrackLocation* LMTrackGetUseLocation(LMTrack* track) {
    if (!track || !track->locations) return nullptr;
    if (!track->locations->next) return track->locations;
    if (LMTrackLocation* preferred = LMTrackFindPreferredLocation(track)) return preferred;
    return LMTrackChoosePlaybackLocation(track);
}

namespace {
// Finds the first location in list order that is SHRD, or is not, as `shared` asks. A flavour of 0
// accepts any.
LMTrackLocation* firstWhere(LMTrack* track, bool shared, uint64_t flavorID) {
    if (!LMTrackIsValid(track)) return nullptr;
    for (LMTrackLocation* location = track->locations; location; location = location->next) {
        if ((location->kind == kLMLocationSHRD) != shared) continue;
        if (flavorID && location->cloudInfo->cloudFlavorID != flavorID) continue;
        return location;
    }
    return nullptr;
}
}  // namespace

LMTrackLocation* LMTrackFirstLocalLocation(LMTrack* track) { return firstWhere(track, false, 0); }
LMTrackLocation* LMTrackFirstSharedLocation(LMTrack* track) { return firstWhere(track, true, 0); }
LMTrackLocation* LMTrackFirstLocalLocationWithFlavor(LMTrack* track, uint64_t flavorID) {
    return firstWhere(track, false, flavorID);
}
LMTrackLocation* LMTrackFirstSharedLocationWithFlavor(LMTrack* track, uint64_t flavorID) {
    return firstWhere(track, true, flavorID);
}

// Only locations with a media record of their own are considered, so asking for class 0 does not
// find one that merely shares the default.
LMTrackLocation* LMTrackFindLocationByQuality(LMTrack* track, uint32_t qualityClass) {
    if (!LMTrackIsValid(track)) return nullptr;
    for (LMTrackLocation* location = track->locations; location; location = location->next)
        if ((location->mediaInfo->flags & 0x1) && location->mediaInfo->videoQualityClass == qualityClass)
            return location;
    return nullptr;
}

// Needs at least two locations, one of them of quality class 1 or 2. Class 0 counts as plain and
// other classes as neither. With both requirements set, the plain one must be local too: a shared
// class 0 beside a local class 1 passes (true, false) but fails (true, true).
bool LMTrackCanPlayAlternateVideo(LMTrack* track, bool requirePlain, bool requireLocalAlternate) {
    if (!LMTrackIsValid(track) || !track->locations || !track->locations->next) return false;
    if (!(track->flags & kLMTrackHasVideo) && !(LMTrackGetMediaKind(track, 0) & kVideoKinds)) return false;
    bool alternate = false, localAlternate = false, plain = false, localPlain = false;
    for (LMTrackLocation* location = track->locations; location; location = location->next) {
        const bool local = location->kind != kLMLocationSHRD;
        const uint32_t quality = location->mediaInfo->videoQualityClass;
        if (quality == 1 || quality == 2) {
            alternate = true;
            localAlternate = localAlternate || local;
        } else if (quality == 0) {
            plain = true;
            localPlain = localPlain || local;
        }
    }
    if (!alternate || (requirePlain && !plain) || (requireLocalAlternate && !localAlternate) ||
        (requirePlain && requireLocalAlternate && !localPlain))
        return false;
    // The first location in the list speaks for the whole track here.
    return LMTrackLocationIsVideoSource(track->locations);
}

namespace {

// Must give the same key that the attach, detach and setter code uses for this slot; otherwise
// nodes made while building could not be removed later.
uint64_t keyIn(IndexSlot slot, LMTrackLocation* location) {
    switch (slot) {
    case kStoreSongIndex: return location->storeInfo->storeSongID;
    case kExternalIDIndex: return LMTrackLocationGetExternalIDKey(location);
    case kCloudIndex2: return cloudKeyOf(location, 2);
    case kCloudIndex3: return cloudKeyOf(location, 3);
    }
    return 0;
}

// Builds the index on first use by walking every location. Without the memory for it nothing is
// kept, so that the next lookup tries again.
LocationIndex* ensureIndex(LMDatabase* database, IndexSlot slot) {
    LocationIndex*& index = indexOf(database, slot);
    // An index that exists is trusted to be current, which is why each change of a key has to
    // update it.
    if (index) return index;
    auto* built = new (std::nothrow) LocationIndex();
    if (!built) return nullptr;
    try {
        for (LMTrackLocation* l = LMDatabaseGetFirstTrackLocation(database); l; l = LMTrackLocationGetNextInDatabase(l))
            if (const uint64_t key = keyIn(slot, l)) built->nodes.emplace(key, l);
    } catch (const std::bad_alloc&) {
        delete built;
        return nullptr;
    }
    // Stored only once complete, so a build that ran out of memory does not leave a partial index
    // behind.
    index = built;
    // Sent after the index is in its slot, so a listener that looks something up finds it instead
    // of starting another build.
    if (slot == kStoreSongIndex) LMMessageBroadcast(&database->sender, LMFourCC("tdsi"), reinterpret_cast<uintptr_t>(database));
    return index;
}

// Returns the accepted location with the lowest ID that is not below minimumID. The multimap does
// not order equal keys by ID, so the whole range is scanned. Passing the last ID plus one steps
// through duplicates: for IDs 40, 12, 25 the answers are 12, then 25 from 13, then 40 from 26,
// then null from 41.
template <typename Accept>
LMTrackLocation* lookup(LMDatabase* database, IndexSlot slot, uint64_t key, uint32_t minimumID, Accept accept) {
    if (!LMDatabaseIsValid(database)) return nullptr;
    LocationIndex* index = ensureIndex(database, slot);
    if (!index || !key) return nullptr;
    LMTrackLocation* found = nullptr;
    auto [first, last] = index->nodes.equal_range(key);
    for (auto at = first; at != last; ++at) {
        LMTrackLocation* l = at->second;
        // The ID tests come first, so the filter runs just for a location that would become the
        // new best.
        if (l->locationID < minimumID || (found && l->locationID >= found->locationID) || !accept(l)) continue;
        found = l;
    }
    return found;
}

// Builds the test for store song lookups. sharedFilter 1 leaves out SHRD locations, 2 wants only
// those, and other values take both. kindFilter 1 wants media kind bit 0x8000, another non-zero
// value wants it absent. An itemVersion of 0 and a qualityClass of 100 match anything. The values
// are captured by copy, since the filter outlives this call.
auto storeSongFilter(int sharedFilter, uint32_t qualityClass, int kindFilter, uint64_t itemVersion) {
    return [=](LMTrackLocation* l) {
        if (itemVersion && l->storeInfo->storeItemVersion != itemVersion) return false;
        if (sharedFilter == 1 && l->kind == kLMLocationSHRD) return false;
        if (sharedFilter == 2 && l->kind != kLMLocationSHRD) return false;
        if (kindFilter) {
            const bool attribute = LMTrackGetMediaKind(l->track, 0) & 0x8000;
            if ((kindFilter == 1) != attribute) return false;
        }
        return qualityClass == 100 || l->mediaInfo->videoQualityClass == qualityClass;
    };
}

// The flavour narrows the search for kind 3 alone; for kind 2 it is ignored, and 0 means any
// flavour.
auto cloudFilter(uint32_t remoteKind, uint64_t flavorID) {
    return [=](LMTrackLocation* l) { return remoteKind != 3 || !flavorID || l->cloudInfo->cloudFlavorID == flavorID; };
}

// Anything but 2 leads to the kind 3 index, so callers turn other kinds away first.
IndexSlot cloudSlot(uint32_t remoteKind) { return remoteKind == 2 ? kCloudIndex2 : kCloudIndex3; }

}  // namespace

LMTrackLocation* LMDatabaseFindLocationByStoreSongID(LMDatabase* database, uint64_t storeSongID, int sharedFilter,
                                                     uint32_t qualityClass, int kindFilter, uint64_t itemVersion) {
    return lookup(database, kStoreSongIndex, storeSongID, 0,
                  storeSongFilter(sharedFilter, qualityClass, kindFilter, itemVersion));
}

// Goes on from the given location in rising ID order. Pass the same filters as in the first
// search, or the sequence will mix different matches.
LMTrackLocation* LMTrackLocationFindNextByStoreSongID(LMTrackLocation* location, int sharedFilter,
                                                      uint32_t qualityClass, int kindFilter, uint64_t itemVersion) {
    if (!LMTrackLocationIsValid(location)) return nullptr;
    return lookup(databaseOf(location), kStoreSongIndex, location->storeInfo->storeSongID, location->locationID + 1,
                  storeSongFilter(sharedFilter, qualityClass, kindFilter, itemVersion));
}

LMTrackLocation* LMDatabaseFindLocationByCloudID(LMDatabase* database, uint32_t remoteKind, uint64_t cloudID,
                                                 uint64_t flavorID) {
    if (remoteKind != 2 && remoteKind != 3) return nullptr;
    return lookup(database, cloudSlot(remoteKind), cloudID, 0, cloudFilter(remoteKind, flavorID));
}

// If the location itself belongs to the other kind, its key for this one is 0 and the answer is
// null.
LMTrackLocation* LMTrackLocationFindNextByCloudID(LMTrackLocation* location, uint32_t remoteKind, uint64_t flavorID) {
    if (!LMTrackLocationIsValid(location) || (remoteKind != 2 && remoteKind != 3)) return nullptr;
    return lookup(databaseOf(location), cloudSlot(remoteKind), cloudKeyOf(location, remoteKind),
                  location->locationID + 1, cloudFilter(remoteKind, flavorID));
}

LMTrackLocation* LMDatabaseFindLocationByExternalID(LMDatabase* database, const UniChar* ustr) {
    return lookup(database, kExternalIDIndex, LMUStrGetExternalIDKey(ustr), 0, [](LMTrackLocation*) { return true; });
}

LMTrackLocation* LMTrackLocationFindNextByExternalID(LMTrackLocation* location) {
    if (!LMTrackLocationIsValid(location)) return nullptr;
    return lookup(databaseOf(location), kExternalIDIndex, LMTrackLocationGetExternalIDKey(location),
                  location->locationID + 1, [](LMTrackLocation*) { return true; });
}

// Deletes the indexes but not the locations in them. The slots are nulled, so later detaches skip
// them and a later lookup would build them anew.
void LMDatabaseDisposeLocationIndexes(LMDatabase* database) {
    if (!database) return;
    for (IndexSlot slot : {kStoreSongIndex, kExternalIDIndex, kCloudIndex2, kCloudIndex3}) {
        delete indexOf(database, slot);
        indexOf(database, slot) = nullptr;
    }
}
