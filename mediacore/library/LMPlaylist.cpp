#include "mediacore/library/LMPlaylist.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMIntHashMap.h"
#include "mediacore/library/LMLibraryFolders.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/library/LMMediaInfo.h"
#include "mediacore/library/LMPlaylistInternal.h"
#include "mediacore/library/LMPlaylistOrder.h"
#include "mediacore/library/LMPlaylistPresentation.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMFixedAllocator.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMStrCompare.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/runtime/LMStrUtilities.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/store/MusicStorePlaylistTarget.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const UniChar kRootName[] = {4, 'R', 'o', 'o', 't'};
const UniChar kTempName[] = {4, 'T', 'e', 'm', 'p'};

LMPlaylistFileClassSource fileClassSource = nullptr;

// A changed text makes the track's rank by it stale; the next list of the library playlist by
// that field ranks it again.
void forgetOrdinals(LMTrack* track, const LMBitSet256* changed) {
    if (!changed) return;
    static const uint32_t kSlotFields[7][5] = {{2, 78, 0}, {3, 79, 0}, {4, 80, 0}, {8, 0},
                                               {18, 82, 0}, {71, 81, 0}, {147, 148, 4, 71, 0}};
    for (int slot = 0; slot < 7; ++slot) {
        const uint32_t* fields = kSlotFields[slot];
        bool stale = LMBitSet256ContainsAnyOf(changed, fields);
        if (slot == 6) stale = stale || LMBitSet256Contains(changed, 80) || LMBitSet256Contains(changed, 81);
        if (stale) track->sortOrdinals[slot] = 0;
    }
}

void databaseMessage(LMFourCharCode code, uintptr_t a1, uintptr_t a2, uintptr_t a3, void* refcon) {
    auto* playlist = static_cast<LMPlaylist*>(refcon);
    if (!LMPlaylistIsValid(playlist)) return;
    switch (code) {
    case LMFourCC("ALac"):
        LMMessageBroadcast(&playlist->sender, code, a1, a2, a3);
        break;
    case LMFourCC("PLac"):
        if (a1 == reinterpret_cast<uintptr_t>(playlist)) LMMessageBroadcast(&playlist->sender, code, a1, a2, a3);
        break;
    case LMFourCC("atri"):
    case LMFourCC("mtpp"):
    case LMFourCC("dtri"):
        LMPlaylistSmartHearDatabase(playlist, code, a1, a2);
        break;
    case LMFourCC("mtri"): {
        LMPlaylistSmartHearDatabase(playlist, code, a1, a2);
        auto* track = reinterpret_cast<LMTrack*>(a1);
        auto* changed = reinterpret_cast<const LMBitSet256*>(a2);
        if (!LMTrackIsValid(track)) break;
        // The rank is the track's own: whichever playlist hears first forgets it, before any
        // order compares the track again.
        forgetOrdinals(track, changed);
        bool dropped = false;
        for (LMPlaylistEntry* entry = track->entries; entry; entry = entry->nextOfTrack) {
            if (entry->playlist != playlist) continue;
            if (!dropped) LMPlaylistReorderForTrack(playlist, track, changed);
            dropped = true;
            LMMessageBroadcast(&playlist->sender, LMFourCC("cpli"), reinterpret_cast<uintptr_t>(entry), a2);
        }
        break;
    }
    default:
        break;
    }
    if (LMPlaylistIsValid(playlist) && playlist->observer) playlist->observer(playlist, code, a1, a2, a3);
}

void storeName(LMPlaylist* playlist, const UniChar* ustr) {
    UStr255 clean{};
    if (ustr) {
        for (int i = 1; i <= ustr[0] && i <= 255; ++i)
            if (ustr[i] >= 32) clean[++clean[0]] = ustr[i];
    }
    (void)LMStringPoolReplaceUStr(&playlist->names, clean, &playlist->nameKey);
}

bool hasPlaceholder(const UniChar* text) {
    for (int i = 1; i < text[0]; ++i)
        if (text[i] == '^' && text[i + 1] >= '0' && text[i + 1] <= '9') return true;
    return false;
}

bool nameTaken(LMDatabase* database, const UniChar* name) {
    UStr255 existing;
    for (LMPlaylist* p = database->rootPlaylist; p; p = LMPlaylistGetNext(p)) {
        if (!LMPlaylistIsValid(p) || LMPlaylistGetName(p, existing) != kLMNoErr) continue;
        if (LMUStrEqual(existing, name, kLMCompareFlagCaseInsensitive)) return true;
    }
    return false;
}

// Moves a track-entry tree's children up; used by the disposal to free the entries without
// broadcasting each.
void tearDown(LMPlaylist* playlist, LMPlaylistGroup* group, bool detachTracks) {
    for (LMPlaylistEntry* child = group->firstChild; child;) {
        LMPlaylistEntry* next = child->next;
        if (child->flags & kLMEntryGroup) tearDown(playlist, static_cast<LMPlaylistGroup*>(child), detachTracks);
        else LMPlaylistDetachEntry(child, detachTracks);
        child = next;
    }
    group->firstChild = group->lastChild = nullptr;
    LMPlaylistDetachEntry(group, detachTracks);
}

}  // namespace

bool LMPlaylistIsValid(const LMPlaylist* playlist) { return playlist && playlist->tag == kLMPlaylistTag; }

void LMSetPlaylistFileClassSource(LMPlaylistFileClassSource source) { fileClassSource = source; }

LMPlaylist* LMPlaylistGetNext(LMPlaylist* playlist) {
    if (!playlist) return nullptr;
    if (playlist->firstChild) return playlist->firstChild;
    for (LMPlaylist* at = playlist; at; at = at->parent)
        if (at->nextSibling) return at->nextSibling;
    return nullptr;
}

OSStatus LMPlaylistCreate(LMDatabase* database, LMFourCharCode kindCode, uint32_t createFlags,
                          const LMPlaylistPosition* position, LMPlaylist** out) {
    if (out) *out = nullptr;
    if (!LMDatabaseIsValid(database) || !out) return kLMParamErr;
    auto* playlist = static_cast<LMPlaylist*>(LMMemAllocClear(sizeof(LMPlaylist)));
    if (!playlist) return kLMMemFullErr;
    playlist->tag = kLMPlaylistTag;
    playlist->context = database->context;
    playlist->database = database;
    playlist->kindCode = kindCode;
    playlist->objectID = LMNewObjectID();
    playlist->containerID = playlist->objectID;
    playlist->handler = LMPlaylistDefaultHandler;
    playlist->shown = 1;
    static const uint32_t dependent[] = {1, 2, 30, 73, 75, 0};
    LMBitSet256AddList(&playlist->dependentFields, dependent);
    playlist->currentSortKey = 1;
    playlist->creationDate = LMGetDateTime();

    if (createFlags & 0x01) playlist->flags |= kLMPlaylistKeepsGroups;
    if ((createFlags & 0x02) && !LMDatabaseGetLibraryPlaylist(database)) playlist->flags |= kLMPlaylistLibrary;
    if (createFlags & 0x04) playlist->flags |= kLMPlaylistDefaultOrder4;
    if (createFlags & 0x08) playlist->flags2 |= kLMPlaylist2FromCreateFlag8;
    if (createFlags & 0x10) playlist->flags |= kLMPlaylistRenamesEntryOnly;
    if (createFlags & 0x20) playlist->flags |= kLMPlaylistUniqueTracks;

    OSStatus status = LMArrayInit(sizeof(LMPlaylistOrderRecord), nullptr, false, &playlist->orders);
    if (status == kLMNoErr) {
        playlist->storeTarget = MusicStorePlaylistTargetCreate();
        if (!playlist->storeTarget || MusicStorePlaylistTargetSetPlaylist(playlist->storeTarget, playlist) != kLMNoErr)
            status = kLMMemFullErr;
    }
    if (status == kLMNoErr) status = LMStringPoolInit(&playlist->names, 0);
    if (status == kLMNoErr) status = LMFixedAllocatorCreate(sizeof(LMPlaylistEntry), 25, &playlist->trackEntries);
    if (status == kLMNoErr) status = LMFixedAllocatorCreate(sizeof(LMPlaylistGroup), 2, &playlist->groupEntries);
    if (status == kLMNoErr) {
        playlist->root = LMPlaylistNewGroup(playlist, kRootName, 0);
        playlist->temp = LMPlaylistNewGroup(playlist, kTempName, 0);
        if (!playlist->root || !playlist->temp) status = kLMMemFullErr;
    }
    if (status == kLMNoErr) status = LMMessageSenderInit(&playlist->sender);
    if (status == kLMNoErr) status = LMMessageReceiverInit(&playlist->databaseReceiver, databaseMessage, playlist);
    if (status == kLMNoErr) status = LMMessageSenderAddReceiver(&database->sender, &playlist->databaseReceiver);
    if (status == kLMNoErr && LMMessageReceiverIsValid(&database->receiver))
        status = LMMessageSenderAddReceiver(&playlist->sender, &database->receiver);
    if (status != kLMNoErr) {
        if (LMMessageReceiverIsValid(&playlist->databaseReceiver)) LMMessageReceiverDispose(&playlist->databaseReceiver);
        if (LMMessageSenderIsValid(&playlist->sender)) LMMessageSenderDispose(&playlist->sender);
        if (playlist->trackEntries) LMFixedAllocatorDispose(playlist->trackEntries);
        if (playlist->groupEntries) LMFixedAllocatorDispose(playlist->groupEntries);
        if (playlist->names.tag == kLMStringPoolTag) (void)LMStringPoolDispose(&playlist->names);
        MusicStorePlaylistTargetDestroy(playlist->storeTarget);
        LMPlaylistDisposeOrders(playlist);
        playlist->tag = 0;
        LMMemFree(playlist);
        return status == kLMParamErr ? kLMParamErr : kLMMemFullErr;
    }
    LMDatabaseLinkPlaylist(playlist, position);
    LMPlaylistStamp(playlist);
    *out = playlist;
    return kLMNoErr;
}

OSStatus LMDatabaseCreatePlaylist(const LMPlaylistCreateBlock* block, LMPlaylist** out) {
    if (out) *out = nullptr;
    if (!block || !out || !LMDatabaseIsValid(block->database)) return kLMParamErr;
    LMDatabase* database = block->database;
    LMPlaylist* playlist = nullptr;
    OSStatus status = LMPlaylistCreate(database, LMFourCC("file"), block->isLibrary ? 0x2A : 0x08, block->position, &playlist);
    if (status != kLMNoErr) return status;

    static const uint32_t defaults[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,  14,  16, 17, 18, 22,
                                        23, 24, 25, 32, 35, 39, 68, 69, 71, 78, 79, 80, 81, 82, 90, 125, 135,
                                        34, 54, 55, 62, 63, 64, 65, 83, 0};
    LMBitSet256AddList(&playlist->defaultFields, defaults);
    if (database->flags & 0x400000) LMBitSet256Remove(&playlist->defaultFields, 90);
    static const uint32_t moreDependent[] = {15, 17, 31, 50, 51, 60, 65, 72, 74, 94, 112, 0};
    LMBitSet256Union(&playlist->dependentFields, &playlist->defaultFields);
    LMBitSet256AddList(&playlist->dependentFields, moreDependent);

    playlist->specialKind = block->specialKind;
    playlist->presentationHint = block->presentationHint;
    if (block->hidden) playlist->flags |= kLMPlaylistHidden;
    for (LMPlaylistDisplayRecord& record : playlist->displayRecords) record = {0, 0, 1};

    static const uint32_t viewable[] = {2,  3,  4,  7,  8,  11, 14, 17, 18, 22, 23, 24, 25, 31,  35,  39, 49,
                                        50, 51, 52, 54, 60, 62, 63, 64, 65, 68, 69, 71, 74, 78,  79,  80, 81,
                                        82, 83, 90, 94, 112, 125, 135, 0};
    LMPlaylistViewSettings view{};
    LMBitSet256AddList(&view.fields, viewable);
    LMBitSet256Intersect(&view.fields, &playlist->dependentFields);
    if (database->flags & 0x800000) LMBitSet256Remove(&view.fields, 90);
    view.viewFlags = (playlist->flags & kLMPlaylistLibrary) ? 0x029D : 0x079F;
    (void)LMPlaylistSetViewSettings(playlist, &view);

    if (LMPlaylistIsValid(block->templatePlaylist)) {
        LMPlaylist* from = block->templatePlaylist;
        if (from->kindCode == playlist->kindCode) (void)LMPlaylistCopySettings(from, playlist);
        LMItemList* order = LMPlaylistCopyItems(from, block->templateInOwnOrder ? 1 : 104, kLMOrderPrivateCopy);
        for (uint32_t i = 0; i < LMItemListGetCount(order); ++i) {
            LMPlaylistEntry* entry = LMItemListGetItemAtIndex(order, i);
            if (!LMPlaylistEntryPassesFilter(entry) || LMPlaylistEntryIsUnchecked(entry)) continue;
            if (!LMPlaylistEntryIsMarked(entry, true)) continue;
            LMTrack* track = entry->track;
            // A location the prober refused for another reason than 6 to 9 stays out of the copy.
            const uint8_t refused = track->locations ? track->locations->probeRefused : 0;
            if (refused != 0 && (refused < 6 || refused > 9)) continue;
            if ((track->flags & 0x800) && (track->flags & 0x08)) continue;
            (void)LMPlaylistCopyEntry(entry, playlist, nullptr, 0);
        }
        LMItemListRelease(order);
    }
    playlist->handler = LMPlaylistStandardHandler;

    if (block->name) {
        (void)LMPlaylistSetName(playlist, block->name);
    } else {
        UStr255 base, numbered, unique;
        LMCopyLocalizedString(0x23280001).getUStr(base);
        LMCopyLocalizedString(0x23280002).getUStr(numbered);
        (void)LMDatabaseMakeUniquePlaylistName(database, base, numbered, unique);
        (void)LMPlaylistSetName(playlist, unique);
    }
    *out = playlist;
    return kLMNoErr;
}

OSStatus LMDatabaseCreateNamedPlaylist(LMDatabase* database, const UniChar* name, bool isLibrary, LMPlaylist** out) {
    LMPlaylistCreateBlock block{};
    block.database = database;
    block.name = name;
    block.isLibrary = isLibrary;
    block.presentationHint = isLibrary ? 0 : 20;
    OSStatus status = LMDatabaseCreatePlaylist(&block, out);
    if (status == kLMNoErr) LMPlaylistPublish(*out);
    return status;
}

void LMPlaylistPublish(LMPlaylist* playlist) {
    if (!LMPlaylistIsValid(playlist)) return;
    LMDatabase* database = playlist->database;
    playlist->contentsChanged = 0;
    LMPlaylistStamp(playlist);
    playlist->modificationDate = LMGetDateTime();
    LMDatabaseMessageBlock block{};
    block.words[0] = reinterpret_cast<uintptr_t>(playlist);
    (void)LMDatabaseSendMessage(database, LMFourCC("tdnp"), &block);
    if (!LMPlaylistIsValid(playlist)) return;
    AppContext* context = playlist->context;
    if (!(database->flags & kLMDatabaseMainLibrary) || (context && context->initialised))
        LMMessageBroadcast(&database->sender, LMFourCC("tdap"), reinterpret_cast<uintptr_t>(database),
                           reinterpret_cast<uintptr_t>(playlist));
}

void LMPlaylistDispose(LMPlaylist* playlist, bool detachTracks) {
    if (!LMPlaylistIsValid(playlist) || (playlist->flags & kLMPlaylistDisposing)) return;
    LMDatabase* database = playlist->database;
    playlist->flags |= kLMPlaylistDisposing;
    // Children take this playlist's place, in their order.
    LMPlaylist* after = playlist;
    while (LMPlaylist* child = playlist->firstChild) {
        LMDatabaseUnlinkPlaylist(child);
        LMPlaylistPosition position{playlist->parent, after};
        LMDatabaseLinkPlaylist(child, &position);
        after = child;
    }
    const uint32_t objectID = playlist->objectID;
    const bool databaseGoing = database->flags & kLMDatabaseDisposing;
    if (AppContext* context = playlist->context) database->revision = context->libraryRevision;
    if (!databaseGoing) (void)LMDatabaseSetInUse(database, true);
    LMMessageBroadcast(&playlist->sender, LMFourCC("dpls"), reinterpret_cast<uintptr_t>(playlist));
    database->flags |= 0x100000;
    LMMessageBroadcast(&database->sender, LMFourCC("tdrp"), reinterpret_cast<uintptr_t>(database),
                       reinterpret_cast<uintptr_t>(playlist));
    LMDatabaseUnlinkPlaylist(playlist);
    if (playlist->handler) (void)LMPlaylistSendMessage(playlist, LMFourCC("plcl"), 0);
    if (LMMessageReceiverIsValid(&playlist->databaseReceiver)) LMMessageReceiverDispose(&playlist->databaseReceiver);
    if (LMMessageSenderIsValid(&playlist->sender)) LMMessageSenderDispose(&playlist->sender);
    MusicStorePlaylistTargetDestroy(playlist->storeTarget);
    playlist->storeTarget = nullptr;
    LMPlaylistDisposeOrders(playlist);
    if (playlist->root) tearDown(playlist, playlist->root, detachTracks && !databaseGoing);
    if (playlist->temp) tearDown(playlist, playlist->temp, detachTracks && !databaseGoing);
    if (playlist->trackEntries) LMFixedAllocatorDispose(playlist->trackEntries);
    if (playlist->groupEntries) LMFixedAllocatorDispose(playlist->groupEntries);
    if (playlist->entryIndex) LMIntHashMapDispose(playlist->entryIndex);
    if (playlist->names.tag == kLMStringPoolTag) (void)LMStringPoolDispose(&playlist->names);
    if (playlist->entryFilter) SearchCriteriaListRelease(static_cast<SearchCriteriaList*>(playlist->entryFilter));
    LMPlaylistReleaseSmartState(&playlist->smart);
    std::memset(static_cast<void*>(playlist), 0, sizeof(LMPlaylist));
    LMMemFree(playlist);
    LMMessageBroadcast(&database->sender, LMFourCC("tdrP"), reinterpret_cast<uintptr_t>(database), objectID);
}

void LMPlaylistSetHandler(LMPlaylist* playlist, LMPlaylistHandler handler, uintptr_t refcon) {
    if (!LMPlaylistIsValid(playlist)) return;
    playlist->handler = handler;
    playlist->handlerRefcon = refcon;
}

OSStatus LMPlaylistSendMessage(LMPlaylist* playlist, LMFourCharCode selector, uintptr_t data) {
    if (!LMPlaylistIsValid(playlist) || !playlist->handler) return kLMParamErr;
    LMDatabaseMessageBlock block{};
    block.words[0] = reinterpret_cast<uintptr_t>(playlist);
    block.words[1] = selector;
    block.words[2] = data;
    return LMDatabaseSendMessage(playlist->database, LMFourCC("tdpp"), &block);
}

OSStatus LMPlaylistGetDefaultViewSettings(LMPlaylist* playlist, LMPlaylistViewSettings* out) {
    if (!out) return kLMParamErr;
    *out = {};
    return LMPlaylistSendMessage(playlist, LMFourCC("gppm"), reinterpret_cast<uintptr_t>(out));
}

OSStatus LMPlaylistGetName(LMPlaylist* playlist, UniChar* ustr) {
    if (!ustr) return kLMParamErr;
    ustr[0] = 0;
    if (!LMPlaylistIsValid(playlist) || playlist->names.tag != kLMStringPoolTag) return kLMParamErr;
    if (!playlist->nameKey) return kLMNoErr;
    return LMStringPoolGetUStr(&playlist->names, playlist->nameKey, ustr);
}

OSStatus LMPlaylistSetName(LMPlaylist* playlist, const UniChar* ustr) {
    if (!LMPlaylistIsValid(playlist) || playlist->names.tag != kLMStringPoolTag) return kLMParamErr;
    storeName(playlist, ustr);
    LMMessageBroadcast(&playlist->sender, LMFourCC("cpnm"), reinterpret_cast<uintptr_t>(playlist));
    return kLMNoErr;
}

OSStatus LMPlaylistSetViewSettings(LMPlaylist* playlist, const LMPlaylistViewSettings* settings) {
    if (!LMPlaylistIsValid(playlist) || !settings) return kLMParamErr;
    if (!playlist->locked) playlist->viewSettings = *settings;
    return kLMNoErr;
}

OSStatus LMPlaylistCopySettings(const LMPlaylist* from, LMPlaylist* to) {
    if (!LMPlaylistIsValid(from) || !LMPlaylistIsValid(to)) return kLMParamErr;
    to->albumSortKey = from->albumSortKey;
    to->field126SortKey = from->field126SortKey;
    to->templateByte = from->templateByte;
    to->flags2 = (to->flags2 & ~kLMPlaylist2FromTemplate) | (from->flags2 & kLMPlaylist2FromTemplate);
    to->templateValue = from->templateValue;
    return kLMNoErr;
}

OSStatus LMDatabaseMakeUniquePlaylistName(LMDatabase* database, const UniChar* base, const UniChar* numbered,
                                          UniChar* out) {
    if (!out) return kLMParamErr;
    out[0] = 0;
    if (!LMDatabaseIsValid(database) || !base || !numbered || !base[0] || !numbered[0]) return kLMNoErr;
    if (!nameTaken(database, base)) {
        std::memcpy(out, base, size_t(base[0] + 1) * sizeof(UniChar));
        return kLMNoErr;
    }
    // A template without a placeholder would give the same text for every number: the number
    // goes after the base name instead, so the search ends.
    const bool placeholder = hasPlaceholder(numbered);
    for (int64_t n = 2;; ++n) {
        UStr255 candidate{};
        if (placeholder) {
            LMUStrReplaceFirstParamWithSInt64(candidate, numbered, n);
        } else {
            UStr255 number;
            LMSInt64ToUStr(n, number);
            std::memcpy(candidate, base, size_t(base[0] + 1) * sizeof(UniChar));
            if (candidate[0] + 1 + number[0] > 255) candidate[0] = UniChar(254 - number[0]);
            candidate[++candidate[0]] = ' ';
            for (int i = 1; i <= number[0]; ++i) candidate[++candidate[0]] = number[i];
        }
        if (!nameTaken(database, candidate)) {
            std::memcpy(out, candidate, size_t(candidate[0] + 1) * sizeof(UniChar));
            return kLMNoErr;
        }
    }
}

LMPlaylist* LMDatabaseGetLibraryPlaylist(LMDatabase* database) {
    if (!LMDatabaseIsValid(database)) return nullptr;
    for (LMPlaylist* p = database->rootPlaylist; p; p = LMPlaylistGetNext(p))
        if (p->tag == kLMPlaylistTag && (p->flags & kLMPlaylistLibrary)) return p;
    return nullptr;
}

LMPlaylist* LMDatabaseFindPlaylistByPersistentID(LMDatabase* database, uint64_t persistentID) {
    if (!LMDatabaseIsValid(database) || !persistentID) return nullptr;
    for (LMPlaylist* p = database->rootPlaylist; p; p = LMPlaylistGetNext(p))
        if (p->tag == kLMPlaylistTag && p->persistentID == persistentID) return p;
    return nullptr;
}

LMPlaylist* LMDatabaseFindPlaylistBySpecialKind(LMDatabase* database, uint32_t kind, const UniChar* name) {
    if (!LMDatabaseIsValid(database)) return nullptr;
    UStr255 existing;
    for (LMPlaylist* p = database->rootPlaylist; p; p = LMPlaylistGetNext(p)) {
        if (p->tag != kLMPlaylistTag) continue;
        const uint32_t k = p->specialKind;
        const bool matches = kind == 1053 ? (k == 10 || k == 11) : kind == 1054 ? (k == 31 || k == 34) : k == kind;
        if (!matches) continue;
        if (name && (LMPlaylistGetName(p, existing) != kLMNoErr ||
                     !LMUStrEqual(existing, name, kLMCompareFlagCaseInsensitive)))
            continue;
        return p;
    }
    return nullptr;
}

LMPlaylist* LMContextFindPlaylistByID(AppContext* context, uint32_t objectID) {
    if (!objectID) return nullptr;
    for (LMDatabase* d = LMContextGetFirstDatabase(context); d; d = LMDatabaseGetNext(d))
        for (LMPlaylist* p = d->rootPlaylist; p; p = LMPlaylistGetNext(p))
            if (p->tag == kLMPlaylistTag && p->objectID == objectID) return p;
    return nullptr;
}

void LMPlaylistGetRef(const LMPlaylist* playlist, LMPlaylistRef* out) {
    if (!out) return;
    *out = {};
    if (!LMPlaylistIsValid(playlist)) return;
    out->words[0] = playlist->database->objectID;
    out->words[3] = playlist->objectID;
}

void LMPlaylistEntryGetRef(const LMPlaylistEntry* entry, LMPlaylistRef* out) {
    if (!out) return;
    *out = {};
    if (!LMPlaylistEntryIsValid(entry)) return;
    LMPlaylistGetRef(entry->playlist, out);
    out->words[4] = entry->objectID;
    if (!(entry->flags & kLMEntryGroup) && LMTrackIsValid(entry->track)) {
        out->words[1] = entry->track->trackID;
        LMTrackLocation* location = LMTrackFindPreferredLocation(entry->track);
        if (!location) location = entry->track->locations;
        if (location) out->words[2] = location->locationID;
    }
}

LMPlaylist* LMContextFindPlaylistByRef(AppContext* context, const LMPlaylistRef* reference) {
    if (!reference) return nullptr;
    LMDatabase* database = LMContextFindDatabaseByObjectID(context, reference->words);
    if (!database) return nullptr;
    for (LMPlaylist* p = database->rootPlaylist; p; p = LMPlaylistGetNext(p))
        if (p->tag == kLMPlaylistTag && p->objectID == reference->words[3]) return p;
    return nullptr;
}

LMPlaylistEntry* LMContextFindEntryByRef(AppContext* context, const LMPlaylistRef* reference) {
    LMPlaylist* playlist = LMContextFindPlaylistByRef(context, reference);
    return playlist ? LMPlaylistFindEntryByID(playlist, reference->words[4]) : nullptr;
}

bool LMPlaylistIsSharedSpecial(const LMPlaylist* playlist) {
    if (!LMPlaylistIsValid(playlist)) return false;
    if (playlist->specialKind != 10 && playlist->specialKind != 31) return false;
    const LMDatabase* database = playlist->database;
    return (database->flags & kLMDatabaseMainLibrary) || database->kind == LMFourCC("test");
}

bool LMPlaylistIsVisible(const LMPlaylist* playlist) { return LMPlaylistIsValid(playlist) && !LMPlaylistIsHidden(playlist); }

LMPlaylistEntry* LMTrackGetBestEntry(LMTrack* track) {
    if (!LMTrackIsValid(track)) return nullptr;
    LMPlaylist* library = LMDatabaseGetLibraryPlaylist(track->database);
    if (LMPlaylistIsVisible(library))
        for (LMPlaylistEntry* e = track->entries; e; e = e->nextOfTrack)
            if (e->playlist == library) return e;
    static const uint32_t preferred[] = {2, 3, 4, 5, 6, 7, 10, 11, 18, 31, 34, 47, 48};
    for (LMPlaylistEntry* e = track->entries; e; e = e->nextOfTrack) {
        LMPlaylist* p = e->playlist;
        if (LMPlaylistIsVisible(p) && std::find(std::begin(preferred), std::end(preferred), p->specialKind) != std::end(preferred))
            return e;
    }
    for (LMPlaylistEntry* e = track->entries; e; e = e->nextOfTrack)
        if (LMPlaylistIsVisible(e->playlist)) return e;
    return nullptr;
}

void LMPlaylistStamp(LMPlaylist* playlist) {
    if (!LMPlaylistIsValid(playlist)) return;
    LMDatabase* database = playlist->database;
    if (AppContext* context = playlist->context; context && context->libraryRevision >= playlist->revision) {
        playlist->revision = context->libraryRevision;
        database->revision = std::max(database->revision, playlist->revision);
    }
    if (!LMDatabaseIsBusy(database)) playlist->modificationDate = LMGetDateTime();
    if (!(database->flags & kLMDatabaseDisposing)) (void)LMDatabaseSetInUse(database, true);
}

void LMPlaylistNoteContentChanged(LMPlaylist* playlist) {
    if (!LMPlaylistIsValid(playlist)) return;
    auto argument = reinterpret_cast<uintptr_t>(playlist);
    if (playlist->contentsChanged) {
        playlist->contentsChanged = 0;
        LMMessageBroadcast(&playlist->sender, LMFourCC("cpcn"), argument);
    }
    LMMessageBroadcast(&playlist->sender, LMFourCC("cpld"), argument, 1);
    if (LMPlaylistIsValid(playlist) && !(playlist->flags & kLMPlaylistLibrary))
        LMMessageBroadcast(&playlist->database->sender, LMFourCC("tdpm"), reinterpret_cast<uintptr_t>(playlist->database),
                           argument);
}

// ---- Handlers ----

namespace {

OSStatus offerCheck(LMPlaylist* target, LMFourCharCode kind, LMFourCharCode fileType, const LMFileRef* file) {
    switch (kind) {
    case LMFourCC("CD  "):
        target->flags2 |= kLMPlaylist2LastOfferCD;
        return kLMNoErr;
    case LMFourCC("HTTP"):
        return kLMNoErr;
    case LMFourCC("FILE"):
        break;
    default:
        return kLMParamErr;
    }
    if (fileType == LMFourCC("disk") || fileType == LMFourCC("fold")) return kLMNoErr;
    // The file's own type and name decide, as they do when files are imported; a playlist file
    // counts as one only when its reader recognises it.
    const uint32_t fileClass =
        fileClassSource ? fileClassSource(file) : LMFileClassify(nullptr, file, nullptr, fileType, true);
    switch (fileClass) {
    case 2: case 4: case 8: case 16: case 0x100: case 0x1000: case 0x2000: case 0x4000: case 0x40000:
    case 0x80000: case 0x1000000:
        return kLMNoErr;
    case 128:
        target->flags2 |= kLMPlaylist2LastOfferCD;
        return kLMNoErr;
    case 0x20000:
        if (((target->flags & kLMPlaylistLibrary) && target->database->kind == LMFourCC("lib ")) ||
            target->specialKind == 6)
            return kLMNoErr;
        return kLMParamErr;
    default:
        return kLMParamErr;
    }
}

bool isMarkedRun(LMPlaylistEntry* entry) { return entry && entry != kLMEntryAfterLast && LMPlaylistEntryIsMarked(entry, true); }

// Entries in tree order, groups included.
LMPlaylistEntry* nextInOrder(LMPlaylistEntry* entry) {
    if (entry->flags & kLMEntryGroup) {
        if (LMPlaylistEntry* child = static_cast<LMPlaylistGroup*>(entry)->firstChild) return child;
    }
    for (LMPlaylistEntry* at = entry; at; at = at->parent) {
        if (at == at->playlist->root) return nullptr;
        if (at->next) return at->next;
    }
    return nullptr;
}

OSStatus moveMarkedToPosition(LMPlaylist* playlist, const LMPlaylistEntryPosition* requested) {
    if (playlist->currentSortKey == 0) playlist->currentSortKey = 1;
    if (playlist->currentSortKey != 1) return kLMParamErr;
    LMPlaylistEntryPosition position = requested ? *requested : LMPlaylistEntryPosition{nullptr, kLMEntryAfterLast};
    LMPlaylistGroup* group = position.group ? position.group : playlist->root;
    // Count the runs of marked entries in tree order.
    int runs = 0;
    bool inRun = false;
    for (LMPlaylistEntry* e = playlist->root->firstChild; e;) {
        const bool marked = e->mark != 0;
        if (marked && !inRun) ++runs;
        inRun = marked;
        // A marked group is one item of its run.
        e = (marked && (e->flags & kLMEntryGroup)) ? [&] {
            for (LMPlaylistEntry* at = e; at && at != playlist->root; at = at->parent)
                if (at->next) return at->next;
            return static_cast<LMPlaylistEntry*>(nullptr);
        }() : nextInOrder(e);
    }
    LMPlaylistEntry* after = position.afterSibling;
    if (runs >= 2) {
        if (isMarkedRun(after)) {
            LMPlaylistEntry* at = after->previous;
            while (at && LMPlaylistEntryIsMarked(at, true)) at = at->previous;
            after = at;
        }
    } else if (runs == 1) {
        if (isMarkedRun(after)) return kLMParamErr;
        LMPlaylistEntry* following = after == nullptr ? group->firstChild
                                     : after == kLMEntryAfterLast ? nullptr : nextInOrder(after);
        if (isMarkedRun(following)) return kLMParamErr;
    }
    position.afterSibling = after;
    return LMPlaylistMoveMarkedEntries(playlist, &position) == kLMNoErr ? kLMNoErr : kLMParamErr;
}

OSStatus removeFlagged(LMPlaylistGroup* group) {
    for (LMPlaylistEntry* e = group->firstChild; e;) {
        LMPlaylistEntry* next = e->next;
        if (e->flags & kLMEntryRemovalPending) (void)LMPlaylistEntryRemove(e);
        else if (e->flags & kLMEntryGroup) (void)removeFlagged(static_cast<LMPlaylistGroup*>(e));
        e = next;
    }
    return kLMNoErr;
}

}  // namespace

OSStatus LMPlaylistDefaultHandler(LMPlaylist* playlist, LMFourCharCode selector, uintptr_t data, uintptr_t) {
    if (!LMPlaylistIsValid(playlist)) return kLMParamErr;
    switch (selector) {
    case LMFourCC("plrn"):
        storeName(playlist, reinterpret_cast<const UniChar*>(data));
        LMMessageBroadcast(&playlist->sender, LMFourCC("cpnm"), reinterpret_cast<uintptr_t>(playlist));
        LMPlaylistStamp(playlist);
        return kLMNoErr;
    case LMFourCC("plri"): {
        auto* words = reinterpret_cast<uintptr_t*>(data);
        auto* entry = words ? reinterpret_cast<LMPlaylistEntry*>(words[0]) : nullptr;
        auto* name = words ? reinterpret_cast<const UniChar*>(words[1]) : nullptr;
        if (!LMPlaylistEntryIsValid(entry) || !name || !name[0]) return kLMNoErr;
        UStr255 current;
        (void)LMPlaylistEntryGetName(entry, current);
        if (LMUStrEqual(current, name, 32)) return kLMNoErr;
        if ((entry->flags & kLMEntryGroup) || (playlist->flags & kLMPlaylistRenamesEntryOnly)) {
            OSStatus status = LMPlaylistEntrySetName(entry, name);
            LMPlaylistNoteContentChanged(playlist);
            return status;
        }
        // A track is renamed as any edit of its metadata is made: the merge honours a locked
        // name, forgets that the name came from the file, re-derives the sort name and files
        // the media anew.
        std::unique_ptr<LMMediaInfo, void (*)(LMMediaInfo*)> info(LMMediaInfoBlockCreate(), LMMediaInfoBlockDispose);
        if (!info) return kLMMemFullErr;
        info->basic.maskA = 0x1;
        LMUStrCopy(name, info->basic.name);
        OSStatus status = LMTrackApplyMediaInfo(entry->track, &info->basic, nullptr, nullptr, 0, nullptr, nullptr,
                                                nullptr);
        LMDatabaseCommitChanges(playlist->database, false);
        return status;
    }
    case LMFourCC("plrt"):
        return moveMarkedToPosition(playlist, reinterpret_cast<const LMPlaylistEntryPosition*>(data));
    case LMFourCC("pldm"):
        if (playlist->flags & kLMPlaylistLibrary) (void)LMPlaylistApplyPendingRemovals(playlist);
        if (!LMPlaylistIsValid(playlist)) return kLMNoErr;
        return removeFlagged(playlist->root);
    case LMFourCC("plde"):
        LMPlaylistDispose(playlist, true);
        return kLMNoErr;
    case LMFourCC("plsu"): {
        const int changed = LMPlaylistRefreshSmart(playlist);
        if (data) *reinterpret_cast<uint8_t*>(data) = uint8_t(changed);
        return kLMNoErr;
    }
    case LMFourCC("gppm"): {
        auto* out = reinterpret_cast<LMPlaylistViewSettings*>(data);
        if (!out) return kLMParamErr;
        *out = playlist->viewSettings;
        if (playlist->locked) {
            out->fields = {};
            out->viewFlags &= 0xFA00;
        }
        return kLMNoErr;
    }
    case LMFourCC("plaf"): case LMFourCC("plam"): case LMFourCC("plcl"): case LMFourCC("pidl"):
    case LMFourCC("plrv"): case LMFourCC("plpr"): case LMFourCC("pllf"):
        return kLMNoErr;
    case LMFourCC("plai"): case LMFourCC("plal"): case LMFourCC("plat"): case LMFourCC("pldc"):
    case LMFourCC("plec"): case LMFourCC("plID"):
        return kLMUnimplementedErr;
    default:
        return kLMParamErr;
    }
}

OSStatus LMPlaylistStandardHandler(LMPlaylist* playlist, LMFourCharCode selector, uintptr_t data, uintptr_t refcon) {
    if (!LMPlaylistIsValid(playlist)) return kLMParamErr;
    switch (selector) {
    case LMFourCC("plaf"):
        if (playlist->flags2 & kLMPlaylist2LastOfferCD) return kLMParamErr;
        break;
    case LMFourCC("plai"): {
        auto* offer = reinterpret_cast<const LMPlaylistOfferBlock*>(data);
        if (!offer || !LMPlaylistIsValid(offer->target)) return kLMParamErr;
        offer->target->flags2 &= ~kLMPlaylist2LastOfferCD;
        return offerCheck(offer->target, offer->locationKind, offer->fileType,
                          static_cast<const LMFileRef*>(offer->file));
    }
    case LMFourCC("plal"): {
        auto* words = reinterpret_cast<uintptr_t*>(data);
        auto* target = words ? reinterpret_cast<LMPlaylist*>(words[0]) : nullptr;
        auto* location = words ? reinterpret_cast<LMTrackLocation*>(words[1]) : nullptr;
        if (!LMPlaylistIsValid(target) || !LMTrackLocationIsValid(location)) return kLMParamErr;
        LMTrack* track = location->track;
        const bool own = LMTrackIsValid(track) && track->database == playlist->database &&
                         (playlist->database->flags & 0x100);
        if (!own) {
            target->flags2 &= ~kLMPlaylist2LastOfferCD;
            const LMFileRef* file = location->kind == kLMLocationFILE ? &location->payload.file.file : nullptr;
            if (offerCheck(target, location->kind, 0, file) != kLMNoErr) return kLMParamErr;
        }
        if (playlist->flags & kLMPlaylistLibrary) return kLMNoErr;
        if (!LMTrackIsValid(track)) return kLMParamErr;
        const uint32_t kind = LMTrackGetMediaKind(track, 0);
        if ((kind == 0x4000 || kind == 0x8000 || kind == 0x1000000) && !(track->flags & 0x800)) return kLMParamErr;
        return kLMNoErr;
    }
    case LMFourCC("plam"):
        if (!(playlist->flags & (kLMPlaylistLibrary | kLMPlaylistAddsLikeLibrary))) {
            LMPlaylist* library = LMDatabaseGetLibraryPlaylist(playlist->database);
            LMItemList* order = library ? LMPlaylistCopyItems(playlist, 4, kLMOrderPrivateCopy) : nullptr;
            for (uint32_t i = 0; i < LMItemListGetCount(order); ++i) {
                LMPlaylistEntry* e = LMItemListGetItemAtIndex(order, i);
                if (!LMPlaylistEntryIsValid(e) || !LMPlaylistEntryIsMarked(e, true)) continue;
                LMTrack* track = e->track;
                bool local = false;
                for (LMTrackLocation* l = track->locations; l; l = l->next)
                    if (l->kind != kLMLocationSHRD) local = true;
                if (!local) continue;
                bool inLibrary = false;
                for (LMPlaylistEntry* other = track->entries; other; other = other->nextOfTrack)
                    if (other->playlist && (other->playlist->flags & kLMPlaylistLibrary)) inLibrary = true;
                if (!inLibrary) (void)LMPlaylistAddTrack(library, track, nullptr, 0);
            }
            LMItemListRelease(order);
        }
        break;
    default:
        break;
    }
    return LMPlaylistDefaultHandler(playlist, selector, data, refcon);
}

void LMPlaylistResortAndAnnounce(LMPlaylist* playlist) {
    if (!LMPlaylistIsValid(playlist)) return;
    // The texts may order differently now: the ranks are worked out afresh with the lists.
    if (playlist->flags & kLMPlaylistLibrary)
        for (LMTrack* t = playlist->database->firstTrack; t; t = t->next) std::fill(std::begin(t->sortOrdinals), std::end(t->sortOrdinals), 0u);
    LMPlaylistInvalidateSortCache(playlist);
    LMPlaylistNoteContentChanged(playlist);
}
void LMPlaylistNotifyChange(LMPlaylist*, uint32_t) {}

namespace {
void (*cloudOnlyRemovalHook)(LMTrack*) = nullptr;
}  // namespace

void LMPlaylistsRemoveCloudOnlyTrack(LMTrack* track) {
    if (cloudOnlyRemovalHook) cloudOnlyRemovalHook(track);
}

void LMSetCloudOnlyRemovalHook(void (*hook)(LMTrack* track)) { cloudOnlyRemovalHook = hook; }
