/*
 * Copies a track and one of its locations into a database, and carries edits and playback state
 * from one existing track to another. A copy starts as a duplicate of the source's records, is cut
 * loose from the source's lists and pools, and then gets its texts entry by entry, because a text
 * key has meaning only within its own database's string pools. The destination is asked first
 * whether it already has the item, in which case state is merged into that item and no new track
 * is made. The merging code writes only the fields that differ and collects their property numbers
 * in a bit set, from which derived fields are updated and the change is noted.
 */
#include "mediacore/library/LMTrackCopy.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMAlbum.h"
#include "mediacore/library/LMArtist.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMExtensionRecord.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMSortText.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMFixedAllocator.h"
#include "mediacore/runtime/LMFoundationWrappers.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMStrCompare.h"
#include "mediacore/runtime/LMStrCopy.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr LMFourCharCode kTemporary = LMFourCC("temp");
constexpr LMFourCharCode kLibrary = LMFourCC("lib ");
constexpr uint32_t kComputedRating = 0x2000000;
constexpr uint32_t kTrackInPlayerList = 0x10;
// Bits a fresh record must not inherit. The linked bit is set again once the copy is really in its
// database's list.
constexpr uint32_t kTrackCopyCleared = kLMTrackLinked | 0x20;
constexpr uint16_t kTrack2Marked = 0x80;
constexpr uint16_t kTrack2Cleared = 0x30;
// Bits dropped from a copied location. The lending bit is among them because the copy's options
// decide it, not the source's state.
constexpr uint32_t kLocationCopyCleared = 0x2 | 0x4000 | 0x8000 | 0x10000 | kLMLocationLendsMetadata;
constexpr uint32_t kPlayerIdentityKinds = 0x1004000;
constexpr uint32_t kExcludedFromShuffle = 0x8000;
constexpr uint32_t kGaplessAlbum = 0x20000;
constexpr uint8_t kStoreCopyCleared = 0x8 | 0x10;
// One pool serves both sharedMatchText and text26, the two extra-info texts handled outside the
// tables below.
constexpr int kSharedTextPool = 10;

// The same index on two tracks gives each its own database's pool, which is how the copy loops
// pair a source pool with a destination pool.
LMStringPool* pool(LMTrack* track, int index) { return &track->database->stringPools[index]; }

// Widened to int for the clamp, so -5 becomes 0 and 120 becomes 100.
int8_t clampedRating(int8_t rating) { return int8_t(std::clamp<int>(rating, 0, 100)); }

// Puts a copy of the source's text in the destination's slot, giving up the slot's old text.
// False when nothing was copied (an empty source with `nonEmptyOnly`, or a failure).
bool copyKey(LMStringPool* from, uint32_t key, LMStringPool* to, uint32_t& slot, bool nonEmptyOnly) {
    // Key 0 stands for no text. With the option set, the destination keeps what it has instead of
    // being emptied.
    if (nonEmptyOnly && key == 0) return false;
    // The new entry is obtained before the old one is released, so a failed copy leaves the slot
    // with its previous, still valid key.
    uint32_t fresh = 0;
    if (LMStringPoolCopyEntry(from, key, to, &fresh) != kLMNoErr) return false;
    (void)LMStringPoolRelease(to, slot);
    slot = fresh;
    return true;
}

// Ties a key field to the pool its values index, so that one loop can clear or copy them all.
struct TrackText {
    int pool;
    uint32_t LMTrack::*key;
    uint32_t property;  // recorded when copied, 0 none
};
// Both clearTextKeys and LMTrackCopyTexts walk this table. A pooled key added to LMTrack but not
// listed here or in kSortTexts would keep the source's value in a copied record. Only artist,
// albumArtist and albumName carry a property number; the others are copied without being recorded.
constexpr TrackText kTrackTexts[] = {
    {0, &LMTrack::name, 0},           {2, &LMTrack::composer, 0},  {2, &LMTrack::artist, 4},
    {2, &LMTrack::albumArtist, 71},   {1, &LMTrack::albumName, 3}, {3, &LMTrack::grouping, 0},
    {4, &LMTrack::genre, 0},          {5, &LMTrack::description, 0}, {6, &LMTrack::eqPreset, 0},
    {7, &LMTrack::comment, 0},        {8, &LMTrack::category, 0},  {9, &LMTrack::text21, 0},
};
struct ExtraText {
    int pool;
    uint32_t LMTrackExtraInfo::*key;
    uint32_t property;
};
// sharedMatchText and text26 are left out on purpose of the loops: they are cleared by hand and
// copied only for HTTP locations.
constexpr ExtraText kExtraTexts[] = {
    {11, &LMTrackExtraInfo::contentDescription, 0}, {11, &LMTrackExtraInfo::longText86, 0},
    {11, &LMTrackExtraInfo::longText127, 0},        {22, &LMTrackExtraInfo::text124, 0},
    {17, &LMTrackExtraInfo::contentRating, 0},      {13, &LMTrackExtraInfo::podcastURL, 85},
    {12, &LMTrackExtraInfo::text87, 0},
};
// The three sort texts for artist, album artist and composer share pool 76, just as their display
// texts share pool 2.
constexpr TrackText kSortTexts[] = {
    {74, &LMTrack::sortName, 0},   {75, &LMTrack::sortAlbum, 0},       {76, &LMTrack::sortArtist, 0},
    {76, &LMTrack::sortAlbumArtist, 0}, {76, &LMTrack::sortComposer, 0}, {77, &LMTrack::sortShowName, 0},
};
struct ShowText {
    int pool;
    uint32_t LMTrackShowInfo::*key;
};
constexpr ShowText kShowTexts[] = {{14, &LMTrackShowInfo::showName},
                                   {15, &LMTrackShowInfo::networkName},
                                   {16, &LMTrackShowInfo::episodeNumber},
                                   {18, &LMTrackShowInfo::movieInfo}};

// A record copied from another database names entries of that database's pools: until its texts
// are copied it holds none.
void clearTextKeys(LMTrack* track) {
    // A stale key would do harm later: copyKey releases the slot's old key in the destination's
    // pool, where the source's number may name an unrelated entry.
    for (const TrackText& t : kTrackTexts) track->*t.key = 0;
    for (const TrackText& t : kSortTexts) track->*t.key = 0;
}
void clearTextKeys(LMTrackExtraInfo* extra) {
    for (const ExtraText& t : kExtraTexts) extra->*t.key = 0;
    // Not in kExtraTexts, so the loop above misses them.
    extra->sharedMatchText = 0;
    extra->text26 = 0;
}
void clearTextKeys(LMTrackShowInfo* show) {
    for (const ShowText& t : kShowTexts) show->*t.key = 0;
}

// The copy starts on the shared defaults; each record the source has allocated is copied into one
// of the destination's.
bool copyTrackExtensions(LMTrack* source, LMTrack* track) {
    // The record copy took over the source's extension pointers too. They must be replaced before
    // anything is written, or the writes below would land in the source's own records.
    LMTrackUseDefaultExtensions(track);
    // Bit 0x1 marks a record of the track's own as opposed to a shared default. Assigning the
    // whole record keeps the bit set, which is right since the destination's record is its own as
    // well.
    if (source->extraInfo->flags & 0x1) {
        if (!LMTrackEnsureExtraInfo(track)) return false;
        *track->extraInfo = *source->extraInfo;
        clearTextKeys(track->extraInfo);
    }
    if (source->showInfo->flags & 0x1) {
        if (!LMTrackEnsureShowInfo(track)) return false;
        *track->showInfo = *source->showInfo;
        clearTextKeys(track->showInfo);
    }
    // The tables name no pooled texts in this record, so a plain assignment is enough.
    if (source->playInfo->flags & 0x1) {
        if (!LMTrackEnsurePlayInfo(track)) return false;
        *track->playInfo = *source->playInfo;
    }
    // On an earlier false return some extensions may already be allocated; the caller disposes of
    // the track.
    return true;
}

bool isPlayer(const LMDatabase* database) { return database->kind == kLMDatabaseKindPlayer; }

// Keeps the source's ID in two cases: going to a player from another database, unless cloudState
// has 0x40 or 0x80 set, and going from a player to a library where no track has that ID yet.
// Otherwise, as for a copy within one database, a new ID is drawn. The lookup takes the low half
// first: 0x0000000100000002 is passed as 2, then 1.
uint64_t chosenPersistentID(LMTrack* source, LMDatabase* destination) {
    LMDatabase* origin = source->database;
    if (isPlayer(destination) && destination != origin) {
        if (!(source->cloudState & 0xC0)) return source->persistentID;
    } else if (destination->kind == kLibrary && isPlayer(origin) &&
               !LMDatabaseFindTrackByPersistentID(destination, uint32_t(source->persistentID),
                                                  uint32_t(source->persistentID >> 32))) {
        return source->persistentID;
    }
    return LMDatabaseNextPersistentID(destination);
}

// The new track's place in the destination's holding album and catch-all artist entries.
bool enterIndexes(LMTrack* track, LMDatabase* destination) {
    // Both the album and the artist obtained here are released by this function once the track has
    // been added.
    LMAlbum* album = LMDatabaseCopyAlbumIndex(destination);
    bool entered = album && LMAlbumAddTrack(track, album) == kLMNoErr;
    LMAlbumRelease(album);
    LMArtist* artist = LMDatabaseGetCatchAllArtist(destination);
    // The earlier result stands last in the condition, so the artist entry is attempted even when
    // the album entry failed, and that failure is still reported.
    entered = artist && LMArtistAddTrack(track, artist) == kLMNoErr && entered;
    LMArtistRelease(artist);
    return entered;
}

// Step by step as a copy is made: the track record from the source, reset for its new database.
LMTrack* copyTrackRecord(LMTrack* source, LMDatabase* destination, uint32_t options) {
    // The memory comes from the destination's own track pool; null means nothing was built and
    // nothing needs undoing.
    void* memory = LMFixedAllocatorAlloc(destination->itemPools[kLMPoolTracks]);
    if (!memory) return nullptr;
    std::memset(memory, 0, sizeof(LMTrack));
    auto* track = new (memory) LMTrack(*source);
    track->database = destination;
    // From here on every pointer duplicated from the source that leads into its lists, album or
    // artist group is dropped. Left in place, they would have the copy stand in chains that do not
    // know of it.
    track->locations = nullptr;
    track->entries = nullptr;
    track->trackID = LMNewObjectID();
    track->next = track->previous = nullptr;
    track->album = nullptr;
    track->albumNext = track->albumPrevious = nullptr;
    track->artistGroup = nullptr;
    track->groupNext = track->groupPrevious = nullptr;
    track->playCountExtra = track->skipCountExtra = 0;
    track->mark = 0;
    track->textList = nullptr;
    track->textListCount = 0;
    track->flags &= ~kTrackCopyCleared;
    // The mark is decided by the options alone: the source's own bit is removed first.
    track->flags2 = uint16_t((track->flags2 & ~kTrack2Marked) | ((options & kLMCopyMarkTrack) ? kTrack2Marked : 0));
    // Left empty here; LMDatabaseCopyTrack later puts in a deep copy, so the two tracks do not
    // share one property list.
    track->extraProperties = pf::Value();
    track->revision = destination->context ? destination->context->libraryRevision : 0;
    track->pendingChanges = LMBitSet256{};
    // Sort ordinals and cached field results describe the source within its old database and would
    // mislead comparisons here.
    std::memset(track->sortOrdinals, 0, sizeof track->sortOrdinals);
    std::memset(track->fieldCache, 0, sizeof track->fieldCache);
    clearTextKeys(track);
    return track;
}

// The copy was already set up by LMTrackLocationCreate. What belongs to it alone (its links, ID,
// extension records and pool) is saved, the whole record is overwritten, and the saved values are
// put back. A new per-location pointer has to join both halves, or the copy will point at the
// source's.
void copyLocationRecord(LMTrackLocation* source, LMTrackLocation* copy, uint32_t options) {
    LMTrackLocation* next = copy->next;
    LMTrack* track = copy->track;
    const uint32_t id = copy->locationID;
    LMTrackLocationStoreInfo* store = copy->storeInfo;
    LMTrackLocationMediaInfo* media = copy->mediaInfo;
    LMTrackLocationCloudInfo* cloud = copy->cloudInfo;
    LMStringPool* ownPool = copy->pool;
    *copy = *source;
    copy->next = next;
    copy->track = track;
    copy->locationID = id;
    copy->storeInfo = store;
    copy->mediaInfo = media;
    copy->cloudInfo = cloud;
    copy->pool = ownPool;
    copy->useStamp = 0;
    // The lending bit is cleared with the others and then set only when kLMCopyMetadataSource was
    // asked for.
    copy->flags = (copy->flags & ~kLocationCopyCleared) | ((options & kLMCopyMetadataSource) ? kLMLocationLendsMetadata : 0);
    // These keys belong to the source's pool; copyKindTexts fills them in again for the kinds that
    // use them.
    std::memset(copy->textKeys, 0, sizeof copy->textKeys);
    copy->platformObject = pf::Value();
    // The buffer stays the source's to free.
    if (copy->kind == kLMLocationMBUF) copy->payload.buffer.ownsBuffer = 0;
}

// Runs after the location has its track and pool. A failed allocation returns false at once and
// skips the remaining records; the caller then requests deletion of the whole track.
bool copyLocationExtensions(LMTrackLocation* source, LMTrackLocation* copy, uint32_t options) {
    LMDatabase* destination = copy->track->database;
    if (source->storeInfo->flags & 0x1) {
        if (!LMTrackLocationEnsureStoreInfo(copy)) return false;
        *copy->storeInfo = *source->storeInfo;
        LMTrackLocationStoreInfo* store = copy->storeInfo;
        store->flags &= uint8_t(~kStoreCopyCleared);
        // Keys of the source's pools, cleared until LMTrackLocationCopyTexts brings the texts
        // over.
        store->externalIDText = store->versionText = store->flavorText = 0;
        if (source->flags & kLMLocationUsed) (void)LMTrackLocationMarkUsed(copy, true);
        // Entered through the setter so that the destination's index holds the copy.
        const uint64_t songID = store->storeSongID;
        // The value is saved above and zeroed so that the assigned record holds no ID the index
        // has not been told of. A source ID of 0 simply stays 0.
        store->storeSongID = 0;
        if (songID) (void)LMTrackLocationSetStoreSongID(copy, songID);
    }
    if (source->mediaInfo->flags & 0x1) {
        if (!LMTrackLocationEnsureMediaInfo(copy)) return false;
        *copy->mediaInfo = *source->mediaInfo;
    }
    // When the option excludes it, the copy stays without the source's cloud record even if the
    // source has one.
    if (!(options & kLMCopyNoCloudInfo) && (source->cloudInfo->flags & 0x1)) {
        if (!LMTrackLocationEnsureCloudInfo(copy)) return false;
        *copy->cloudInfo = *source->cloudInfo;
        LMTrackLocationCloudInfo* cloud = copy->cloudInfo;
        // The keys are saved by value before being zeroed, then entered through
        // LMTrackLocationSetCloudKeys. With a remoteKind of 0 the setter is skipped and all four
        // remain zero, whatever IDs the source held.
        const LMTrackLocationCloudInfo keys = *cloud;
        cloud->cloudID = cloud->cloudFlavorID = cloud->cloudUserID = 0;
        cloud->remoteKind = 0;
        if (keys.remoteKind)
            (void)LMTrackLocationSetCloudKeys(copy, keys.cloudID, keys.cloudFlavorID, keys.cloudUserID, keys.remoteKind);
    }
    // Three outcomes: a player copy of one of these kinds reads its file identity, any other
    // player copy keeps the source's date added, and a copy into any other database is dated now.
    if (isPlayer(destination) && (LMTrackGetMediaKind(source->track, 0) & kPlayerIdentityKinds))
        (void)LMTrackLocationReadFileIdentity(copy, &copy->fileIdentity);
    else if (!isPlayer(destination))
        copy->dateAdded = LMGetDateTime();
    return true;
}

// The kind's own texts; a file must be usable to be copied.
bool copyKindTexts(LMTrackLocation* source, LMTrackLocation* copy) {
    // Needs the copy's pool to be assigned already, since new keys are made in copy->pool.
    switch (source->kind) {
    case kLMLocationSHRD:
        (void)copyKey(source->pool, source->textKeys[0], copy->pool, copy->textKeys[0], false);
        break;
    case kLMLocationHTTP: {
        (void)copyKey(source->pool, source->textKeys[0], copy->pool, copy->textKeys[0], false);
        (void)copyKey(source->pool, source->textKeys[1], copy->pool, copy->textKeys[1], false);
        break;
    }
    // A source whose state is not 1 must first pass LMTrackLocationPrepare. If that fails the
    // function returns before the common texts are copied, and the copy as a whole is given up.
    case kLMLocationFILE: {
        LMTrackLocationClearFileTexts(copy);
        if (source->state != 1 && LMTrackLocationPrepare(source, 0) != kLMNoErr) return false;
        // Taken again after the prepare step, so that the copy has the payload the source holds
        // now and not the one from the earlier record copy.
        copy->payload = source->payload;
        // Tells the destination about the new file location, carried in word 0. The answer is
        // ignored, so it cannot stop the copy.
        LMDatabaseMessageBlock block{};
        block.words[0] = reinterpret_cast<uintptr_t>(copy);
        (void)LMDatabaseSendMessage(copy->track->database, LMFourCC("tdul"), &block);
        break;
    }
    default: break;
    }
    LMTrackLocationCopyTexts(source, copy, 0);
    // The copy must have an extra record of its own: writing these keys into the shared defaults
    // would show up in other tracks that use them.
    if (source->kind == kLMLocationHTTP && (copy->track->extraInfo->flags & 0x1)) {
        LMTrackExtraInfo* from = source->track->extraInfo;
        LMTrackExtraInfo* to = copy->track->extraInfo;
        LMStringPool* fromPool = pool(source->track, kSharedTextPool);
        LMStringPool* toPool = pool(copy->track, kSharedTextPool);
        (void)copyKey(fromPool, from->sharedMatchText, toPool, to->sharedMatchText, false);
        (void)copyKey(fromPool, from->text26, toPool, to->text26, false);
    }
    return true;
}

// The source's display bytes pass to the copy's album only when that album holds nothing but the
// copy, differs from the source's album, and the destination has flag 0x1000000 set and 0x400000
// clear. An album with other tracks keeps its own. The album is read after regrouping, which may
// have changed it.
void finishIndexes(LMTrack* source, LMTrack* track) {
    LMDatabase* destination = track->database;
    LMDatabaseRegroupAlbums(destination);
    LMAlbum* album = track->album;
    if (album && album != source->album && source->album && LMAlbumGetFirstTrack(album) == track &&
        !LMAlbumTrackGetNext(track) && (destination->flags & 0x1000000) && !(destination->flags & 0x400000))
        std::memcpy(album->displayBytes, source->album->displayBytes, sizeof album->displayBytes);
    LMDatabaseGroupArtists(destination);
}

// Asks the destination for its own item. Null: go on copying.
LMTrackLocation* existingItem(LMTrackLocation* source, LMDatabase* destination) {
    // Word 0 carries the source location out, and the answer comes back in the same block: the
    // match, and a byte saying whether it is to be replaced.
    LMDatabaseMessageBlock block{};
    block.words[0] = reinterpret_cast<uintptr_t>(source);
    if (LMDatabaseSendMessage(destination, LMFourCC("tdfi"), &block) != kLMNoErr) return nullptr;
    auto* match = reinterpret_cast<LMTrackLocation*>(block.words[kLMFindItemMatchWord]);
    if (!LMTrackLocationIsValid(match)) return nullptr;
    // For a replacement the old item is asked to go and null is returned, so the caller builds a
    // new copy in its place.
    if (block.wordBytes(kLMFindItemReplaceWord)[0]) {
        (void)LMTrackLocationRequestDelete(match);
        return nullptr;
    }
    (void)LMTrackLocationMergeState(source->track->locations, match->track->locations);
    return match;
}

// Equal values leave the bit set untouched, so a caller can tell from an empty set that nothing
// changed.
template <typename Value>
void copyIfDifferent(Value& to, const Value& from, uint32_t property, LMBitSet256* changes) {
    if (to == from) return;
    to = from;
    LMBitSet256Add(changes, property);
}

// Moves just the one flag. With to = 0x1, from = 0x6 and flag = 0x2 the result is 0x3: the
// source's 0x4 is not taken and the destination's 0x1 stays.
void copyFlagIfDifferent(uint32_t& to, uint32_t from, uint32_t flag, uint32_t property, LMBitSet256* changes) {
    if ((to & flag) == (from & flag)) return;
    to = (to & ~flag) | (from & flag);
    LMBitSet256Add(changes, property);
}

// A long text (allocated copies) differing in the destination, copied.
void copyLongText(LMTrack* from, LMTrack* to, OSStatus (*copy)(LMTrack*, UniChar**),
                  OSStatus (*set)(LMTrack*, const UniChar*), uint32_t property, LMBitSet256* changes) {
    // Both start null so that a getter that yields nothing counts as length 0 and can still be
    // passed to the frees at the end.
    UniChar* a = nullptr;
    UniChar* b = nullptr;
    (void)copy(from, &a);
    (void)copy(to, &b);
    const int64_t lengthA = a ? LMUniCStrLength(a) : 0;
    const int64_t lengthB = b ? LMUniCStrLength(b) : 0;
    // No text and an empty text count as equal, and the comparison is by exact code units, so a
    // change of case is a difference.
    const bool same = lengthA == lengthB && (lengthA == 0 || std::memcmp(a, b, size_t(lengthA) * sizeof(UniChar)) == 0);
    // Gives the setter a terminated empty text when the source has none, which is how a
    // destination text gets cleared.
    static const UniChar empty[1] = {0};
    if (!same && set(to, a ? a : empty) == kLMNoErr) LMBitSet256Add(changes, property);
    LMMemFree(a);
    LMMemFree(b);
}

// Returns true only when the destination was really changed. A setter that fails leaves the
// property unrecorded.
bool copyText(LMTrack* from, LMTrack* to, LMTrackText field, uint32_t property, LMBitSet256* changes) {
    UStr255 a{}, b{};
    (void)LMTrackGetText(from, field, a);
    (void)LMTrackGetText(to, field, b);
    if (LMUStrEqual(a, b, 0)) return false;
    if (LMTrackSetTextQuietly(to, field, a) != kLMNoErr) return false;
    LMBitSet256Add(changes, property);
    return true;
}

}  // namespace

LMTrackLocation* LMDatabaseCopyTrack(LMTrack* source, LMTrackLocation* location, LMDatabase* destination,
                                     uint32_t options) {
    if (!LMTrackIsValid(source) || !LMDatabaseIsValid(destination)) return nullptr;
    // Without a location the source's first one is copied. A given location must belong to the
    // source track.
    if (!location) location = source->locations;
    if (!LMTrackLocationIsValid(location) || location->track != source) return nullptr;
    LMDatabase* origin = source->database;
    if (destination != origin) {
        // A refusing origin blocks copies to other databases only; copying within the origin
        // passes by this test and the lookup below.
        if ((origin->flags & kLMDatabaseRefusesCopies) && !(options & kLMCopyDespiteRefusal)) return nullptr;
        if (!(destination->flags & kLMDatabaseReadOnlySource) && !(options & kLMCopyNoLookup)) {
            if (LMTrackLocation* match = existingItem(location, destination)) return match;
        }
    }
    // The last chance to refuse: an error here ends the copy before any record has been allocated.
    LMDatabaseMessageBlock ask{};
    ask.words[0] = reinterpret_cast<uintptr_t>(location);
    if (LMDatabaseSendMessage(destination, LMFourCC("tdat"), &ask) != kLMNoErr) return nullptr;

    LMTrack* track = copyTrackRecord(source, destination, options);
    if (!track) return nullptr;
    // The track is not yet in any index or list, so it can be disposed of directly. After linking,
    // failure goes through LMTrackRequestDelete instead.
    if (!copyTrackExtensions(source, track)) {
        LMTrackDispose(track);
        return nullptr;
    }
    // A temporary database's copy skips this and so keeps the persistent ID it got with the
    // source's record. Elsewhere the origin database and the source's ID are noted, so the copy
    // can be traced back even when it gets a new ID.
    if (destination->kind != kTemporary) {
        track->originDatabaseID = origin->persistentID;
        track->secondaryID = source->persistentID;
        track->persistentID = chosenPersistentID(source, destination);
        track->flags2 &= uint16_t(~kTrack2Cleared);
    }
    bool made = enterIndexes(track, destination);
    track->rating = clampedRating(source->rating);
    // Whether the rating counts as computed follows the destination's flag, not the source
    // track's.
    track->ratingComputed = (destination->flags & kComputedRating) ? 1 : 0;
    track->extraProperties = LMPFPropertyListCreateDeepCopy(source->extraProperties);
    // A temporary copy starts with no play or skip history; a player's copy keeps the history but
    // not the source's player-list bit.
    if (destination->kind == kTemporary) {
        track->playCount = track->datePlayed = track->skipCount = track->lastSkipDate = 0;
    } else if (isPlayer(destination)) {
        track->flags &= ~kTrackInPlayerList;
    }
    LMTrackLink(track);
    track->flags |= kLMTrackLinked;

    // If this yields null the steps up to the broadcast still run, and the track is removed
    // afterwards.
    LMTrackLocation* copy = LMTrackLocationCreate(track, location->kind, location->dateAdded);
    if (copy) {
        copyLocationRecord(location, copy, options);
        LMTrackLocationStampUse(copy, false);
        if (destination->kind != kTemporary) (void)LMTrackLocationSetPlugins(copy, 0);
        // The pool must be settled before the extensions and kind texts, which create keys for it.
        LMTrackLocationAssignPool(copy);
        // Each step is written before `made`, so it runs even after an earlier failure while that
        // failure is kept.
        made = copyLocationExtensions(location, copy, options) && made;
        made = copyKindTexts(location, copy) && made;
    }
    LMTrackCopyTexts(source, track, 0);
    // Grouping comes after the texts, because until then the copy's name, album and artist keys
    // are zero.
    finishIndexes(source, track);
    LMMessageBroadcast(&destination->sender, LMFourCC("atri"), reinterpret_cast<uintptr_t>(track), 0,
                       reinterpret_cast<uintptr_t>(source));
    // One exit for all failures since linking: no location, an index not entered, an extension not
    // allocated or a file not usable.
    if (!copy || !made) {
        (void)LMTrackRequestDelete(track);
        return nullptr;
    }
    // Only a copy from another database is checked against an equivalent track already there, into
    // which the new track is then merged.
    if (destination != origin) {
        if (LMTrack* other = LMTrackLocationFindEquivalentTrack(copy, 0)) (void)LMTrackMergeInto(track, other);
    }
    return copy;
}

// Adds to the caller's set without clearing it first, so the result is also true if the caller
// passed in a set that already had members.
bool LMTrackCopyMetadata(LMTrackLocation* source, LMTrackLocation* destination, LMBitSet256* changes) {
    if (!changes || !LMTrackLocationIsValid(source) || !LMTrackLocationIsValid(destination)) return false;
    LMTrack* from = source->track;
    LMTrack* to = destination->track;
    static constexpr struct {
        LMTrackText field;
        uint32_t property;
    } kTexts[] = {{LMTrackText::name, 2},          {LMTrackText::artist, 4},       {LMTrackText::albumName, 3},
                  {LMTrackText::albumArtist, 71},  {LMTrackText::grouping, 39},    {LMTrackText::composer, 18},
                  {LMTrackText::genre, 8},         {LMTrackText::comment, 14},     {LMTrackText::text124, 124},
                  {LMTrackText::category, 55},     {LMTrackText::showName, 62},    {LMTrackText::networkName, 66},
                  {LMTrackText::episodeNumber, 64}};
    for (const auto& text : kTexts) (void)copyText(from, to, text.field, text.property, changes);
    // An absent source list leaves the destination's list alone; unlike the texts above, it never
    // empties it.
    if (from->textList && !LMTrackTextListsEqual(from, to) &&
        LMTrackSetTextList(to, LMTrackCopyTextList(from)) == kLMNoErr)
        LMBitSet256Add(changes, 135);
    // Each slot's property is 78 plus its index, so slot 2 is recorded as 80. The source's
    // resolved state travels with the text, but a difference in state alone is not carried over.
    for (int slot = 0; slot < kLMTrackSortSlotCount; ++slot) {
        UStr255 a{}, b{};
        (void)LMTrackGetSortText(from, slot, a);
        (void)LMTrackGetSortText(to, slot, b);
        if (LMUStrEqual(a, b, 0)) continue;
        if (LMTrackSetSortTextWithState(to, slot, a, from->sortResolved[slot]) == kLMNoErr)
            LMBitSet256Add(changes, uint32_t(78 + slot));
    }
    copyIfDifferent(to->year, from->year, 7, changes);
    copyIfDifferent(to->trackNumber, from->trackNumber, 11, changes);
    copyIfDifferent(to->trackCount, from->trackCount, 52, changes);
    copyIfDifferent(to->discNumber, from->discNumber, 24, changes);
    copyIfDifferent(to->discCount, from->discCount, 49, changes);
    copyIfDifferent(to->beatsPerMinute, from->beatsPerMinute, 35, changes);
    copyFlagIfDifferent(to->flags, from->flags, kLMTrackCompilation, 31, changes);
    copyFlagIfDifferent(to->flags, from->flags, kGaplessAlbum, 70, changes);
    // The hashes decide cheaply whether the text needs fetching, and it is written only to a file
    // location. Property 113 is recorded only if the write succeeded.
    if (source->textHash != destination->textHash && destination->kind == kLMLocationFILE) {
        const pf::Value text = LMTrackLocationCopyPlayerText(source);
        if (!text.isNull() && LMTrackLocationWritePlayerText(destination, text, 0) == kLMNoErr)
            LMBitSet256Add(changes, 113);
    }
    // Compared before ensuring a record, so tracks that already agree do not get one allocated
    // just to hold equal values.
    if ((from->showInfo->seasonNumber != to->showInfo->seasonNumber ||
         from->showInfo->episodeSort != to->showInfo->episodeSort) &&
        LMTrackEnsureShowInfo(to)) {
        copyIfDifferent(to->showInfo->seasonNumber, from->showInfo->seasonNumber, 63, changes);
        copyIfDifferent(to->showInfo->episodeSort, from->showInfo->episodeSort, 65, changes);
    }
    return LMBitSet256IsNonEmpty(changes);
}

// Returns true only when something changed. Names, numbers and the like are taken over only if the
// destination lends its metadata to the track; ratings, play history, playback settings and the
// remaining fields are merged either way.
bool LMTrackLocationMergeState(LMTrackLocation* source, LMTrackLocation* destination) {
    if (!LMTrackLocationIsValid(source) || !LMTrackLocationIsValid(destination)) return false;
    LMTrack* from = source->track;
    LMTrack* to = destination->track;
    LMDatabase* database = to->database;
    LMBitSet256 changes{};
    const bool lends = destination->flags & kLMLocationLendsMetadata;
    if (lends) (void)LMTrackCopyMetadata(source, destination, &changes);

    // The destination may still be on the shared default record, so it needs its own before the
    // write.
    if (from->playInfo->bookmark != to->playInfo->bookmark && LMTrackEnsurePlayInfo(to))
        copyIfDifferent(to->playInfo->bookmark, from->playInfo->bookmark, 93, &changes);
    const uint8_t computed = (database->flags & kComputedRating) ? 1 : 0;
    // The source is compared after clamping: a source of 120 against a stored 100 is no change. A
    // differing computed state is enough on its own to record property 25.
    if (to->rating != clampedRating(from->rating) || to->ratingComputed != computed) {
        to->rating = clampedRating(from->rating);
        to->ratingComputed = computed;
        LMBitSet256Add(&changes, 25);
    }
    copyIfDifferent(to->playCount, from->playCount, 22, &changes);
    copyIfDifferent(to->datePlayed, from->datePlayed, 23, &changes);
    copyIfDifferent(to->skipCount, from->skipCount, 68, &changes);
    copyIfDifferent(to->lastSkipDate, from->lastSkipDate, 69, &changes);
    if ((from->playInfo->startTime != to->playInfo->startTime || from->playInfo->stopTime != to->playInfo->stopTime) &&
        LMTrackEnsurePlayInfo(to)) {
        copyIfDifferent(to->playInfo->startTime, from->playInfo->startTime, 50, &changes);
        copyIfDifferent(to->playInfo->stopTime, from->playInfo->stopTime, 51, &changes);
    }
    copyIfDifferent(destination->normalization, source->normalization, 20, &changes);
    // Copied as one block, and only for a destination that does not lend its metadata.
    if (!lends && std::memcmp(source->mediaFacts, destination->mediaFacts, sizeof source->mediaFacts) != 0) {
        std::memcpy(destination->mediaFacts, source->mediaFacts, sizeof source->mediaFacts);
        LMBitSet256Add(&changes, 110);
    }

    copyFlagIfDifferent(to->flags, from->flags, kLMTrackDisabled, 125, &changes);
    // The destination's kind may not be worked out yet: compared as it reads.
    if (from->mediaKind && (from->mediaKind & ~0x2000u) != (LMTrackGetMediaKind(to, 0) & ~0x2000u)) {
        to->mediaKind = from->mediaKind;
        LMBitSet256Add(&changes, 60);
    }
    // Shares property 60 with the kind above, so either change has the same follow-up.
    if (from->extraInfo->storedMediaKind != to->extraInfo->storedMediaKind && LMTrackEnsureExtraInfo(to))
        copyIfDifferent(to->extraInfo->storedMediaKind, from->extraInfo->storedMediaKind, 60, &changes);
    copyFlagIfDifferent(to->flags, from->flags, kExcludedFromShuffle, 112, &changes);
    copyFlagIfDifferent(to->flags, from->flags, kLMTrackBookmarkable, 94, &changes);
    (void)LMTrackSetHasBeenPlayed(to, from->flags2 & kLMTrack2Played, &changes);

    (void)copyText(from, to, LMTrackText::contentDescription, 54, &changes);
    copyLongText(from, to, LMTrackCopyLongText86, LMTrackSetLongText86, 86, &changes);
    copyLongText(from, to, LMTrackCopyLongText127, LMTrackSetLongText127, 127, &changes);
    (void)copyText(from, to, LMTrackText::comment, 14, &changes);

    const LMTrackLocationMediaInfo* a = source->mediaInfo;
    const LMTrackLocationMediaInfo* b = destination->mediaInfo;
    // The mask 0x6 covers the two flag bits 0x2 and 0x4 that are copied below; other flag
    // differences do not count.
    const bool mediaDiffers = (a->flags & 0x6) != (b->flags & 0x6) || a->field98 != b->field98 ||
                              a->field99 != b->field99 || a->field100 != b->field100 || a->field101 != b->field101 ||
                              a->field102 != b->field102 || a->field103 != b->field103;
    if (mediaDiffers && LMTrackLocationEnsureMediaInfo(destination)) {
        // Read again after the ensure call, because `b` may still point at the shared default
        // record.
        LMTrackLocationMediaInfo* m = destination->mediaInfo;
        // Copies one masked flag bit and records it, leaving the record's other bits, such as 0x1
        // for an allocated record, as they are.
        auto bit = [&](uint8_t mask, uint32_t property) {
            if ((m->flags & mask) == (a->flags & mask)) return;
            m->flags = uint8_t((m->flags & ~mask) | (a->flags & mask));
            LMBitSet256Add(&changes, property);
        };
        bit(0x2, 96);
        copyIfDifferent(m->field98, a->field98, 98, &changes);
        copyIfDifferent(m->field99, a->field99, 99, &changes);
        copyIfDifferent(m->field100, a->field100, 100, &changes);
        bit(0x4, 97);
        copyIfDifferent(m->field101, a->field101, 101, &changes);
        copyIfDifferent(m->field102, a->field102, 102, &changes);
        copyIfDifferent(m->field103, a->field103, 103, &changes);
    }

    // With nothing changed the function leaves before any update or notice, so merging identical
    // items causes no follow-up work.
    if (!LMBitSet256IsNonEmpty(&changes)) return false;
    // Derived fields are brought up to date before the change is noted, so whoever acts on the
    // notice finds them consistent.
    LMTrackUpdateDerivedFields(to, &changes, 0);
    LMTrackNoteChanged(to, &changes);
    if (LMDatabaseIsValid(database) && !(database->flags & kLMDatabaseInUse)) LMDatabaseMarkInUse(database);
    return true;
}

// Works on pool entries directly, not through the text setters, and so has to do their follow-up
// itself at the end. A property is recorded whenever its text was copied, even if the new text
// equals the old one.
void LMTrackCopyTexts(LMTrack* source, LMTrack* destination, uint32_t options) {
    if (!LMTrackIsValid(source) || !LMTrackIsValid(destination)) return;
    const bool nonEmptyOnly = options & kLMCopyTextsNonEmptyOnly;
    LMBitSet256 changes{};
    for (const TrackText& t : kTrackTexts) {
        if (copyKey(pool(source, t.pool), source->*t.key, pool(destination, t.pool), destination->*t.key, nonEmptyOnly) &&
            t.property)
            LMBitSet256Add(&changes, t.property);
    }
    // Without the option a source that has no list replaces the destination's list too, matching
    // how empty texts are treated.
    if (!nonEmptyOnly || source->textList) (void)LMTrackSetTextList(destination, LMTrackCopyTextList(source));
    // Tested on the source first: if it has no record of its own, the destination's extra texts
    // stay untouched, even without the non-empty option.
    if ((source->extraInfo->flags & 0x1) && LMTrackEnsureExtraInfo(destination)) {
        for (const ExtraText& t : kExtraTexts) {
            if (copyKey(pool(source, t.pool), source->extraInfo->*t.key, pool(destination, t.pool),
                        destination->extraInfo->*t.key, nonEmptyOnly) &&
                t.property)
                LMBitSet256Add(&changes, t.property);
        }
    }
    for (const TrackText& t : kSortTexts)
        (void)copyKey(pool(source, t.pool), source->*t.key, pool(destination, t.pool), destination->*t.key, nonEmptyOnly);
    if ((source->showInfo->flags & 0x1) && LMTrackEnsureShowInfo(destination)) {
        for (const ShowText& t : kShowTexts)
            (void)copyKey(pool(source, t.pool), source->showInfo->*t.key, pool(destination, t.pool),
                          destination->showInfo->*t.key, nonEmptyOnly);
    }
    LMDatabaseNoteTrackEdit(destination);
    // The keys were replaced underneath the cached sort data, which must go before the derived
    // fields are worked out from the new texts.
    LMTrackClearSortCaches(destination);
    LMTrackUpdateDerivedFields(destination, &changes, kLMSortUpdateKeepStates);
}

// Does nothing when the source has no store record of its own, so the destination's store texts
// then survive under either option.
void LMTrackLocationCopyTexts(LMTrackLocation* source, LMTrackLocation* destination, uint32_t options) {
    if (!LMTrackLocationIsValid(source) || !LMTrackLocationIsValid(destination) || !(source->storeInfo->flags & 0x1))
        return;
    if (!LMTrackLocationEnsureStoreInfo(destination)) return;
    const bool nonEmptyOnly = options & kLMCopyTextsNonEmptyOnly;
    // This text goes through its getter and setter, while the two below are copied between pools
    // by key.
    if (!nonEmptyOnly || source->storeInfo->externalIDText) {
        UStr255 text{};
        if (LMTrackLocationGetExternalIDText(source, text) == kLMNoErr)
            (void)LMTrackLocationSetExternalIDText(destination, text);
    }
    // Versions and flavors live in pools 20 and 21 of each track's database, not in the location's
    // own pool.
    LMTrack* from = source->track;
    LMTrack* to = destination->track;
    (void)copyKey(pool(from, 20), source->storeInfo->versionText, pool(to, 20), destination->storeInfo->versionText,
                  nonEmptyOnly);
    (void)copyKey(pool(from, 21), source->storeInfo->flavorText, pool(to, 21), destination->storeInfo->flavorText,
                  nonEmptyOnly);
}
