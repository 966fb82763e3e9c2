/*
 * Creates, links, edits and disposes the tracks of a database and answers questions about their
 * texts, kinds and locations. A track holds 32-bit keys into the database's string pools, and a
 * table maps each text to its pool, its key and the change ids it records. Rarely needed values
 * sit in extension records that start as shared defaults and are allocated before the first write.
 * Announced edits go through LMTrackNoteChanged, which updates album, artist and revisions before
 * it broadcasts; quiet edits only note the edit. Creation links a track last, and disposal
 * broadcasts before it unlinks.
 */
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMPlaylist.h"

#include "mediacore/runtime/LMStrCompare.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMAlbum.h"
#include "mediacore/library/LMArtist.h"
#include "mediacore/library/LMContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMExtensionRecord.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMKindDescription.h"
#include "mediacore/library/LMMediaInfo.h"
#include "mediacore/library/LMFieldDescriptor.h"
#include "mediacore/library/LMIntHashMap.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/library/LMSortText.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/library/LMTrackLocationCodecs.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMFixedAllocator.h"
#include "mediacore/runtime/LMFoundationWrappers.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMPFUtilities.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/runtime/LMTextEncoding.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Shared all-zero extension records: read freely, never written (their allocated bit is clear).
LMTrackExtraInfo defaultExtraInfo{};
LMTrackShowInfo defaultShowInfo{};
LMTrackPlayInfo defaultPlayInfo{};

// The mask is made of 0x2, 0x20, 0x40, 0x400 and 0x800. LMTrackGetMediaKind adds 0x2 or 0x400 to a
// track with the video flag that has none of these, so both additions count as video here.
constexpr uint32_t kVideoKinds = 0xC62;
// Podcast is 0x4 and LumoraU is 0x200000. LMTrackGetMediaKind clears both before it sets one, so a
// kind it computes from a probed location never carries the two together.
constexpr uint32_t kPodcastOrLumoraU = 0x200004;
// The mask is made of 0x4000, 0x8000 and 0x1000000. An M4R file, for example, gets 0x4000 from
// kindOfFileType and is therefore kept out.
constexpr uint32_t kKeptOutOfLibrary = 0x100C000;
constexpr int kTextListPool = 23;

// Tells where a text's key lives: in the track itself, or in one of two extension records that may
// still be the shared default.
enum class Extension { none, extra, show };

// One row per LMTrackText. Exactly one of the three member pointers is set, the one that
// `extension` names, and the other two are null and must not be followed.
struct TextField {
    int pool;
    Extension extension;
    uint32_t LMTrack::*key;
    uint32_t LMTrackExtraInfo::*extraKey;
    uint32_t LMTrackShowInfo::*showKey;
    uint32_t changes[3];  // ids recorded by the setter, 0-terminated
    int ordinal;  // sort ordinal cleared on change, -1 none
    bool clearsComposite;
};

// The rows stand in the order of the LMTrackText enumerators, because the enumerator's value is
// the index. A new text needs its row at the same position, and LMTrackReleaseTexts must still
// reach the last one, since its loop ends at text124.
const TextField& fieldOf(LMTrackText field) {
    static const TextField fields[] = {
        {0, Extension::none, &LMTrack::name, nullptr, nullptr, {2, 78, 0}, 0, false},
        {1, Extension::none, &LMTrack::albumName, nullptr, nullptr, {3, 79, 0}, 1, false},
        {2, Extension::none, &LMTrack::artist, nullptr, nullptr, {0}, 2, true},
        {2, Extension::none, &LMTrack::albumArtist, nullptr, nullptr, {0}, 5, true},
        {3, Extension::none, &LMTrack::grouping, nullptr, nullptr, {39, 0}, -1, false},
        {2, Extension::none, &LMTrack::composer, nullptr, nullptr, {0}, 4, false},
        {4, Extension::none, &LMTrack::genre, nullptr, nullptr, {8, 0}, 3, false},
        {5, Extension::none, &LMTrack::description, nullptr, nullptr, {0}, -1, false},
        {6, Extension::none, &LMTrack::eqPreset, nullptr, nullptr, {0}, -1, false},
        {7, Extension::none, &LMTrack::comment, nullptr, nullptr, {0}, -1, false},
        {8, Extension::none, &LMTrack::category, nullptr, nullptr, {55, 0}, -1, false},
        {9, Extension::none, &LMTrack::text21, nullptr, nullptr, {0}, -1, false},
        {14, Extension::show, nullptr, nullptr, &LMTrackShowInfo::showName, {0}, -1, false},
        {15, Extension::show, nullptr, nullptr, &LMTrackShowInfo::networkName, {0}, -1, false},
        {16, Extension::show, nullptr, nullptr, &LMTrackShowInfo::episodeNumber, {0}, -1, false},
        {11, Extension::extra, nullptr, &LMTrackExtraInfo::contentDescription, nullptr, {0}, -1, false},
        {17, Extension::extra, nullptr, &LMTrackExtraInfo::contentRating, nullptr, {0}, -1, false},
        {22, Extension::extra, nullptr, &LMTrackExtraInfo::text124, nullptr, {0}, -1, false},
    };
    return fields[int(field)];
}

// For a text in an extension record this may point into the shared default, where the key reads as
// 0 and gives the empty text. Before writing through the result, call ensure and only then keyOf,
// since ensure may change which record the track points to.
uint32_t* keyOf(LMTrack* track, const TextField& field) {
    switch (field.extension) {
    case Extension::extra: return &(track->extraInfo->*field.extraKey);
    case Extension::show: return &(track->showInfo->*field.showKey);
    case Extension::none: break;
    }
    return &(track->*field.key);
}

LMStringPool* poolOf(LMTrack* track, int pool) { return &track->database->stringPools[pool]; }
LMFixedAllocator* itemPool(LMTrack* track, int pool) { return track->database->itemPools[pool]; }

// `own`: the edit was of the track's own values only; a track coming or going is an edit of the
// library's track set.
void stamp(LMTrack* track, bool own) {
    if (own) LMDatabaseNoteTrackEdit(track);
    else LMDatabaseNoteEdit(track->database);
    // A database without a context has no library revision, so its tracks are stamped with 0.
    int32_t revision = track->database->context ? track->database->context->libraryRevision : 0;
    track->revision = revision;
    // The database's revision is only raised here, never lowered, while the track, its entries,
    // their playlists and its album take the current value as it is.
    if (revision > track->database->revision) track->database->revision = revision;
    // A track's change is a change of every playlist that shows it: the sharing server answers
    // a playlist's update from these revisions.
    for (LMPlaylistEntry* entry = track->entries; entry; entry = entry->nextOfTrack) {
        entry->revision = revision;
        if (entry->playlist) entry->playlist->revision = revision;
    }
    if (track->album) track->album->revision = revision;
}

// The record pointer is taken by reference, so that the track's pointer can be switched from the
// shared default to a record of its own. When this returns false the record must not be written.
template <typename Record>
bool ensure(LMTrack* track, Record*& record, int pool) {
    return LMEnsureExtensionRecord(itemPool(track, pool), record);
}

// Bit 0x1 marks a record taken from an item pool; the shared defaults lack it and must never be
// given to the allocator. Pointing back at the defaults afterwards keeps later reads valid and
// makes a second call free nothing.
void freeExtensions(LMTrack* track) {
    if (track->extraInfo->flags & 0x1) LMFixedAllocatorFree(itemPool(track, kLMPoolTrackExtraInfo), track->extraInfo);
    if (track->showInfo->flags & 0x1) LMFixedAllocatorFree(itemPool(track, kLMPoolTrackShowInfo), track->showInfo);
    if (track->playInfo->flags & 0x1) LMFixedAllocatorFree(itemPool(track, kLMPoolTrackPlayInfo), track->playInfo);
    track->extraInfo = &defaultExtraInfo;
    track->showInfo = &defaultShowInfo;
    track->playInfo = &defaultPlayInfo;
}

// With releaseKeys the nodes also give up their hold on the texts in the text list pool. The next
// pointer is read first because the node is gone after the free. A null list is fine.
void freeTextNodes(LMTrack* track, LMTrackTextNode* node, bool releaseKeys) {
    while (node) {
        LMTrackTextNode* next = node->next;
        if (releaseKeys) (void)LMStringPoolRelease(poolOf(track, kTextListPool), node->key);
        LMFixedAllocatorFree(itemPool(track, kLMPoolSmallRecords), node);
        node = next;
    }
}

// The scratch block is dropped whenever a track is linked or unlinked. The pointer is cleared so
// that the block is not used or freed again.
void releaseScratch(LMDatabase* database) {
    LMMemFree(database->scratch);
    database->scratch = nullptr;
}

// Takes the track out of the list and the id maps but frees nothing of the track itself. The ids
// must still be unchanged here, as they are the keys by which the map entries are found.
void unlink(LMTrack* track) {
    LMDatabase* database = track->database;
    // The test keeps an unsigned count at 0 from wrapping round.
    if (database->trackCount) --database->trackCount;
    if (track->previous) track->previous->next = track->next;
    else database->firstTrack = track->next;
    if (track->next) track->next->previous = track->previous;
    else database->lastTrack = track->previous;
    track->next = track->previous = nullptr;
    // While the whole database is being disposed the maps are left as they are; otherwise an entry
    // left behind would hand out a pointer to a freed track.
    if (!(database->flags & kLMDatabaseDisposing)) {
        if (track->trackID && database->trackByID) LMIntHashMapRemove(database->trackByID, track->trackID);
        if (track->persistentID && database->trackByPersistentID)
            LMIntHashMapRemove64(database->trackByPersistentID, track->persistentID);
        if (track->secondaryID && database->trackBySecondaryID)
            LMIntHashMapRemove64(database->trackBySecondaryID, track->secondaryID);
    }
    releaseScratch(database);
}

// The slot numbers index kSortSlots and the track's sortResolved, and they match the order in
// LMTrackSortSlotField, so all of these change together. A text with no sort form, such as the
// genre, gives -1.
int sortSlotOf(LMTrackText field) {
    switch (field) {
    case LMTrackText::name: return 0;
    case LMTrackText::albumName: return 1;
    case LMTrackText::artist: return 2;
    case LMTrackText::albumArtist: return 3;
    case LMTrackText::composer: return 4;
    case LMTrackText::showName: return 5;
    default: return -1;
    }
}

// Ties a sort slot to its key in the track and to the string pool that key belongs to.
struct SortSlot {
    uint32_t LMTrack::*key;
    int pool;
};
// Artist, album artist and composer share pool 76, so a key from one of these slots can be looked
// up for another. A key used with a different pool would name an unrelated text.
constexpr SortSlot kSortSlots[kLMTrackSortSlotCount] = {
    {&LMTrack::sortName, 74},        {&LMTrack::sortAlbum, 75},    {&LMTrack::sortArtist, 76},
    {&LMTrack::sortAlbumArtist, 76}, {&LMTrack::sortComposer, 76}, {&LMTrack::sortShowName, 77}};

// Does the work of all the plain text setters. `record` chooses between an announced change and a
// quiet one; both replace the text, note the edit, clear stale ordinals and derive the sort text
// again.
OSStatus replaceText(LMTrack* track, LMTrackText which, const UniChar* ustr, bool record) {
    if (!LMTrackIsValid(track)) return kLMParamErr;
    const TextField& field = fieldOf(which);
    // The extension record must be the track's own before keyOf runs, or the new key would be
    // written into the default shared by all tracks.
    bool made = field.extension == Extension::extra ? ensure(track, track->extraInfo, kLMPoolTrackExtraInfo)
              : field.extension == Extension::show  ? ensure(track, track->showInfo, kLMPoolTrackShowInfo)
                                                    : true;
    if (!made) return kLMMemFullErr;
    OSStatus status = LMStringPoolReplaceUStr(poolOf(track, field.pool), ustr, keyOf(track, field));
    LMDatabaseNoteTrackEdit(track);  // quiet changes too: readers of the texts must see them
    // Ordinals are cleared even when the replacement failed; 0 stands for no known position.
    // Artist and album artist also clear ordinal 6, the composite one, so a new artist resets both
    // ordinals 2 and 6.
    if (field.ordinal >= 0) track->sortOrdinals[field.ordinal] = 0;
    if (field.clearsComposite) track->sortOrdinals[6] = 0;
    // The album's cached comparison data rests on its tracks' album and artist texts, quiet
    // changes included.
    if (track->album && (which == LMTrackText::albumName || which == LMTrackText::artist ||
                         which == LMTrackText::albumArtist))
        track->album->sortData = 0;
    // A changed text makes its derived sort text stale; an explicit one stays. A new album or
    // artist also moves the track to its entry; a quiet change leaves that to the caller's pass.
    if (int slot = sortSlotOf(which); slot >= 0 && status == kLMNoErr) {
        if (record && which == LMTrackText::albumName) LMTrackRefreshSortAlbum(track, 0);
        else if (record && which == LMTrackText::artist) LMTrackRefreshSortArtist(track, 0);
        else LMTrackDeriveSortText(track, slot);
    }
    // Fields whose change list begins with 0 are not announced from here. A new name, for example,
    // announces ids 2 and 78, while a new comment text ends at this line with only the edit noted.
    if (status != kLMNoErr || !record || !field.changes[0]) return status;
    LMBitSet256 changes{};
    LMBitSet256AddList(&changes, field.changes);
    LMTrackNoteChanged(track, &changes);
    return kLMNoErr;
}

// One bit per location kind, so that a track's kinds fit in one byte. A kind not listed adds
// nothing. The eight bits fill the uint8_t, so a ninth kind needs a wider type here and in
// LMTrackGetLocationKinds.
uint8_t locationKindBit(LMFourCharCode kind) {
    switch (kind) {
    case LMFourCC("FILE"): return 0x1;
    case LMFourCC("MFIL"): return 0x2;
    case LMFourCC("CD  "): return 0x4;
    case LMFourCC("HTTP"): return 0x8;
    case LMFourCC("SHRD"): return 0x10;
    case LMFourCC("DWNL"): return 0x20;
    case LMFourCC("REMF"): return 0x40;
    case LMFourCC("MBUF"): return 0x80;
    default: return 0;
    }
}

// Gives a media kind from the file type alone. LMTrackGetMediaKind asks for it only when nothing
// else has given a kind, and treats 0 as still unknown.
uint32_t kindOfFileType(LMFourCharCode type) {
    switch (type) {
    case LMFourCC("PDF "): return 0x800000;
    case LMFourCC("AA  "): case LMFourCC("AAX "): case LMFourCC("M4B "): return 0x8;
    case LMFourCC("EPUB"): case LMFourCC("QAVR"): return 0x400000;
    case LMFourCC("BVA "): return 0x20000;
    case LMFourCC("VGM "): return 0x1000;
    case LMFourCC("M4R "): return 0x4000;
    default: return 0;
    }
}

}  // namespace

// Follows track->database, so it catches a null track or an invalid database but cannot detect a
// pointer to a track that has already been freed.
bool LMTrackIsValid(const LMTrack* track) { return track && LMDatabaseIsValid(track->database); }

// Grows the allocation block with the library, to about a tenth of the tracks between a floor of
// 100 and a ceiling of 2000. 999 tracks give 100, 5000 give 500, and 20009 give 2000, so there is
// no jump at either limit.
uint32_t LMTrackPoolBlockCount(uint32_t trackCount) {
    if (trackCount < 1000) return 100;
    if (trackCount <= 20009) return trackCount / 10;
    return 2000;
}

// Returns a linked track that already has a location, an album and an artist, or null with
// everything undone. A persistentID of 0 asks for a new one; any other value is taken as given,
// without a check for duplicates.
LMTrack* LMTrackCreate(LMDatabase* database, LMFourCharCode locationKind, LMAlbum* album, LMArtist* artist,
                       uint32_t dateAdded, uint64_t persistentID) {
    // The limit leaves room for one more track, so that the count never exceeds 0x7FFFFFFF.
    if (!LMDatabaseIsValid(database) || database->trackCount > 0x7FFFFFFE) return nullptr;
    uint32_t block = LMTrackPoolBlockCount(database->trackCount);
    for (int pool : {kLMPoolTracks, kLMPoolLocations, kLMPoolSmallRecords})
        (void)LMFixedAllocatorSetBlockCount(database->itemPools[pool], block);
    // Extension records get half the block size because many tracks never need one.
    for (int pool : {kLMPoolTrackExtraInfo, kLMPoolLocationExtension1})
        (void)LMFixedAllocatorSetBlockCount(database->itemPools[pool], block / 2);

    void* memory = LMFixedAllocatorAlloc(database->itemPools[kLMPoolTracks]);
    if (!memory) return nullptr;
    std::memset(memory, 0, sizeof(LMTrack));
    auto* track = new (memory) LMTrack();
    track->database = database;
    track->trackID = LMNewObjectID();
    // The three pointers must be set before anything reads the track, since the readers here
    // follow them without a null test.
    track->extraInfo = &defaultExtraInfo;
    track->showInfo = &defaultShowInfo;
    track->playInfo = &defaultPlayInfo;
    track->persistentID = persistentID ? persistentID : LMDatabaseNextPersistentID(database);
    track->revision = database->context ? database->context->libraryRevision : 0;
    // From here on a failure goes through LMTrackDispose. The linked flag is not yet set, so
    // disposal skips the broadcast and the unlinking and just takes the parts down.
    if (!LMTrackLocationCreate(track, locationKind, dateAdded)) {
        LMTrackDispose(track);
        return nullptr;
    }
    if (database->locationDeleteMark == 1) database->locationDeleteMark = 0;
    // A new track has no texts yet to be grouped by: it waits in the holding entries.
    if (album) LMAlbumRetain(album);
    else album = LMDatabaseCopyAlbumIndex(database);
    // The reference held for this call, whether retained from the caller's album or obtained from
    // the database, is given back right after the add, so the caller's own reference is
    // unaffected.
    OSStatus status = album ? LMAlbumAddTrack(track, album) : OSStatus(kLMMemFullErr);
    LMAlbumRelease(album);
    if (status == kLMNoErr) {
        if (artist) LMArtistRetain(artist);
        else artist = LMDatabaseGetCatchAllArtist(database);
        status = artist ? LMArtistAddTrack(track, artist) : OSStatus(kLMMemFullErr);
        LMArtistRelease(artist);
    }
    if (status != kLMNoErr) {
        LMTrackDispose(track);
        return nullptr;
    }
    // Linking comes last because its stamp writes the album's revision and because the list and
    // maps must not show a half-made track. Until the flag below is set, LMTrackGetMediaKind
    // answers 0.
    LMTrackLink(track);
    track->flags |= kLMTrackLinked;
    return track;
}

// Appends the track to the database's list and enters its ids in the maps that exist. An id of 0
// means none and is not entered.
void LMTrackLink(LMTrack* track) {
    if (!LMTrackIsValid(track)) return;
    LMDatabase* database = track->database;
    track->next = nullptr;
    track->previous = database->lastTrack;
    if (database->lastTrack) database->lastTrack->next = track;
    else database->firstTrack = track;
    database->lastTrack = track;
    ++database->trackCount;
    stamp(track, false);
    auto value = reinterpret_cast<uintptr_t>(track);
    // The maps hold the bare track pointer and do not own it, which is why unlink must remove the
    // entries before the memory is freed.
    if (track->trackID && database->trackByID)
        (void)LMIntHashMapFindOrInsert(database->trackByID, track->trackID, value, nullptr);
    if (track->persistentID && database->trackByPersistentID)
        (void)LMIntHashMapFindOrInsert(database->trackByPersistentID, track->persistentID, value, nullptr);
    if (track->secondaryID) {
        if (database->trackBySecondaryID)
            (void)LMIntHashMapFindOrInsert(database->trackBySecondaryID, track->secondaryID, value, nullptr);
    } else {
        LMIntHashMapDispose(database->trackBySecondaryID);
        database->trackBySecondaryID = nullptr;
    }
    releaseScratch(database);
}

// Asks the database's owner to delete the track, by the message 'tddt', instead of freeing it
// here. The track may be gone on return, so callers must not touch it afterwards. An invalid track
// counts as already deleted and gives no error.
OSStatus LMTrackRequestDelete(LMTrack* track) {
    if (!LMTrackIsValid(track)) return kLMNoErr;
    LMDatabaseMessageBlock block{};
    block.words[0] = reinterpret_cast<uintptr_t>(track);
    return LMDatabaseSendMessage(track->database, LMFourCC("tddt"), &block);
}

// Takes the track down in a fixed order: broadcast, locations, list and maps, album and artist,
// playlist entries, texts, extension records, memory. When the whole database is going, the
// locations, entries and text nodes are not handled one by one.
void LMTrackDispose(LMTrack* track) {
    if (!LMTrackIsValid(track)) return;
    LMDatabase* database = track->database;
    const bool databaseGoing = database->flags & kLMDatabaseDisposing;
    if (track->flags & kLMTrackLinked) {
        // Handlers of the broadcast and the removals below can lead back here for the same track.
        // The flag makes such a nested call return, so that the track is not freed twice.
        if (track->flags & kLMTrackDisposing) return;
        track->flags |= kLMTrackDisposing;
        stamp(track, false);
        // Sent while the track is still listed and its texts are still readable, so that listeners
        // can look at what is about to go.
        LMMessageBroadcast(&database->sender, LMFourCC("dtri"), reinterpret_cast<uintptr_t>(track));
        if (!databaseGoing) {
            for (LMTrackLocation* location = track->locations; location;) {
                // The next location is read first because the request may free the current one.
                LMTrackLocation* next = location->next;
                (void)LMTrackLocationRequestDelete(location);
                location = next;
            }
        }
        unlink(track);
    }
    (void)LMAlbumRemoveTrack(track);
    (void)LMArtistRemoveTrack(track);
    // No entry may outlive its track; marked as going, the track is not asked to be deleted
    // again as its last entry goes.
    track->flags |= kLMTrackDisposing;
    if (!databaseGoing) LMTrackRemoveEntries(track);
    if (!databaseGoing) {
        // Locations a handler kept go with their track; marked as going, the track is not asked
        // to be deleted again when its last one goes.
        track->flags |= kLMTrackDisposing;
        while (track->locations) LMTrackLocationDispose(track->locations);
        freeTextNodes(track, track->textList, true);
        track->textList = nullptr;
    }
    // The texts go before the extension records, because some of their keys are stored in those
    // records.
    LMTrackReleaseTexts(track);
    freeExtensions(track);
    // The journal of track edits must not keep a track that is gone.
    LMDatabaseNoteEdit(database);
    // The pool hands out raw memory and runs no destructor, so members such as extraProperties are
    // destroyed here. The free below uses the local `database`, because the track can no longer be
    // read.
    track->~LMTrack();
    LMFixedAllocatorFree(database->itemPools[kLMPoolTracks], track);
}

// Gives back the track's hold on its plain, sort and extension texts and sets the keys to 0, so
// that a second call releases nothing twice. The text list is not included; LMTrackDispose frees
// that separately.
void LMTrackReleaseTexts(LMTrack* track) {
    if (!LMTrackIsValid(track)) return;
    // Dropped before the early return, since this value is held by the track itself and not by a
    // string pool.
    track->extraProperties = pf::Value();
    if (track->database->flags & kLMDatabaseDisposing) return;
    for (int i = 0; i <= int(LMTrackText::text124); ++i) {
        const TextField& field = fieldOf(LMTrackText(i));
        uint32_t* key = keyOf(track, field);
        // An extension key is touched only when the record is the track's own. The shared defaults
        // hold no texts and must not be written.
        if (field.extension == Extension::none || (field.extension == Extension::extra && (track->extraInfo->flags & 1)) ||
            (field.extension == Extension::show && (track->showInfo->flags & 1))) {
            (void)LMStringPoolRelease(poolOf(track, field.pool), *key);
            *key = 0;
        }
    }
    // The sort keys are fields of the track itself, so no test of an extension record is needed.
    for (const SortSlot& sort : kSortSlots) {
        (void)LMStringPoolRelease(poolOf(track, sort.pool), track->*sort.key);
        track->*sort.key = 0;
    }
    // These keys have no row in the text table, so the loop above does not reach them. A new
    // pooled text in an extension record needs either a row there or a line here, or its bytes
    // stay held after the track is gone.
    if (track->extraInfo->flags & 1) {
        LMTrackExtraInfo* extra = track->extraInfo;
        for (auto [key, pool] : {std::pair{&extra->longText86, 11}, std::pair{&extra->longText127, 11},
                                 std::pair{&extra->text87, 12}, std::pair{&extra->podcastURL, 13},
                                 std::pair{&extra->sharedMatchText, 10}, std::pair{&extra->text26, 10}}) {
            (void)LMStringPoolRelease(poolOf(track, pool), *key);
            *key = 0;
        }
    }
    if (track->showInfo->flags & 1) {
        (void)LMStringPoolRelease(poolOf(track, 18), track->showInfo->movieInfo);
        track->showInfo->movieInfo = 0;
    }
    // With no texts left, no stored sort position can be right.
    std::memset(track->sortOrdinals, 0, sizeof track->sortOrdinals);
}

// This and the two functions below must succeed before a caller writes to the record they name.
// False means an invalid track or no memory, and then the pointer may still lead to the shared
// default.
bool LMTrackEnsureExtraInfo(LMTrack* track) {
    return LMTrackIsValid(track) && ensure(track, track->extraInfo, kLMPoolTrackExtraInfo);
}
bool LMTrackEnsureShowInfo(LMTrack* track) {
    return LMTrackIsValid(track) && ensure(track, track->showInfo, kLMPoolTrackShowInfo);
}
bool LMTrackEnsurePlayInfo(LMTrack* track) {
    return LMTrackIsValid(track) && ensure(track, track->playInfo, kLMPoolTrackPlayInfo);
}

// Points the track at the shared records without freeing anything. An allocated record still
// attached would be lost, so it suits a track whose records were never allocated or now belong
// elsewhere. No valid database is needed.
void LMTrackUseDefaultExtensions(LMTrack* track) {
    if (!track) return;
    track->extraInfo = &defaultExtraInfo;
    track->showInfo = &defaultShowInfo;
    track->playInfo = &defaultPlayInfo;
}

// The common path of announced changes. The caller changes the values first and then passes the
// ids of what changed; the ids are also collected in pendingChanges until something clears them.
void LMTrackNoteChanged(LMTrack* track, const LMBitSet256* changes) {
    if (!LMTrackIsValid(track) || !changes) return;
    // Ids that only count as statistics, ended by 0. A set made up of these alone, such as 22 with
    // 95, marks the database as changed; one other id, such as 2 for a new name, also sets it in
    // use.
    static const uint32_t kStatistics[] = {22, 23, 68, 69, 95, 93, 15, 10, 37, 124, 0};
    LMDatabase* database = track->database;
    if (LMBitSet256HasOtherThanList(changes, kStatistics)) (void)LMDatabaseSetInUse(database, true);
    else LMDatabaseMarkChanged(database);
    if (LMBitSet256Contains(changes, 15)) database->locationDeleteMark = 2;
    // Album and artist are brought up to date before the stamp, so that the revision goes to the
    // album the track points to by then, and before the broadcast, so that listeners see the
    // finished state.
    LMTrackAlbumFieldsChanged(track, changes);
    LMArtistTrackChanged(track, changes);
    stamp(track, true);
    LMBitSet256Union(&track->pendingChanges, changes);
    track->flags2 |= kLMTrack2Changed;
    // Id 9 alone, which LMTrackSetDescriptionFromLocation records, is stamped and kept but not
    // broadcast. Listeners receive a pointer to the caller's set, valid only during the call.
    if (LMBitSet256HasOtherThan(changes, 9))
        LMMessageBroadcast(&database->sender, LMFourCC("mtri"), reinterpret_cast<uintptr_t>(track),
                           reinterpret_cast<uintptr_t>(changes));
}

void LMTrackNoteChangedProperty(LMTrack* track, uint32_t property) {
    LMBitSet256 changes{};
    LMBitSet256Add(&changes, property);
    LMTrackNoteChanged(track, &changes);
}

// Makes the track's two flags follow the kind, with at most one of them set. Podcast wins: a kind
// of 0x200004 sets the podcast flag and clears the LumoraU flag.
void LMTrackApplyMediaKindFlags(LMTrack* track, uint32_t mediaKind) {
    if (!track) return;
    if (LMTrackIsValid(track)) LMDatabaseNoteTrackEdit(track);
    if (mediaKind & 0x4) {
        track->flags = (track->flags | kLMTrackPodcast) & ~kLMTrackLumoraU;
        return;
    }
    track->flags &= ~(kLMTrackPodcast | kLMTrackLumoraU);
    if (mediaKind & 0x200000) track->flags |= kLMTrackLumoraU;
}

// Answers from the stored kind, then from the cached one, and otherwise works it out and caches
// it. A nonzero `recompute` passes over the stored kind only. Although a getter, the first call
// can change flags, record property 60 and broadcast, and so can the predicates below that use it.
uint32_t LMTrackGetMediaKind(LMTrack* track, int recompute) {
    if (!LMTrackIsValid(track) || !(track->flags & kLMTrackLinked)) return 0;
    if (track->extraInfo->storedMediaKind && recompute == 0) return track->extraInfo->storedMediaKind;
    if (track->mediaKind) return track->mediaKind;
    uint32_t k = LMMediaKindFromStored(track->extraInfo->storedKindCode);
    bool applyFlags = true;
    if (LMTrackLocation* location = track->locations) {
        // A value of 2 fixes the kind at 1 and drops both flags. Any other nonzero value skips the
        // examination of the location and keeps the kind from the stored code, which may be 0.
        if (location->probeRefused == 2) {
            k = 1;
            track->flags &= ~(kLMTrackPodcast | kLMTrackLumoraU);
            applyFlags = false;
        } else if (location->probeRefused == 0) {
            // A video track whose kind does not say so gets 0x2 when its location has a store song
            // id and 0x400 when not. Kind 0x80 is left alone.
            if ((track->flags & kLMTrackHasVideo) && !(k & kVideoKinds) && !(k & 0x80))
                k |= location->storeInfo->storeSongID ? 0x2 : 0x400;
            LMFourCharCode type = LMTrackLocationGetFileType(location);
            if (type == LMFourCC("LME ")) {
                // With nothing known, or only the 0x400 just added, the result is 0x10002; any
                // other kind keeps its bits and gains 0x10000.
                k = (k & ~0x400u) == 0 ? 0x10002 : (k | 0x10000);
            } else if (type == LMFourCC("LMLP")) {
                k = k == 0 ? 0x10001 : (k | 0x10000);
            } else if (k == 0) {
                k = kindOfFileType(type);
                // A shared location may lack the video flag, so these three file types are taken
                // as 0x2 from the type alone.
                if (location->kind == LMFourCC("SHRD") &&
                    (type == LMFourCC("M4V ") || type == LMFourCC("MOV ") || type == LMFourCC("MP4 ")))
                    k |= 0x2;
            }
            if (track->flags & kLMTrackPodcast) {
                // The track's flag decides between podcast and LumoraU, whatever the stored code
                // said. 0x400 does not go together with either and turns into 0x2: a video podcast
                // at 0x400 becomes 0x404 and then 0x6.
                k = (k & ~kPodcastOrLumoraU) | 0x4;
                if (k & 0x400) k = (k & ~0x402u) | 0x2;
            } else {
                k &= ~kPodcastOrLumoraU;
                if (track->flags & kLMTrackLumoraU) {
                    k |= 0x200000;
                    if (k & 0x400) k = (k & ~0x402u) | 0x2;
                }
            }
            // 0 would mean not computed, so a track with no better answer gets 1 and is not
            // examined again at each call.
            if (k == 0) k = 1;
        }
    }
    if (applyFlags) LMTrackApplyMediaKindFlags(track, k);
    // Cached before the change is noted, because a listener may ask for the kind during the
    // broadcast and must find it here instead of starting the computation again.
    track->mediaKind = k;
    if (k) LMTrackNoteChangedProperty(track, 60);
    return k;
}

// An invalid track counts as kept out, and a shared item never does. The shared test comes first,
// so that such an item's kind is not computed for this.
bool LMTrackIsKeptOutOfLibrary(LMTrack* track) {
    if (!LMTrackIsValid(track)) return true;
    return !(track->flags & kLMTrackSharedItem) && (LMTrackGetMediaKind(track, 0) & kKeptOutOfLibrary);
}

bool LMTrackIsDisabledForPlay(const LMTrack* track) {
    return LMTrackIsValid(track) && (track->flags & kLMTrackDisabled) &&
           LMContextHonoursDisabledTracks(track->database->context) == 1;
}

// The video flag is tested first and saves computing the kind. The kind still matters for tracks
// without the flag, such as a shared M4V location.
bool LMTrackIsVideo(LMTrack* track) {
    return LMTrackIsValid(track) && ((track->flags & kLMTrackHasVideo) || (LMTrackGetMediaKind(track, 0) & kVideoKinds));
}
bool LMTrackIsPodcastOrLumoraU(LMTrack* track) { return LMTrackGetMediaKind(track, 0) & kPodcastOrLumoraU; }
bool LMTrackIsPodcast(LMTrack* track) { return LMTrackGetMediaKind(track, 0) & 0x4; }

uint8_t LMTrackGetLocationKinds(LMTrack* track) {
    if (!LMTrackIsValid(track)) return 0;
    // 0 doubles as not yet gathered, so a track without known locations is walked at each call.
    // Once filled, the byte is not refreshed here. A file and a shared location together give
    // 0x11.
    if (!track->locationKinds)
        for (LMTrackLocation* location = track->locations; location; location = location->next)
            track->locationKinds |= locationKindBit(location->kind);
    return track->locationKinds;
}

AppContext* LMTrackGetContext(const LMTrack* track) { return LMTrackIsValid(track) ? track->database->context : nullptr; }

// The first element of `ustr` is the length, and it is set to 0 first, so that a failure leaves an
// empty text and not old contents. A text in an unallocated extension record also reads as empty.
OSStatus LMTrackGetText(LMTrack* track, LMTrackText which, UniChar* ustr) {
    if (!ustr) return kLMParamErr;
    ustr[0] = 0;
    if (!LMTrackIsValid(track)) return kLMParamErr;
    const TextField& field = fieldOf(which);
    return LMStringPoolGetUStr(poolOf(track, field.pool), *keyOf(track, field), ustr);
}

// Gives the characters in place, without a copy. The caller must hold an open access on the text's
// pool and must not use the pointer once that access ends. The length counts UniChars, not bytes:
// 10 bytes give 5.
OSStatus LMTrackGetTextChars(LMTrack* track, LMTrackText which, const UniChar** characters, int32_t* length) {
    if (characters) *characters = nullptr;
    if (length) *length = 0;
    if (!LMTrackIsValid(track) || !characters || !length) return kLMParamErr;
    const TextField& field = fieldOf(which);
    const uint8_t* bytes = nullptr;
    int32_t byteLength = 0;
    OSStatus status = LMStringPoolGetBytesPtr(poolOf(track, field.pool), *keyOf(track, field), &bytes, &byteLength);
    *characters = reinterpret_cast<const UniChar*>(bytes);
    *length = byteLength / 2;
    return status;
}

// Hands out the pool and key without reading the pool. The key is not retained for the caller, so
// it stops being good when the track's text is next replaced.
OSStatus LMTrackGetTextKey(LMTrack* track, LMTrackText which, LMStringPool** pool, uint32_t* key) {
    if (!LMTrackIsValid(track) || !pool || !key) return kLMParamErr;
    const TextField& field = fieldOf(which);
    *pool = poolOf(track, field.pool);
    *key = *keyOf(track, field);
    return kLMNoErr;
}

OSStatus LMTrackSetText(LMTrack* track, LMTrackText field, const UniChar* ustr) {
    return replaceText(track, field, ustr, true);
}
// For callers that change many tracks and announce the result themselves: it records no change ids
// and does not move the track to another album or artist.
OSStatus LMTrackSetTextQuietly(LMTrack* track, LMTrackText field, const UniChar* ustr) {
    return replaceText(track, field, ustr, false);
}
OSStatus LMTrackGetName(LMTrack* track, UniChar* ustr) { return LMTrackGetText(track, LMTrackText::name, ustr); }
OSStatus LMTrackSetName(LMTrack* track, const UniChar* ustr) { return LMTrackSetText(track, LMTrackText::name, ustr); }
OSStatus LMTrackGetArtist(LMTrack* track, UniChar* ustr) { return LMTrackGetText(track, LMTrackText::artist, ustr); }
OSStatus LMTrackGetAlbum(LMTrack* track, UniChar* ustr) { return LMTrackGetText(track, LMTrackText::albumName, ustr); }
// Only mode 1 announces the change; any other mode is quiet.
OSStatus LMTrackSetGenre(LMTrack* track, const UniChar* ustr, int mode) {
    return replaceText(track, LMTrackText::genre, ustr, mode == 1);
}

// An invalid track gives a null value, while a valid one without texts gives an empty array.
pf::Value LMTrackCopyTextList(LMTrack* track) {
    if (!LMTrackIsValid(track)) return {};
    pf::Value array = LMPFArrayCreateMutable();
    for (LMTrackTextNode* node = track->textList; node; node = node->next)
        LMPFArrayAppendValue(&array, LMStringPoolCopyPFString(poolOf(track, kTextListPool), node->key,
                                                              kLMTextEncodingUnicode));
    return array;
}

// The new list is built beside the old one, so that a failure part-way keeps the old texts.
OSStatus LMTrackSetTextList(LMTrack* track, const pf::Value& array) {
    if (!LMTrackIsValid(track)) return kLMParamErr;
    // A null array stands for an empty one and clears the list.
    int64_t count = array.isNull() ? 0 : LMPFArrayGetCount(array);
    if (count > kLMTrackTextListMax) return kLMParamErr;
    LMTrackTextNode* first = nullptr;
    LMTrackTextNode** tail = &first;
    // The count is kept in 8 bits, so kLMTrackTextListMax must not exceed 255.
    uint8_t stored = 0;
    for (int64_t i = 0; i < count; ++i) {
        pf::Value element = LMPFArrayGetValueAtIndex(array, i);
        // Elements that are not strings are passed over, so the stored count can be smaller than
        // the array's.
        if (!element.isString()) continue;
        auto* node = static_cast<LMTrackTextNode*>(LMFixedAllocatorAlloc(itemPool(track, kLMPoolSmallRecords)));
        OSStatus status = node ? kLMNoErr : kLMMemFullErr;
        if (node) {
            *node = {};
            // The node joins the new list whether or not its text could be stored, so that the
            // clean-up below frees it together with the earlier ones.
            status = LMStringPoolReplacePFString(poolOf(track, kTextListPool), element, kLMTextEncodingUnicode,
                                                 &node->key);
            *tail = node;
            tail = &node->next;
        }
        if (status != kLMNoErr) {
            freeTextNodes(track, first, true);
            return kLMMemFullErr;
        }
        ++stored;
    }
    // The old texts are released only after the new ones are held, so a text that is in both lists
    // does not lose its last holder in between.
    freeTextNodes(track, track->textList, true);
    track->textList = first;
    track->textListCount = stored;
    LMDatabaseNoteTrackEdit(track);
    return kLMNoErr;
}

// Returns true only when the position really changed; the caller then records id 93, as
// LMTrackSetHasBeenPlayed does. The position is checked against the first location only.
bool LMTrackSetBookmark(LMTrack* track, uint32_t position) {
    if (!LMTrackIsValid(track) || !(track->flags & kLMTrackBookmarkable) || !track->locations) return false;
    LMTrackLocation* location = track->locations;
    if (location->kind != LMFourCC("DWNL")) {
        uint32_t duration = location->duration;
        // The end itself is allowed: with a duration of 180000, position 180000 is accepted and
        // 180001 refused. A duration of 0 accepts any position if the track is marked as having an
        // open duration, and otherwise only 0. Locations of kind 'DWNL' skip this test.
        if (position > duration && (duration != 0 || !(track->flags2 & kLMTrack2OpenDuration))) return false;
    }
    // Compared before the record is ensured, so that setting 0 on a track without play info
    // allocates nothing.
    if (position == track->playInfo->bookmark) return false;
    if (!LMTrackEnsurePlayInfo(track)) return false;
    track->playInfo->bookmark = position;
    track->playInfo->bookmarkDate = LMGetGMTDateTime();
    LMDatabaseNoteTrackEdit(track);
    return true;
}

// Adds the ids of what it changed to `changes` and announces nothing; the caller passes the set to
// LMTrackNoteChanged. False means the flag already had that value and nothing was touched.
bool LMTrackSetHasBeenPlayed(LMTrack* track, bool value, LMBitSet256* changes) {
    if (!LMTrackIsValid(track) || bool(track->flags2 & kLMTrack2Played) == value) return false;
    LMBitSet256Add(changes, 95);
    LMDatabaseNoteTrackEdit(track);
    if (value) track->flags2 |= kLMTrack2Played;
    else track->flags2 &= uint16_t(~kLMTrack2Played);
    // Marking a track as unplayed also resets its play counts and its bookmark. Ids 22 and 93 are
    // added only if those values really changed.
    if (!value) {
        if (track->playCount) {
            track->playCount = 0;
            track->playCountExtra = 0;
            LMBitSet256Add(changes, 22);
        }
        if (LMTrackSetBookmark(track, 0)) LMBitSet256Add(changes, 93);
    }
    return true;
}

namespace {

// The member pointer lets both long texts share this code and pool 11. On success the caller owns
// the text and frees it with LMMemFree; on failure after the first test the pointer is null.
OSStatus copyLongText(LMTrack* track, uint32_t LMTrackExtraInfo::*key, UniChar** text) {
    if (!text) return kLMParamErr;
    *text = nullptr;
    if (!LMTrackIsValid(track)) return kLMParamErr;
    return LMStringPoolCopyUniCString(poolOf(track, 11), track->extraInfo->*key, text);
}

// The address of the key is taken only after ensure has succeeded, so the write goes to the
// track's own record. The edit is noted but no change id is recorded.
OSStatus setLongText(LMTrack* track, uint32_t LMTrackExtraInfo::*key, const UniChar* text) {
    if (!LMTrackIsValid(track)) return kLMParamErr;
    if (!ensure(track, track->extraInfo, kLMPoolTrackExtraInfo)) return kLMMemFullErr;
    LMDatabaseNoteTrackEdit(track);
    return LMStringPoolReplaceUniCString(poolOf(track, 11), text, &(track->extraInfo->*key));
}

}  // namespace

OSStatus LMTrackCopyLongText86(LMTrack* track, UniChar** text) {
    return copyLongText(track, &LMTrackExtraInfo::longText86, text);
}
OSStatus LMTrackCopyLongText127(LMTrack* track, UniChar** text) {
    return copyLongText(track, &LMTrackExtraInfo::longText127, text);
}
OSStatus LMTrackSetLongText86(LMTrack* track, const UniChar* text) {
    return setLongText(track, &LMTrackExtraInfo::longText86, text);
}
OSStatus LMTrackSetLongText127(LMTrack* track, const UniChar* text) {
    return setLongText(track, &LMTrackExtraInfo::longText127, text);
}

void LMTrackCopyText26String(LMString* out, LMTrack* track) {
    if (!out) return;
    out->clear();
    if (!LMTrackIsValid(track)) return;
    // The flag tests come first, so that the media kind, which may have to be computed and
    // announced, is asked for only for an episode. A track that passes neither test gives an empty
    // string.
    bool shown = (track->flags & 0x2800) ||
                 ((track->flags2 & kLMTrack2Episode) && (LMTrackGetMediaKind(track, 0) & kPodcastOrLumoraU));
    if (!shown) return;
    UStr255 text;
    if (LMStringPoolGetUStr(poolOf(track, 10), track->extraInfo->text26, text) == kLMNoErr) *out = LMString(text);
}

// Stores the bytes as given, without parsing them; LMTrackGetStudio later reads them as a property
// list dictionary.
OSStatus LMTrackSetMovieInfo(LMTrack* track, const uint8_t* bytes, int32_t length) {
    if (!LMTrackIsValid(track)) return kLMParamErr;
    if (!ensure(track, track->showInfo, kLMPoolTrackShowInfo)) return kLMMemFullErr;
    LMDatabaseNoteTrackEdit(track);
    return LMStringPoolReplaceBytes(poolOf(track, 18), bytes, length, &track->showInfo->movieInfo);
}

// An empty info or a dictionary without a "studio" string succeeds with an empty text. Bytes that
// do not parse give kLMParamErr.
OSStatus LMTrackGetStudio(LMTrack* track, UniChar* ustr) {
    if (!ustr) return kLMParamErr;
    ustr[0] = 0;
    if (!LMTrackIsValid(track)) return kLMParamErr;
    LMStringPool* pool = poolOf(track, 18);
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    (void)LMStringPoolBeginAccess(pool);
    // The parser reads straight from the pool's block, so the access stays open until it is done.
    // There is no return before the access ends, because the pool refuses changes while one is
    // open.
    OSStatus status = LMStringPoolGetBytesPtr(pool, track->showInfo->movieInfo, &bytes, &length);
    if (status == kLMNoErr && length > 0) {
        pf::Value dictionary = LMPlistCreateDictionaryFromBytes(nullptr, bytes, length, 0, nullptr);
        if (dictionary.isNull()) status = kLMParamErr;
        else {
            pf::Value studio = LMPFDictionaryGetString(dictionary, pf::Value("studio"));
            if (!studio.isNull()) (void)LMPFStringGetUStr(studio, ustr);
        }
    }
    (void)LMStringPoolEndAccess(pool);
    return status;
}

void LMTrackCopyStudioString(LMString* out, LMTrack* track) {
    if (!out) return;
    out->clear();
    UStr255 studio;
    if (LMTrackGetStudio(track, studio) == kLMNoErr) *out = LMString(studio);
}

uint32_t LMTrackGetCategoryKey(const LMTrack* track) { return LMTrackIsValid(track) ? track->category : 0; }

uint32_t LMTrackGetBookmarkPosition(const LMTrack*) { return 0; }

// Uses the first location in the list, not the preferred one.
OSStatus LMTrackGetFirstLocationURL(LMTrack* track, char** text) {
    if (!text) return kLMParamErr;
    *text = nullptr;
    if (!LMTrackIsValid(track) || !track->locations) return kLMParamErr;
    return LMTrackLocationCopyURLCString(track->locations, text);
}

void LMTrackCopyTextListString(LMString* out, LMTrack* track) {
    if (!out) return;
    out->clear();
    if (!LMTrackIsValid(track)) return;
    LMString separator(", ");
    for (LMTrackTextNode* node = track->textList; node; node = node->next) {
        const uint8_t* bytes = nullptr;
        int32_t length = 0;
        if (LMStringPoolPeekBytes(poolOf(track, kTextListPool), node->key, &bytes, &length) != kLMNoErr) continue;
        if (node != track->textList) out->append(separator);
        // The pool counts bytes and LMString counts UniChars, hence the halving.
        out->append(LMString(reinterpret_cast<const UniChar*>(bytes), length / 2));
    }
}

OSStatus LMTrackGetTextListUStr(LMTrack* track, UniChar* ustr) {
    if (!ustr || !LMTrackIsValid(track)) return kLMParamErr;
    LMString text;
    LMTrackCopyTextListString(&text, track);
    text.getUStr(ustr);
    return kLMNoErr;
}

// Order matters: the same texts in another order are not equal. An invalid track equals nothing,
// not even itself.
bool LMTrackTextListsEqual(LMTrack* a, LMTrack* b) {
    if (!LMTrackIsValid(a) || !LMTrackIsValid(b) || a->textListCount != b->textListCount) return false;
    if (a == b || a->textListCount == 0) return true;
    const bool sameDatabase = a->database == b->database;
    for (LMTrackTextNode *x = a->textList, *y = b->textList; x || y; x = x->next, y = y->next) {
        if (!x || !y) return false;
        if (sameDatabase) {
            // Within one database both keys come from the same pool, so comparing keys is enough
            // as long as that pool stores equal texts once. Keys of different databases are
            // unrelated, so there the bytes are compared.
            if (x->key != y->key) return false;
            continue;
        }
        const uint8_t *xb = nullptr, *yb = nullptr;
        int32_t xl = 0, yl = 0;
        if (LMStringPoolPeekBytes(poolOf(a, kTextListPool), x->key, &xb, &xl) != kLMNoErr ||
            LMStringPoolPeekBytes(poolOf(b, kTextListPool), y->key, &yb, &yl) != kLMNoErr)
            return false;
        // The length test before memcmp keeps it from being called for empty texts, whose pointers
        // may be null.
        if (xl != yl || (xl && std::memcmp(xb, yb, size_t(xl)) != 0)) return false;
    }
    return true;
}

// A null array equals an empty one. Otherwise the elements must be equal pair by pair, in the same
// order.
bool LMPFStringArraysEqual(const pf::Value& a, const pf::Value& b) {
    int64_t count = a.isNull() ? 0 : LMPFArrayGetCount(a);
    if (count != (b.isNull() ? 0 : LMPFArrayGetCount(b))) return false;
    for (int64_t i = 0; i < count; ++i)
        if (!LMPFEqual(LMPFArrayGetValueAtIndex(a, i), LMPFArrayGetValueAtIndex(b, i))) return false;
    return true;
}

pf::Value LMTrackCopyStoreIDs(const LMTrack* track) {
    if (!LMTrackIsValid(track)) return {};
    return LMPFDictionaryGetArray(track->extraProperties, pf::Value("associated-adam-ids"));
}

bool LMTrackIsSharedMarked(const LMTrack* track) {
    // Both bits, 0x800 and 0x8, must be set; one alone is not enough.
    return LMTrackIsValid(track) && (track->flags & 0x808) == 0x808;
}

bool LMTrackHasMark(const LMTrack* track) { return LMTrackIsValid(track) && track->mark != 0; }

OSStatus LMTrackGetDatabaseRefs(const LMTrack* track, LMTrackDatabaseRef* out1, LMTrackDatabaseRef* out2) {
    if (!out1 || !out2) return kLMParamErr;
    *out1 = {};
    *out2 = {};
    return LMTrackIsValid(track) ? kLMNoErr : kLMNotOpenErr;
}

void LMTrackClearCloudState(LMTrack* track) {
    if (!LMTrackIsValid(track)) return;
    LMDatabaseNoteTrackEdit(track);
    // The two top bits survive and the lower six are cleared, so 0xC5 becomes 0xC0.
    track->cloudState &= 0xC0;
    track->cloudSubState = 0;
    track->cloudStatus = 0;
    track->cloudStatusData = 0;
}

// Local and shared add up to the total, where local means any kind other than 'SHRD'. Cloud is
// counted across both: a file and a shared location that is available in the cloud give total 2,
// local 1, shared 1, cloud 1. Each output may be null.
uint32_t LMTrackCountLocations(const LMTrack* track, uint32_t* local, uint32_t* shared, uint32_t* cloud) {
    uint32_t total = 0, localCount = 0, sharedCount = 0, cloudCount = 0;
    if (LMTrackIsValid(track)) {
        for (LMTrackLocation* location = track->locations; location; location = location->next) {
            ++total;
            if (location->kind == LMFourCC("SHRD")) ++sharedCount;
            else ++localCount;
            if (LMTrackLocationIsAvailableCloud(location)) ++cloudCount;
        }
    }
    if (local) *local = localCount;
    if (shared) *shared = sharedCount;
    if (cloud) *cloud = cloudCount;
    return total;
}

// The strongest finding wins, whatever the order of the locations: remote kind 2 ends the search,
// then comes 3, then 1 for any shared location, and 0 if there is none of these.
uint32_t LMTrackGetRemoteKind(const LMTrack* track) {
    if (!LMTrackIsValid(track)) return 0;
    bool kind3 = false, shared = false;
    for (LMTrackLocation* location = track->locations; location; location = location->next) {
        if (LMTrackLocationIsAvailableCloud(location)) {
            if (location->cloudInfo->remoteKind == 2) return 2;
            kind3 = kind3 || location->cloudInfo->remoteKind == 3;
        }
        shared = shared || location->kind == LMFourCC("SHRD");
    }
    return kind3 ? 3 : shared ? 1 : 0;
}

// True when the remote kind is 3 and every location is an available cloud one; a single local file
// makes it false.
bool LMTrackIsCloudOnly(const LMTrack* track) {
    if (LMTrackGetRemoteKind(track) != 3 || !track->locations) return false;
    for (LMTrackLocation* location = track->locations; location; location = location->next)
        if (!LMTrackLocationIsAvailableCloud(location)) return false;
    return true;
}

// The album artist wins when it is set, and the sort key comes from the same side as the returned
// key, so the two belong together. The sort key is read as it stands and is not derived first, so
// it may be 0.
uint32_t LMTrackGetGroupingArtistKey(const LMTrack* track, int* isAlbumArtist, uint32_t* sortKey) {
    if (isAlbumArtist) *isAlbumArtist = 0;
    if (sortKey) *sortKey = 0;
    if (!LMTrackIsValid(track)) return 0;
    const bool album = track->albumArtist != 0;
    if (isAlbumArtist) *isAlbumArtist = album;
    if (sortKey) *sortKey = album ? track->sortAlbumArtist : track->sortArtist;
    return album ? track->albumArtist : track->artist;
}

OSStatus LMTrackGetGroupingArtist(LMTrack* track, UniChar* ustr) {
    OSStatus status = LMTrackGetText(track, LMTrackText::albumArtist, ustr);
    // With a null `ustr` the first call already fails, so the length is not read through a null
    // pointer.
    if (status == kLMNoErr && ustr[0] > 0) return kLMNoErr;
    return LMTrackGetText(track, LMTrackText::artist, ustr);
}

// Works only between two tracks of the same database. The old track may be gone on return, since a
// track left without locations is asked to be deleted.
OSStatus LMTrackLocationMoveToTrack(LMTrackLocation* location, LMTrack* survivor) {
    if (!location || !LMTrackIsValid(location->track) || !LMTrackIsValid(survivor)) return kLMParamErr;
    LMTrack* from = location->track;
    if (from == survivor || from->database != survivor->database) return kLMParamErr;
    const LMFourCharCode shared = LMFourCC("SHRD");
    // When the first location that is not shared joins a track that had only shared ones, the
    // preferred choice made among those is reset.
    if (survivor->database->state == 6 && survivor->locations && location->kind != shared) {
        bool allShared = true;
        for (LMTrackLocation* l = survivor->locations; l; l = l->next) allShared = allShared && l->kind == shared;
        if (allShared && LMTrackFindPreferredLocation(survivor)) (void)LMTrackResetPreferredLocation(survivor);
    }
    // The first location is the one used for the media kind, the bookmark limit and the URL, so
    // one that is not shared goes ahead of a leading shared one.
    const bool atFront = survivor->locations && survivor->locations->kind == shared && location->kind != shared;
    LMTrackLocationDetach(location);
    LMTrackLocationAttach(location, survivor, atFront);
    if (!from->locations) (void)LMTrackRequestDelete(from);
    return kLMNoErr;
}

OSStatus LMTrackMergeInto(LMTrack* track, LMTrack* survivor) {
    if (!LMTrackIsValid(track) || !LMTrackIsValid(survivor) || track == survivor ||
        track->database != survivor->database)
        return kLMParamErr;
    LMMediaInfo* info = LMMediaInfoBlockCreate();
    if (!info) return kLMMemFullErr;
    // The larger play statistics and rating of the two.
    info->basic.maskA = 0x2000000 | 0x4000000 | 0x1000000;
    // The larger value is taken, not the sum: 12 and 5 plays give 12. The survivor's own values
    // take part, so the merge never lowers them.
    info->basic.playCount = std::max(track->playCount, survivor->playCount);
    info->basic.datePlayed = std::max(track->datePlayed, survivor->datePlayed);
    info->basic.rating = std::max(track->rating, survivor->rating);
    info->extended.maskE1 = 0x100 | 0x200;
    info->extended.skipCount = std::max(track->skipCount, survivor->skipCount);
    info->extended.lastSkipDate = std::max(track->lastSkipDate, survivor->lastSkipDate);
    const bool played = track->flags2 & kLMTrack2Played;
    // The merged track goes once its last location has moved: nothing of it is read after this.
    if (track->locations) (void)LMTrackLocationMoveToTrack(track->locations, survivor);
    OSStatus status = LMTrackApplyMediaInfo(survivor, &info->basic, &info->extended, nullptr, kLMMediaInfoNoOrganize,
                                            nullptr, nullptr, nullptr);
    stamp(survivor, true);
    // The played flag is only ever added: an unplayed track merged into a played one leaves the
    // survivor played.
    if (played && !(survivor->flags2 & kLMTrack2Played)) {
        survivor->flags2 |= kLMTrack2Played;
        LMTrackNoteChangedProperty(survivor, 95);
    }
    LMMediaInfoBlockDispose(info);
    return status;
}

// Stores a text describing the location's kind. With several locations the preferred one is
// described, or failing that the one chosen for playback.
void LMTrackSetDescriptionFromLocation(LMTrack* track, int mode) {
    if (!LMTrackIsValid(track) || !track->locations) return;
    LMTrackLocation* location = track->locations;
    if (location->next) {
        location = LMTrackFindPreferredLocation(track);
        if (!location) location = LMTrackChoosePlaybackLocation(track);
    }
    UStr255 text;
    if (LMTrackLocationGetKindDescription(location, text, nullptr) != kLMNoErr) return;
    const uint32_t before = track->description;
    if (LMStringPoolReplaceUStr(poolOf(track, 5), text, &track->description) != kLMNoErr) return;
    // A different key is taken as the sign of a changed text. Only mode 1 records the change, and
    // since it is id 9 alone, LMTrackNoteChanged does not broadcast it.
    if (track->description != before && mode == 1) LMTrackNoteChangedProperty(track, 9);
}

// The reverse of sortSlotOf: slot 3 gives albumArtist, and sortSlotOf(albumArtist) gives 3.
LMTrackText LMTrackSortSlotField(LMTrackSortSlot slot) {
    static constexpr LMTrackText fields[kLMTrackSortSlotCount] = {
        LMTrackText::name,        LMTrackText::albumName, LMTrackText::artist,
        LMTrackText::albumArtist, LMTrackText::composer,  LMTrackText::showName};
    return fields[int(slot)];
}

namespace {

// Sort texts are derived on first use. A nonzero state means the slot is settled and is left
// alone, which keeps an explicit sort text.
void resolveSortSlot(LMTrack* track, LMTrackSortSlot slot) {
    if (track->sortResolved[int(slot)] == 0) LMTrackDeriveSortText(track, int(slot));
}

LMStringPool* sortPoolOf(LMTrack* track, LMTrackSortSlot slot) { return poolOf(track, kSortSlots[int(slot)].pool); }
uint32_t sortKeyOf(const LMTrack* track, LMTrackSortSlot slot) { return track->*kSortSlots[int(slot)].key; }

}  // namespace

// Derives the slot's text first if needed, so it may change the pool and must not be called while
// an access to that pool is open. An empty result means there is no sort text of its own;
// LMTrackGetEffectiveSortText then falls back to the plain text.
OSStatus LMTrackGetSortText(LMTrack* track, LMTrackSortSlot slot, UniChar* ustr) {
    if (!ustr) return kLMParamErr;
    ustr[0] = 0;
    if (!LMTrackIsValid(track)) return kLMParamErr;
    resolveSortSlot(track, slot);
    return LMStringPoolGetUStr(sortPoolOf(track, slot), sortKeyOf(track, slot), ustr);
}

void LMTrackCopySortTextString(LMString* out, LMTrack* track, LMTrackSortSlot slot) {
    if (!out) return;
    out->clear();
    UStr255 text;
    if (LMTrackGetSortText(track, slot, text) == kLMNoErr) *out = LMString(text);
}

// Returns the key as it stands, without deriving the slot first, unlike LMTrackGetSortText.
OSStatus LMTrackGetSortTextKey(LMTrack* track, LMTrackSortSlot slot, LMStringPool** pool, uint32_t* key) {
    if (!LMTrackIsValid(track) || !pool || !key) return kLMParamErr;
    *pool = sortPoolOf(track, slot);
    *key = sortKeyOf(track, slot);
    return kLMNoErr;
}

// Reads under the caller's open access, during which the pool accepts no change, so nothing is
// derived here. A slot that must be up to date has to be resolved before the access begins.
OSStatus LMTrackGetSortTextChars(LMTrack* track, LMTrackSortSlot slot, const UniChar** characters, int32_t* length) {
    if (characters) *characters = nullptr;
    if (length) *length = 0;
    if (!LMTrackIsValid(track) || !characters || !length) return kLMParamErr;
    const uint8_t* bytes = nullptr;
    int32_t byteLength = 0;
    OSStatus status = LMStringPoolGetBytesPtr(sortPoolOf(track, slot), sortKeyOf(track, slot), &bytes, &byteLength);
    *characters = reinterpret_cast<const UniChar*>(bytes);
    *length = byteLength / 2;
    return status;
}

OSStatus LMTrackGetEffectiveSortText(LMTrack* track, LMTrackSortSlot slot, UniChar* ustr) {
    OSStatus status = LMTrackGetSortText(track, slot, ustr);
    // An empty sort text counts as none, so a track whose name has no sort form of its own gives
    // the name itself.
    if (status == kLMNoErr && ustr[0] > 0) return kLMNoErr;
    return LMTrackGetText(track, LMTrackSortSlotField(slot), ustr);
}

void LMTrackCopyEffectiveSortTextString(LMString* out, LMTrack* track, LMTrackSortSlot slot) {
    if (!out) return;
    out->clear();
    UStr255 text;
    if (LMTrackGetEffectiveSortText(track, slot, text) == kLMNoErr) *out = LMString(text);
}

// The fallback reads from another pool, so the caller needs an open access on both the slot's sort
// pool and the plain text's pool.
OSStatus LMTrackGetEffectiveSortTextChars(LMTrack* track, LMTrackSortSlot slot, const UniChar** characters,
                                          int32_t* length) {
    OSStatus status = LMTrackGetSortTextChars(track, slot, characters, length);
    if (status == kLMNoErr && *length > 0) return kLMNoErr;
    return LMTrackGetTextChars(track, LMTrackSortSlotField(slot), characters, length);
}

OSStatus LMTrackSetSortText(LMTrack* track, LMTrackSortSlot slot, const UniChar* ustr) {
    return LMTrackSetSortTextWithState(track, int(slot), ustr, 1);
}

// The text is static and has no terminating zero, so it must be used with its length, 15.
const UniChar* LMVariousArtistsText(int32_t* length) {
    static const UniChar text[] = {'V', 'a', 'r', 'i', 'o', 'u', 's', ' ', 'A', 'r', 't', 'i', 's', 't', 's'};
    if (length) *length = int32_t(sizeof text / sizeof text[0]);
    return text;
}

namespace {

// Case is ignored, so "various artists" matches as well.
bool isVariousArtistsText(const UniChar* characters, int32_t length) {
    int32_t variousLength = 0;
    const UniChar* various = LMVariousArtistsText(&variousLength);
    return LMUniEqual(characters, length, various, variousLength, kLMCompareFlagCaseInsensitive);
}

// The various flag is a property of the artist's own text, whichever form is given: a sort
// text of its own does not make "Various Artists" anyone else.
template <typename Get>
OSStatus groupingArtistChars(LMTrack* track, Get get, const UniChar** characters, int32_t* length, bool* various) {
    if (!characters || !length) return kLMParamErr;
    if (various) *various = false;
    // `get` is called with true for the album artist and, when that fails or is empty, with false
    // for the artist. `various` stays false when the album artist supplies the text.
    OSStatus status = get(true, characters, length);
    if (status == kLMNoErr && *length > 0) return kLMNoErr;
    status = get(false, characters, length);
    if (status == kLMNoErr && various) {
        // The artist's plain text is read even when `get` returned a sort text, so its pool needs
        // an open access too.
        const UniChar* artist = nullptr;
        int32_t artistLength = 0;
        *various = LMTrackGetTextChars(track, LMTrackText::artist, &artist, &artistLength) == kLMNoErr &&
                   isVariousArtistsText(artist, artistLength);
    }
    return status;
}

}  // namespace

OSStatus LMTrackGetGroupingArtistChars(LMTrack* track, const UniChar** characters, int32_t* length, bool* various) {
    return groupingArtistChars(
        track, [track](bool albumArtist, const UniChar** c, int32_t* n) {
            return LMTrackGetTextChars(track, albumArtist ? LMTrackText::albumArtist : LMTrackText::artist, c, n);
        },
        characters, length, various);
}

// The same choice as LMTrackGetGroupingArtistChars, but each side gives its sort text when it has
// one. Sort and plain text pools of both artists must be open for access.
OSStatus LMTrackGetGroupingSortArtistChars(LMTrack* track, const UniChar** characters, int32_t* length,
                                           bool* various) {
    return groupingArtistChars(
        track, [track](bool albumArtist, const UniChar** c, int32_t* n) {
            return LMTrackGetEffectiveSortTextChars(
                track, albumArtist ? LMTrackSortSlot::albumArtist : LMTrackSortSlot::artist, c, n);
        },
        characters, length, various);
}

// Tries four texts in order: the album artist's sort text, the album artist, the artist's sort
// text, the artist. An album artist without a sort text therefore still comes before an artist
// that has one.
OSStatus LMTrackGetGroupingSortArtist(LMTrack* track, UniChar* ustr) {
    OSStatus status = LMTrackGetEffectiveSortText(track, LMTrackSortSlot::albumArtist, ustr);
    if (status == kLMNoErr && ustr[0] > 0) return kLMNoErr;
    return LMTrackGetEffectiveSortText(track, LMTrackSortSlot::artist, ustr);
}
