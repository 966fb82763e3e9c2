/*
 * Builds, announces, messages, searches and tears down the library databases linked from an
 * AppContext. Requests to a database go through LMDatabaseSendMessage to its installed handler,
 * with LMDatabaseDefaultHandler supplying the standard answers; news goes the other way, through
 * the senders of the database and the context. Creation and disposal are mirror images whose order
 * matters, since the handler, the playlists and the tracks all need the record whole while they
 * are let go. Edits to playlists and tracks draw on one counter per database, and a small ring of
 * recent track edits lets a reader catch up without a full reading. The idle pass walks the list
 * and drives playlists and smart refreshes through the same messages.
 */
#include "mediacore/library/LMDatabase.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMAlbum.h"
#include "mediacore/library/LMArtist.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMIntHashMap.h"
#include "mediacore/library/LMLibraryFolders.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/library/LMTrackLocationCodecs.h"
#include "mediacore/runtime/LMStrUtilities.h"
#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMFixedAllocator.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMSystemInfo.h"
#include "mediacore/sharing/LMShRemoteLibraryInfo.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kInitialPoolBlock = 100;

// Pools 24 to 73 and the nine listed ones are created without the counted flag. So 10 and 75 are
// counted, while 30 and 74 are not.
constexpr bool countedPool(int index) {
    switch (index) {
    case 0: case 7: case 9: case 11: case 12: case 16: case 18: case 19: case 74:
        return false;
    default:
        return index < 24 || index > 73;
    }
}

// Sizes the allocator made for each pool index at creation. An index without a record type here
// gets 8-byte items, so a pool that is to hold a larger record needs its own case.
uint32_t itemSize(int pool) {
    switch (pool) {
    case kLMPoolTracks: return sizeof(LMTrack);
    case kLMPoolLocations: return sizeof(LMTrackLocation);
    case kLMPoolTrackExtraInfo: return sizeof(LMTrackExtraInfo);
    case kLMPoolTrackShowInfo: return sizeof(LMTrackShowInfo);
    case kLMPoolTrackPlayInfo: return sizeof(LMTrackPlayInfo);
    case kLMPoolSmallRecords: return sizeof(LMTrackTextNode);
    case kLMPoolLocationExtension1: return sizeof(LMTrackLocationStoreInfo);
    case kLMPoolLocationExtension2: return sizeof(LMTrackLocationMediaInfo);
    case kLMPoolLocationExtension3: return sizeof(LMTrackLocationCloudInfo);
    case kLMPoolAlbumEntries: return sizeof(LMAlbum);
    case kLMPoolArtistEntries: return sizeof(LMArtist);
    default: return sizeof(uint64_t);
    }
}

// Indexed by state, 0 to 6. The last code, "tdld", is also the handler message that moves a
// database into state 6.
const LMFourCharCode kStateBroadcasts[7] = {LMFourCC("tdlf"), LMFourCC("tdau"), LMFourCC("tdun"), LMFourCC("tddL"),
                                            LMFourCC("tdlo"), LMFourCC("tdpp"), LMFourCC("tdld")};

// Adds at the tail, so searches by kind meet databases in the order they joined. The walk also
// stops at the database itself, so a second call changes nothing and cannot make the list
// circular.
void appendToContext(LMDatabase* database) {
    LMDatabase** tail = &database->context->firstDatabase;
    while (*tail && *tail != database) tail = &(*tail)->next;
    if (!*tail) *tail = database;
}

// Does nothing for a database that is not in the list, such as a "temp" one that was not
// published, so disposal need not ask first.
void unlinkFromContext(LMDatabase* database) {
    if (!database->context) return;
    for (LMDatabase** at = &database->context->firstDatabase; *at; at = &(*at)->next) {
        if (*at == database) {
            *at = database->next;
            database->next = nullptr;
            return;
        }
    }
}

// Compares the same byte range of two raw blocks given by address. No length is checked: the
// callers below can read up to byte 64332 (64330 + 2), so both blocks must reach that far.
bool differs(uintptr_t a, uintptr_t b, size_t offset, size_t length) {
    return std::memcmp(reinterpret_cast<const uint8_t*>(a) + offset, reinterpret_cast<const uint8_t*>(b) + offset,
                       length) != 0;
}

// What a database does with the context's broadcasts.
void contextMessage(LMFourCharCode code, uintptr_t argument1, uintptr_t argument2, uintptr_t, void* refcon) {
    auto* database = static_cast<LMDatabase*>(refcon);
    if (!LMDatabaseIsValid(database)) return;
    if (code == LMFourCC("cpnm") || code == LMFourCC("dpls")) {
        LMDatabaseReleaseCachedBlocks(database);
    } else if (code == LMFourCC("remp")) {
        // The argument is the address of the asker's answer byte. It is only set, not cleared, so
        // one database with a remote region is enough for a yes and another cannot undo it.
        if (database->remoteRegion.addressFamily != 0 && argument1) *reinterpret_cast<uint8_t*>(argument1) = 1;
    } else if (code == LMFourCC("upch") && argument1 && argument2) {
        // The two tests are independent: one change of settings can both re-sort the playlists and
        // send them notice 11002.
        if (differs(argument1, argument2, 14084, 392) || differs(argument1, argument2, 2488, 1))
            for (LMPlaylist* p = database->rootPlaylist; p; p = LMPlaylistGetNext(p)) LMPlaylistResortAndAnnounce(p);
        if (differs(argument1, argument2, 10296, 1) || differs(argument1, argument2, 64330, 2))
            for (LMPlaylist* p = database->rootPlaylist; p; p = LMPlaylistGetNext(p)) LMPlaylistNotifyChange(p, 11002);
    }
}

constexpr OSStatus kLMVolumeUnknownErr = -35;

// The media folder as the database's own handler gives it.
OSStatus mediaFolderOf(LMDatabase* database, LMFileRef* folder) {
    // The block starts zeroed, so the build flag is off and the default handler copies the
    // context's media folder to the place word 7 points to.
    LMDatabaseMessageBlock request{};
    request.words[0] = 1;
    request.words[7] = reinterpret_cast<uintptr_t>(folder);
    return LMDatabaseSendMessage(database, LMFourCC("tdfl"), &request);
}

// Another location naming the same media, for duplicate detection.
LMTrackLocation* findSameMedia(LMDatabase* database, LMTrackLocation* location) {
    // A null result means no match or that none could be looked for: an invalid location, a failed
    // preparation and an unreadable type record all end the same way.
    if (!LMTrackLocationIsValid(location)) return nullptr;
    LMTrack* track = location->track;
    const LMFourCharCode http = LMFourCC("HTTP");
    // Ordinary tracks are matched by comparing type records across the whole database. Shared
    // items take the second path, by store song ID and match text.
    if (!(track->flags & kLMTrackSharedItem)) {
        if (LMTrackLocationPrepare(location, 2) != kLMNoErr) return nullptr;
        LMTrackLocationTypeRecord key{}, other{};
        if (LMTrackLocationCopyTypeRecord(location->kind, location, &key) != kLMNoErr) return nullptr;
        for (LMTrackLocation* l = LMDatabaseGetFirstTrackLocation(database); l; l = LMTrackLocationGetNextInDatabase(l)) {
            // The location itself is passed over, since it would match its own record. One whose
            // type record cannot be copied is skipped without ending the search.
            if (l == location || LMTrackLocationCopyTypeRecord(l->kind, l, &other) != kLMNoErr) continue;
            if (LMTrackLocationPayloadEqual(location->kind, &key, l->kind, &other)) return l;
        }
        return nullptr;
    }
    if (location->kind != http) return nullptr;
    // Lengths start at 0, and two empty texts count as equal without a memcmp, so two shared items
    // with no match text are paired on the song ID alone.
    const uint8_t* text = nullptr;
    int32_t length = 0;
    (void)LMStringPoolPeekBytes(&database->stringPools[10], track->extraInfo->sharedMatchText, &text, &length);
    const uint64_t songID = location->storeInfo->storeSongID;
    for (LMTrack* t = database->firstTrack; t; t = t->next) {
        if (!(t->flags & kLMTrackSharedItem)) continue;
        for (LMTrackLocation* l = t->locations; l; l = l->next) {
            if (l == location || l->kind != http || l->storeInfo->storeSongID != songID) continue;
            const uint8_t* otherText = nullptr;
            int32_t otherLength = 0;
            (void)LMStringPoolPeekBytes(&database->stringPools[10], t->extraInfo->sharedMatchText, &otherText,
                                        &otherLength);
            if (otherLength == length && (length == 0 || std::memcmp(text, otherText, size_t(length)) == 0)) return l;
        }
    }
    return nullptr;
}

// The text a location is shown by: a file's path, a URL, else nothing. Shared items and discs
// show their library playlist's name, which the playlist code gives (empty until then).
OSStatus displayTextOf(LMTrackLocation* location, UniChar* text) {
    // Starts empty so that the test at the end can tell whether a case below filled it in.
    text[0] = 0;
    // The status is kept, not returned at once, because a file that cannot be prepared may still
    // be shown from its stored URL.
    const OSStatus prepared = LMTrackLocationPrepare(location, 0);
    const bool usable = location->state == 1;
    switch (location->kind) {
    case LMFourCC("FILE"): {
        LMFileRef root{};
        // Tried in order: a usable location, its volume root, then the path below that root. When
        // one of them fails, the stored URL is used with its percent escapes removed.
        if (!usable || LMFileRefGetVolumeRoot(&location->payload.file.file, &root) != kLMNoErr ||
            LMFileRefGetHFSPath(&location->payload.file.file, &root, text) != kLMNoErr) {
            UStr255 stored;
            if (LMTrackLocationGetURLUStr(location, stored) == kLMNoErr) (void)LMUStrRemovePercentEscapes(stored, text);
        }
        break;
    }
    case LMFourCC("HTTP"):
        if (usable) (void)LMTrackLocationGetURLUStr(location, text);
        break;
    case LMFourCC("CD  "): case LMFourCC("SHRD"):
        // A disc or a shared library is shown by the name of the source it belongs to.
        if (usable) (void)LMPlaylistGetName(LMDatabaseGetLibraryPlaylist(location->track->database), text);
        break;
    default:
        break;
    }
    // The preparation error is reported only when there is no text to show. A prepared location
    // without text gives an empty string and no error.
    return text[0] == 0 && prepared != kLMNoErr ? prepared : kLMNoErr;
}

OSStatus defaultHandlerProc(LMDatabase* database, LMFourCharCode message, void* block, uintptr_t) {
    return LMDatabaseDefaultHandler(database, message, block);
}

// Ends the in-use state once: the flag is cleared first, so a second call, or one made by the
// handler during "tdrl", returns at the first line.
void releaseInUse(LMDatabase* database) {
    if (!(database->flags & kLMDatabaseInUse)) return;
    database->flags &= ~(kLMDatabaseInUse | kLMDatabaseChanged);
    // Without this test a count of 0 would wrap to 65535.
    if (database->inUseCount == 0) return;
    // "tdrl" goes out only when the last use ends: a count of 1 falls to 0 and sends it, a count
    // of 3 falls to 2 and sends nothing.
    uint16_t before = database->inUseCount--;
    if (before == 1) (void)LMDatabaseSendMessage(database, LMFourCC("tdrl"), nullptr);
}

// Frees everything the record owns, then the record. It also serves a creation that stopped
// part-way, so pools and maps may not exist yet.
void freeRecord(LMDatabase* database) {
    for (int i : {0, 1, 2, 3, 4, 5, 6, 9, 10}) {
        LMFixedAllocatorDispose(database->itemPools[i]);
        database->itemPools[i] = nullptr;
    }
    // The tag tells which string pools were set up; after a failed creation the later ones are
    // still zero.
    for (LMStringPool& pool : database->stringPools)
        if (pool.tag == kLMStringPoolTag) (void)LMStringPoolDispose(&pool);
    for (LMIntHashMap** map : {&database->trackByID, &database->trackByPersistentID, &database->trackByRemoteID,
                               &database->trackBySecondaryID, &database->locationIndex}) {
        LMIntHashMapDispose(*map);
        *map = nullptr;
    }
    LMMemFree(database->scratch);
    database->scratch = nullptr;
    LMDatabaseReleaseCachedBlocks(database);
    LMDatabaseDisposeLocationIndexes(database);
    // Item pools 7 and 8 go after the cached blocks and location indexes have been released, so
    // those calls still find them in place.
    for (int i : {7, 8}) {
        LMFixedAllocatorDispose(database->itemPools[i]);
        database->itemPools[i] = nullptr;
    }
    for (auto& info : database->remoteInfo) info.reset();
    // The record was built by placement new in memory from LMMemAllocClear, so its destructor is
    // called by hand and the memory returned with LMMemFree. The zeroing between them wipes the
    // tag.
    database->~LMDatabase();
    std::memset(static_cast<void*>(database), 0, sizeof *database);
    LMMemFree(database);
}

// Undoes a creation that failed part-way; nothing was announced yet.
void disposeHalfMade(LMDatabase* database) {
    unlinkFromContext(database);
    // Creation may have failed before either of these was initialised, hence the checks.
    if (LMMessageSenderIsValid(&database->sender)) LMMessageSenderDispose(&database->sender);
    if (LMMessageReceiverIsValid(&database->receiver)) LMMessageReceiverDispose(&database->receiver);
    freeRecord(database);
}

// Every entry that shows the location's track, and the entry after each (the end of its list
// has none), is told; the entries are gathered first, since a listener may change the chain.
void notifyEntriesShowing(LMTrackLocation* location) {
    std::vector<LMPlaylistEntry*> entries;
    // Drops nulls and repeats. If a track stands twice in a row as entries A and B, followed by C,
    // the walk offers A, B, B, C and each is told once.
    auto add = [&](LMPlaylistEntry* entry) {
        if (entry && std::find(entries.begin(), entries.end(), entry) == entries.end()) entries.push_back(entry);
    };
    for (LMPlaylistEntry* entry = location->track->entries; entry; entry = entry->nextOfTrack) {
        add(entry);
        add(entry->next);
    }
    for (LMPlaylistEntry* entry : entries) LMPlaylistEntryNotify(entry, reinterpret_cast<uintptr_t>(location));
}

}  // namespace

// Checks the tag only, so a non-null pointer must still lead to readable memory.
bool LMDatabaseIsValid(const LMDatabase* database) { return database && database->tag == kLMDatabaseTag; }

OSStatus LMDatabaseCreate(AppContext* context, LMFourCharCode kind, LMDatabase** out) {
    if (out) *out = nullptr;
    if (!context || !out) return kLMParamErr;
    void* memory = LMMemAllocClear(sizeof(LMDatabase));
    if (!memory) return kLMMemFullErr;
    auto* database = new (memory) LMDatabase();
    database->tag = kLMDatabaseTag;
    database->context = context;
    database->objectID = LMNewObjectID();
    database->handler = defaultHandlerProc;
    database->kind = kind;
    if (kind == LMFourCC("srvr")) database->flags |= kLMDatabaseServer;
    database->persistentID = LMGenerateUniqueID(nullptr);
    database->nextPersistentID = LMGenerateUniqueID(nullptr);
    if (!context->remoteContext) database->options |= 0x2;
    database->useSequence = 100;
    database->activityStamp = context->activityCounter;
    // A "temp" database stays out of the list, and so out of searches and the idle pass, until
    // LMDatabasePublish adds it.
    if (kind != LMFourCC("temp")) appendToContext(database);

    // Each step runs only while the status is clean, so the first failure skips the rest and one
    // cleanup serves them all. The receiver must be initialised before it joins the context's
    // sender, since broadcasts can reach contextMessage from then on.
    OSStatus status = LMMessageSenderInit(&database->sender);
    if (status == kLMNoErr) status = LMMessageReceiverInit(&database->receiver, contextMessage, database);
    if (status == kLMNoErr) status = LMMessageSenderAddReceiver(&context->sender, &database->receiver);
    for (int i = 0; status == kLMNoErr && i < kLMDatabaseStringPoolCount; ++i)
        status = LMStringPoolInitRecord(&database->stringPools[i], countedPool(i) ? kLMStringPoolCounted : 0);
    for (int i = 0; status == kLMNoErr && i < kLMDatabaseItemPoolCount; ++i)
        status = LMFixedAllocatorCreate(itemSize(i), kInitialPoolBlock, &database->itemPools[i]);
    if (status != kLMNoErr) {
        disposeHalfMade(database);
        return status;
    }
    *out = database;
    return kLMNoErr;
}

void LMDatabaseSetHandler(LMDatabase* database, LMDatabaseHandler handler, uintptr_t refcon) {
    if (!LMDatabaseIsValid(database)) return;
    database->handler = handler ? handler : defaultHandlerProc;
    // Falling back to the default handler also drops the refcon, which belonged to the handler
    // being replaced.
    database->handlerRefcon = handler ? refcon : 0;
}

void LMDatabasePublish(LMDatabase* database) {
    if (!LMDatabaseIsValid(database)) return;
    // Other kinds joined the list at creation and are only announced here; a "temp" database is
    // listed now and not announced.
    if (database->kind == LMFourCC("temp")) {
        appendToContext(database);
        return;
    }
    LMMessageBroadcast(&database->context->sender, LMFourCC("apat"), reinterpret_cast<uintptr_t>(database));
}

// LMDatabaseDispose sends "tdao" again itself, so a handler can see it twice for one closing.
void LMDatabaseSendWillClose(LMDatabase* database) { (void)LMDatabaseSendMessage(database, LMFourCC("tdao"), nullptr); }

void LMDatabaseDispose(LMDatabase* database) {
    if (!LMDatabaseIsValid(database)) return;
    // Copied out now because the closing "aprT" broadcast comes after the record is freed; it
    // carries the object ID and kind instead of a pointer.
    AppContext* context = database->context;
    const bool temporary = database->kind == LMFourCC("temp");
    const uint32_t objectID = database->objectID;
    const LMFourCharCode kind = database->kind;

    (void)LMDatabaseSendMessage(database, LMFourCC("tdao"), nullptr);
    // Set between "tdao" and "tdad", so the handler finds the mark during the second. The idle
    // pass leaves marked databases alone.
    database->flags |= kLMDatabaseDisposing;
    (void)LMDatabaseSendMessage(database, LMFourCC("tdad"), nullptr);
    // Goes out while the database is still listed and its playlists and tracks are in place, so
    // receivers can still read it.
    if (!temporary) LMMessageBroadcast(&context->sender, LMFourCC("aprt"), reinterpret_cast<uintptr_t>(database));
    unlinkFromContext(database);
    while (database->rootPlaylist) {
        LMPlaylist* root = database->rootPlaylist;
        LMPlaylistDispose(root, false);
        // A root that is still first after its disposal is stepped over; otherwise this loop would
        // not end.
        if (database->rootPlaylist == root) database->rootPlaylist = root->nextSibling;  // a refusing playlist
    }
    (void)LMDatabaseSendMessage(database, LMFourCC("tdcl"), nullptr);
    // May send "tdrl" to the handler, so it has to come before the record is freed.
    releaseInUse(database);
    LMMessageSenderDispose(&database->sender);
    LMMessageReceiverDispose(&database->receiver);
    // Only texts, platform handles and other resources are let go here. The records themselves
    // stay, which keeps the next pointers readable, and their memory goes with the item pools in
    // freeRecord.
    for (LMTrack* track = database->firstTrack; track; track = track->next) {
        LMTrackReleaseTexts(track);
        for (LMTrackLocation* location = track->locations; location; location = location->next) {
            LMTrackLocationReleasePlatformHandle(location);
            LMTrackLocationReleaseResources(location);
        }
    }
    database->trackCount = 0;
    database->firstTrack = database->lastTrack = nullptr;
    // The cache never outlives its database, whatever became of its main-library flag.
    if (context->mainDatabase == database) context->mainDatabase = nullptr;
    freeRecord(database);
    if (!temporary) LMMessageBroadcast(&context->sender, LMFourCC("aprT"), objectID, kind);
}

OSStatus LMDatabaseSendMessage(LMDatabase* database, LMFourCharCode message, void* block) {
    if (!LMDatabaseIsValid(database)) return kLMParamErr;
    // The handler's status is the result, so a custom handler decides the answer even to messages
    // the default one knows.
    return database->handler(database, message, block, database->handlerRefcon);
}

OSStatus LMDatabaseDefaultHandler(LMDatabase* database, LMFourCharCode message, void* block) {
    if (!LMDatabaseIsValid(database)) return kLMParamErr;
    // Stays null when no block came, so a case that needs words can refuse with a parameter error.
    auto* words = block ? static_cast<LMDatabaseMessageBlock*>(block)->words : nullptr;
    switch (message) {
    // Accepted with nothing to do. The group after it has no built-in answer and says so with
    // kLMUnimplementedErr, while an unknown code ends in kLMParamErr.
    case LMFourCC("tdao"): case LMFourCC("tdad"): case LMFourCC("tdcl"): case LMFourCC("tdrt"):
    case LMFourCC("tdrl"): case LMFourCC("tdid"): case LMFourCC("tddh"): case LMFourCC("tdut"):
    case LMFourCC("tdul"):
    case LMFourCC("tdat"): case LMFourCC("tdbS"): case LMFourCC("tdbc"): case LMFourCC("tdbd"):
    case LMFourCC("tdbf"): case LMFourCC("tdbs"): case LMFourCC("tdcf"): case LMFourCC("tddS"):
    case LMFourCC("tddd"): case LMFourCC("tddl"): case LMFourCC("tdds"): case LMFourCC("tdec"):
    case LMFourCC("tdnp"): case LMFourCC("tdpa"): case LMFourCC("tdpr"): case LMFourCC("tdtf"):
    case LMFourCC("tdtr"): case LMFourCC("tdvf"):
        return kLMNoErr;
    case LMFourCC("tddc"): case LMFourCC("tdde"): case LMFourCC("tddv"): case LMFourCC("tdff"):
    case LMFourCC("tdpu"): case LMFourCC("tdsz"): case LMFourCC("tdta"): case LMFourCC("gest"):
        return kLMUnimplementedErr;
    case LMFourCC("tdsd"):
        releaseInUse(database);
        return kLMNoErr;
    case LMFourCC("tdco"):
        if (!block) return kLMParamErr;
        // The answer is a byte at offset 4. With 64-bit words that lies inside word 0, so it must
        // be read through bytes(), not as a word.
        static_cast<LMDatabaseMessageBlock*>(block)->bytes()[4] = 1;
        return kLMNoErr;
    case LMFourCC("tdar"):
        if (!words) return kLMParamErr;
        words[2] = 0;
        return kLMNoErr;
    case LMFourCC("tdld"):
        // The resulting "tdld" broadcast goes to the database's receivers, not back to this
        // handler. In state 6 already, nothing is sent.
        LMDatabaseSetState(database, 6, reinterpret_cast<uintptr_t>(database));
        return kLMNoErr;
    case LMFourCC("tdpl"): {
        auto* location = words ? reinterpret_cast<LMTrackLocation*>(words[0]) : nullptr;
        if (!location || !LMTrackIsValid(location->track)) return kLMParamErr;
        // These kinds need no work here and become state 1, which displayTextOf takes as usable.
        // Other kinds, "FILE" among them, keep their state, still without an error.
        switch (location->kind) {
        case LMFourCC("CD  "): case LMFourCC("DWNL"): case LMFourCC("HTTP"): case LMFourCC("SHRD"):
        case LMFourCC("MBUF"): case LMFourCC("REMF"):
            location->state = 1;
            break;
        default:
            break;
        }
        return kLMNoErr;
    }
    case LMFourCC("tdpp"): {
        // Word 0 is the playlist, word 1 the message for it and word 2 that message's argument.
        // This is how the idle pass delivers "pidl".
        auto* playlist = words ? reinterpret_cast<LMPlaylist*>(words[0]) : nullptr;
        if (!playlist || playlist->tag != kLMPlaylistTag || !playlist->handler) return kLMParamErr;
        return playlist->handler(playlist, LMFourCharCode(words[1]), words[2], playlist->handlerRefcon);
    }
    case LMFourCC("tddi"): {
        auto* location = words ? reinterpret_cast<LMTrackLocation*>(words[0]) : nullptr;
        if (!LMTrackLocationIsValid(location)) return kLMParamErr;
        LMTrackLocationDispose(location);
        return kLMNoErr;
    }
    case LMFourCC("tddt"): {
        auto* track = words ? reinterpret_cast<LMTrack*>(words[0]) : nullptr;
        if (!LMTrackIsValid(track)) return kLMParamErr;
        LMTrackDispose(track);
        return kLMNoErr;
    }
    case LMFourCC("tdfi"): {
        if (!words) return kLMParamErr;
        // The reply replaces word 1. Finding nothing is no error, so the asker must test the word,
        // not the status.
        words[1] = reinterpret_cast<uintptr_t>(findSameMedia(database, reinterpret_cast<LMTrackLocation*>(words[0])));
        return kLMNoErr;
    }
    case LMFourCC("tdls"): {
        auto* location = words ? reinterpret_cast<LMTrackLocation*>(words[0]) : nullptr;
        if (!LMTrackLocationIsValid(location) || !words[1]) return kLMParamErr;
        return displayTextOf(location, reinterpret_cast<UniChar*>(words[1]));
    }
    case LMFourCC("tddf"): {
        // The location is in word 1 here, not in word 0 as for "tdpl", "tddi" and "tdls".
        auto* location = words ? reinterpret_cast<LMTrackLocation*>(words[1]) : nullptr;
        if (!location || !LMTrackIsValid(location->track)) return kLMParamErr;
        notifyEntriesShowing(location);
        LMTrackLocationStampUse(location, true);
        return kLMNoErr;
    }
    case LMFourCC("tdfl"): {
        if (!block || !words[7]) return kLMParamErr;
        auto* folder = reinterpret_cast<LMFileRef*>(words[7]);
        const uint8_t* flags = static_cast<LMDatabaseMessageBlock*>(block)->wordBytes(kLMFolderRequestFlagsWord);
        // Without the build flag the name words are ignored and the media folder itself is the
        // answer.
        if (!flags[kLMFolderRequestBuild]) {
            *folder = database->context->mediaFolder;
            return kLMNoErr;
        }
        auto text = [&](int word) { return reinterpret_cast<const UniChar*>(words[word]); };
        return LMLibraryBuildFolder(database->context, &database->context->mediaFolder, uint32_t(words[0]), text(1),
                                    text(2), text(3), text(4), uint32_t(words[5]), flags[kLMFolderRequestCompilation] != 0, folder);
    }
    case LMFourCC("tgvn"): {
        if (!words || !words[0]) return kLMParamErr;
        auto* name = reinterpret_cast<UniChar*>(words[0]);
        name[0] = 0;
        LMFileRef folder{}, root{};
        LMVolumeInfo info{};
        // Asks the database's handler again for the folder, then goes from its volume root to the
        // name. Whichever step fails, the caller gets the one code -35.
        if (mediaFolderOf(database, &folder) != kLMNoErr || LMFileRefGetVolumeRoot(&folder, &root) != kLMNoErr ||
            LMFileRefGetVolumeInfo(&root, &info, name) != kLMNoErr)
            return kLMVolumeUnknownErr;
        return kLMNoErr;
    }
    case LMFourCC("tdgt"): {
        // Two 64-bit values in the 32-bit word places the block has always had: words 3-4 the
        // volume's size, words 1-2 its free space, words 5-6 zero.
        if (!block) return kLMParamErr;
        LMFileRef folder{};
        LMVolumeSpace space{};
        if (OSStatus status = mediaFolderOf(database, &folder)) return status;
        if (OSStatus status = LMFileRefGetVolumeSpace(&folder, &space)) return status;
        uint8_t* bytes = static_cast<LMDatabaseMessageBlock*>(block)->bytes();
        // Offsets 12 and 4 are not multiples of 8, hence memcpy instead of a 64-bit store. The
        // three writes cover bytes 4 to 27, so the block must hold at least 28.
        std::memcpy(bytes + 12, &space.totalBytes, 8);
        std::memcpy(bytes + 4, &space.availableBytes, 8);
        std::memset(bytes + 20, 0, 8);
        return kLMNoErr;
    }
    default:
        return kLMParamErr;
    }
}

// A state above 6 has no broadcast and gives 0; LMDatabaseSetState then stores it silently.
LMFourCharCode LMDatabaseStateBroadcast(uint32_t state) { return state <= 6 ? kStateBroadcasts[state] : 0; }

void LMDatabaseSetState(LMDatabase* database, uint32_t state, uintptr_t argument) {
    if (!LMDatabaseIsValid(database) || database->state == state) return;
    // Stored before the broadcast, so a receiver that asks for the state gets the new one. Setting
    // the current state again returns above without a broadcast.
    database->state = state;
    if (LMFourCharCode code = LMDatabaseStateBroadcast(state))
        LMMessageBroadcast(&database->sender, code, reinterpret_cast<uintptr_t>(database), argument);
}

// An invalid database also gives 0, which cannot be told from a real state 0.
uint32_t LMDatabaseGetState(const LMDatabase* database) { return LMDatabaseIsValid(database) ? database->state : 0; }

bool LMDatabaseIsBusy(const LMDatabase* database) {
    if (!LMDatabaseIsValid(database)) return false;
    return database->state == 4 || LMDatabaseRemoteLibraryInfoCheck(database);
}

bool LMDatabaseIsInUse(const LMDatabase* database) {
    return LMDatabaseIsValid(database) && (database->flags & kLMDatabaseInUse);
}

void LMDatabaseMarkChanged(LMDatabase* database) {
    // releaseInUse clears this mark together with the in-use flag.
    if (LMDatabaseIsValid(database)) database->flags |= kLMDatabaseChanged;
}

void LMDatabaseMarkSmartRefresh(LMDatabase* database) {
    if (LMDatabaseIsValid(database)) database->flags |= kLMDatabaseSmartRefreshMarked;
}

void LMDatabaseNotePlaylistEdit(LMPlaylist* playlist) {
    if (!playlist || !playlist->database) return;
    // Playlists and tracks share this counter, so their edit numbers can be compared, and the
    // numbers in the track log may have gaps.
    playlist->entryEdits = ++playlist->database->edits;
}

// Logs the edit in a ring of kLMDatabaseTrackEditsKept slots, oldest at trackEditFirst, with edit
// numbers rising from oldest to newest.
void LMDatabaseNoteTrackEdit(LMTrack* track) {
    if (!track || !track->database) return;
    LMDatabase* database = track->database;
    const uint64_t edit = ++database->edits;
    uint32_t& count = database->trackEditCount;
    const uint32_t first = database->trackEditFirst;
    LMDatabaseTrackEdit* edits = database->trackEdits;
    // Adding the ring size before taking 1 keeps the unsigned sum from wrapping when the log is
    // empty. If 8 were kept, first 6 and count 3 fill slots 6, 7 and 0, and (6 + 3 + 8 - 1) % 8
    // gives 0.
    LMDatabaseTrackEdit& newest = edits[(first + count + kLMDatabaseTrackEditsKept - 1) % kLMDatabaseTrackEditsKept];
    // Repeated edits of one track only renew its number, so a long run on it does not push other
    // tracks out.
    if (count > 0 && newest.track == track) {
        newest.edit = edit;
        return;
    }
    if (count == kLMDatabaseTrackEditsKept) {
        // The oldest goes: readers that looked before it must read everything again.
        database->trackEditsFrom = edits[first].edit;
        database->trackEditFirst = (first + 1) % kLMDatabaseTrackEditsKept;
        --count;
    }
    // Reads trackEditFirst afresh, since dropping the oldest may have moved it. In a full ring of
    // 8 with first 2, first becomes 3 and count 7, and (3 + 7) % 8 is 2, the slot just freed.
    edits[(database->trackEditFirst + count) % kLMDatabaseTrackEditsKept] = {edit, track};
    ++count;
}

// The array must have room for kLMDatabaseTrackEditsKept tracks, as no size is passed. A track can
// appear more than once, for example after edits to A, B and A. False means the log cannot answer
// and the caller must read everything.
bool LMDatabaseCopyTracksEditedSince(const LMDatabase* database, uint64_t since, LMTrack** tracks, uint32_t* count) {
    *count = 0;
    // If edit 40 was the last one dropped, a reader that stopped at 40 missed nothing and is
    // served, but one at 39 is refused. A number beyond the counter is refused too.
    if (!LMDatabaseIsValid(database) || since < database->trackEditsFrom || since > database->edits) return false;
    for (uint32_t i = 0; i < database->trackEditCount; ++i) {
        const LMDatabaseTrackEdit& e = database->trackEdits[(database->trackEditFirst + i) % kLMDatabaseTrackEditsKept];
        if (e.edit > since) tracks[(*count)++] = e.track;
    }
    return true;
}

void LMDatabaseClearTrackMarks(LMDatabase* database) {
    if (!LMDatabaseIsValid(database)) return;
    for (LMTrack* track = database->firstTrack; track; track = track->next) {
        track->selectionMark = 0;
        for (LMTrackLocation* location = track->locations; location; location = location->next)
            location->playMark = 0;
    }
}

LMDatabase* LMContextGetFirstDatabase(AppContext* context) {
    return context && LMDatabaseIsValid(context->firstDatabase) ? context->firstDatabase : nullptr;
}

LMDatabase* LMDatabaseGetNext(LMDatabase* database) {
    return LMDatabaseIsValid(database) && LMDatabaseIsValid(database->next) ? database->next : nullptr;
}

// The first match in list order wins when several databases share a kind.
LMDatabase* LMContextFindDatabaseByKind(AppContext* context, LMFourCharCode kind) {
    for (LMDatabase* d = LMContextGetFirstDatabase(context); d; d = LMDatabaseGetNext(d))
        if (d->kind == kind) return d;
    return nullptr;
}

LMDatabase* LMContextFindDatabaseByObjectID(AppContext* context, const void* reference) {
    if (!reference) return nullptr;
    uint32_t objectID;
    // A reference is raw bytes beginning with the object ID, copied out so that it needs no
    // alignment.
    std::memcpy(&objectID, reference, sizeof objectID);
    for (LMDatabase* d = LMContextGetFirstDatabase(context); d; d = LMDatabaseGetNext(d))
        if (d->objectID == objectID) return d;
    return nullptr;
}

LMTrack* LMDatabaseFindTrackByID(LMDatabase* database, uint32_t trackID) {
    if (!LMDatabaseIsValid(database) || trackID == 0) return nullptr;
    // The map is built on the first lookup, from all tracks with a nonzero ID. If it cannot be
    // created the result looks like "not found", and the next call tries again.
    if (!database->trackByID) {
        database->trackByID = LMIntHashMapCreate(false);
        if (!database->trackByID) return nullptr;
        for (LMTrack* track = database->firstTrack; track; track = track->next)
            if (track->trackID) (void)LMIntHashMapFindOrInsert(database->trackByID, track->trackID,
                                                                reinterpret_cast<uintptr_t>(track), nullptr);
    }
    LMIntHashBucket* bucket = LMIntHashMapFind(database->trackByID, trackID);
    return bucket ? reinterpret_cast<LMTrack*>(bucket->value) : nullptr;
}

LMTrack* LMContextFindTrackByRef(AppContext* context, const void* reference) {
    if (!reference) return nullptr;
    uint32_t words[2];
    std::memcpy(words, reference, sizeof words);
    // Word 1 is the track ID. A reference from LMDatabaseGetRef has 0 there and so names no track.
    if (words[1] == 0) return nullptr;
    return LMDatabaseFindTrackByID(LMContextFindDatabaseByObjectID(context, reference), words[1]);
}

void LMDatabaseGetRef(const LMDatabase* database, void* reference) {
    if (!reference) return;
    // The caller's buffer must hold 32 bytes. Those beyond the object ID stay zero, and an invalid
    // database leaves all of them zero.
    std::memset(reference, 0, 32);
    if (LMDatabaseIsValid(database)) std::memcpy(reference, &database->objectID, sizeof(uint32_t));
}

void LMTrackLocationGetRef(const LMTrackLocation* location, void* reference) {
    if (!reference) return;
    std::memset(reference, 0, 32);
    if (!location || !LMTrackIsValid(location->track)) return;
    // Fills the first 12 bytes in the order LMContextFindTrackByRef reads: database, then track,
    // with the location ID last.
    uint32_t words[3] = {location->track->database->objectID, location->track->trackID, location->locationID};
    std::memcpy(reference, words, sizeof words);
}

LMPlaylist* LMDatabaseGetFirstPlaylist(const LMDatabase* database) {
    return LMDatabaseIsValid(database) ? database->rootPlaylist : nullptr;
}

void LMContextIdleDatabases(AppContext* context) {
    if (!context) return;
    for (LMDatabase* database = LMContextGetFirstDatabase(context); database; database = LMDatabaseGetNext(database)) {
        if (database->kind == LMFourCC("temp")) continue;
        // Moves waiting first locations from state 2 to 3. It comes before the "bckl" test, so
        // those databases get this step although they skip the rest.
        if (context->locationStatesPending) {
            for (LMTrack* track = database->firstTrack; track; track = track->next)
                if (track->locations && track->locations->state == 2) track->locations->state = 3;
        }
        if (database->kind == LMFourCC("bckl")) continue;
        // The running flag keeps a handler that calls back into the idle pass during "tdid" from
        // being sent "tdid" again for the same database.
        if (database->flags & (kLMDatabaseDisposing | kLMDatabaseIdleRunning)) continue;
        database->flags |= kLMDatabaseIdleRunning;
        (void)LMDatabaseSendMessage(database, LMFourCC("tdid"), nullptr);
        database->flags &= ~kLMDatabaseIdleRunning;
        for (LMPlaylist* playlist = database->rootPlaylist; playlist; playlist = LMPlaylistGetNext(playlist)) {
            LMDatabaseMessageBlock block{};
            block.words[0] = reinterpret_cast<uintptr_t>(playlist);
            block.words[1] = LMFourCC("pidl");
            (void)LMDatabaseSendMessage(database, LMFourCC("tdpp"), &block);
        }
        // A nonzero suspend value holds back only the smart refresh; the idle messages above have
        // already gone out.
        if (!database->smartRefreshSuspend) (void)LMDatabaseRefreshSmartPlaylists(database, true);
    }
    // Cleared after the whole walk, because each database in the loop tests it.
    context->locationStatesPending = 0;
}
