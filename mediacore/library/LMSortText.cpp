/*
 * Keeps a track's sort texts in step with its display texts. A descriptor gathers the pools, keys
 * and state byte of one slot; the derivation reads the display text through it, strips a sort
 * prefix and hands the result to the setter, which stores it in the slot's sort pool. The state
 * byte separates explicit texts from derived ones and decides whether a derivation may overwrite.
 * LMTrackUpdateDerivedFields drives this from a set of changed properties and adds the sort
 * properties that followed. Edits also zero the cached comparison bytes and ordinals of the slot.
 */
#include "mediacore/library/LMSortText.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMAlbum.h"
#include "mediacore/library/LMArtist.h"
#include "mediacore/library/LMBitSet256.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/runtime/LMStrCompare.h"
#include "mediacore/runtime/LMTextSystem.h"

#include <algorithm>
#include <cstring>

namespace {

// The pool members are indexes into the database's stringPools; sortKey names the track member
// that holds the key into the sort pool.
struct Slot {
    uint32_t displayProperty;
    uint32_t sortProperty;
    int displayPool;
    int sortPool;
    uint32_t LMTrack::*sortKey;
    LMTrackText text;
};

// The row number is the slot number: it also indexes sortResolved and must agree with the cases of
// displayKeyOf, LMTrackClearSlotCaches and the Rest table below.
constexpr Slot kSlots[kLMTrackSortSlotCount] = {
    {2, 78, 0, 74, &LMTrack::sortName, LMTrackText::name},
    {3, 79, 1, 75, &LMTrack::sortAlbum, LMTrackText::albumName},
    {4, 80, 2, 76, &LMTrack::sortArtist, LMTrackText::artist},
    {71, 81, 2, 76, &LMTrack::sortAlbumArtist, LMTrackText::albumArtist},
    {18, 82, 2, 76, &LMTrack::sortComposer, LMTrackText::composer},
    {62, 83, 14, 77, &LMTrack::sortShowName, LMTrackText::showName},
};

// Comparison-cache bytes and sort ordinals (name, album, artist, genre, composer, album artist,
// composite) each text feeds.
enum : int { kCacheName = 0, kCacheArtist = 1, kCacheAlbum = 2, kCacheGenre = 3 };
enum : int { kOrdName = 0, kOrdAlbum = 1, kOrdArtist = 2, kOrdGenre = 3, kOrdComposer = 4, kOrdAlbumArtist = 5, kOrdComposite = 6 };

bool isSkippedClass(UniChar c) {
    int cls = LMUniCharGetCachedClass(c);
    return cls == kLMCharClassControl || cls == kLMCharClassWhitespace || cls == kLMCharClassPunctuation;
}

// Gives the address of the key, not its value, so a descriptor reads the display key as it stands
// when the derivation runs.
uint32_t* displayKeyOf(LMTrack* track, int slot) {
    switch (slot) {
    case 0: return &track->name;
    case 1: return &track->albumName;
    case 2: return &track->artist;
    case 3: return &track->albumArtist;
    case 4: return &track->composer;
    default: return &track->showInfo->showName;  // the shared default reads as no text
    }
}

// The count goes in out[0] and the text after it without a terminator, so out needs room for 256
// units.
void setUStr(UniChar* out, const UniChar* characters, int64_t count) {
    count = std::clamp<int64_t>(count, 0, 255);
    out[0] = UniChar(count);
    if (count) std::memcpy(out + 1, characters, size_t(count) * sizeof(UniChar));
}

int groupingSlotOf(const LMTrack* track) { return track->albumArtist ? 3 : 2; }

// Must run after the setter has refreshed descriptor->sortKey. With key 0, state 129 or an
// explicit state falls back to 0, while 128 stands, since it means that there is no stored text.
void settle(LMSortKeyDescriptor* descriptor, uint8_t state) {
    *descriptor->state = state;
    // A state that names a stored text cannot stand without one.
    if (descriptor->sortKey == 0 && state != kLMSortStateDerivedPlain && state != kLMSortStateUnset)
        *descriptor->state = kLMSortStateUnset;
}

}  // namespace

// The first matching prefix in table order wins. With a prefix "The " of 4 units, "The Who" has
// length 7 and rest 3: out receives "Who" and the answer is true. A text that is nothing but the
// prefix gives rest 0, an empty out and false.
bool LMSortStringStripPrefix(AppContext* context, const UniChar* characters, int64_t count, UniChar* out) {
    if (out) out[0] = 0;
    if (!characters) count = 0;
    int64_t start = 0;
    while (start < count && isSkippedClass(characters[start])) ++start;
    const UniChar* text = characters + start;
    // Cut after the leading units are skipped, so those do not use up the 255 units that out can
    // hold.
    int64_t length = std::min<int64_t>(count - start, 255);
    if (length < 0) length = 0;
    if (context && context->sortPrefixes) {
        for (int32_t i = 0; i < context->sortPrefixCount; ++i) {
            const LMSortPrefix& prefix = context->sortPrefixes[i];
            if (prefix.length == 0 || !LMUniHasPrefix(text, length, prefix.characters, prefix.length, kLMCompareFlagCaseInsensitive))
                continue;
            // Nothing more is skipped after the prefix: one stored without its trailing space
            // leaves that space at the front of the result.
            int64_t rest = std::max<int64_t>(length - prefix.length, 0);
            if (out) setUStr(out, text + (length - rest), rest);
            return rest > 0;
        }
    }
    if (out) setUStr(out, text, length);
    return false;
}

// The record is cleared first, so a refused track or slot leaves no stale pointers. displayKey and
// state point into the track, but sortKey is a copy that goes stale once the track's key changes;
// the setter refreshes it.
OSStatus LMTrackGetSortDescriptor(LMTrack* track, int slot, LMSortKeyDescriptor* descriptor) {
    if (!descriptor) return kLMParamErr;
    *descriptor = {};
    if (!LMTrackIsValid(track)) return kLMParamErr;
    if (slot == kLMSortSlotGroupingArtist) {
        OSStatus status = LMTrackGetSortDescriptor(track, groupingSlotOf(track), descriptor);
        descriptor->slot = kLMSortSlotGroupingArtist;
        descriptor->displayProperty = 147;
        descriptor->sortProperty = 148;
        descriptor->slotField = 0;
        return status;
    }
    if (slot < 0 || slot >= kLMTrackSortSlotCount) return kLMParamErr;
    const Slot& s = kSlots[slot];
    descriptor->slot = slot;
    descriptor->displayProperty = s.displayProperty;
    descriptor->sortProperty = s.sortProperty;
    descriptor->slotField = 30 + uint32_t(slot);
    descriptor->displayPool = &track->database->stringPools[s.displayPool];
    descriptor->displayKey = displayKeyOf(track, slot);
    descriptor->sortPool = &track->database->stringPools[s.sortPool];
    descriptor->sortKey = track->*s.sortKey;
    descriptor->state = &track->sortResolved[slot];
    descriptor->setter = &LMTrackSortTextSetter;
    descriptor->track = track;
    descriptor->cacheByte = slot == 0 ? &track->fieldCache[kCacheName] : nullptr;
    // For slot 2 these are 0x2000 << 2 = 0x8000 and 0x80000 << 2 = 0x200000.
    descriptor->infoMaskBits[0] = 0x2000u << slot;
    descriptor->infoMaskBits[1] = 0x80000u << slot;
    return kLMNoErr;
}

OSStatus LMTrackSortTextSetter(LMSortKeyDescriptor* descriptor, const UniChar* ustr) {
    if (!descriptor || !LMTrackIsValid(descriptor->track)) return kLMParamErr;
    // The slot indexes kSlots below, so a number outside the table, such as the grouping slot 7,
    // has to leave here.
    if (descriptor->slot < 0 || descriptor->slot >= kLMTrackSortSlotCount) return kLMNoErr;
    uint32_t* key = &(descriptor->track->*kSlots[descriptor->slot].sortKey);
    // Clearing what is already empty succeeds without the pool, which would refuse the call while
    // an access is open.
    if ((!ustr || ustr[0] == 0) && *key == 0) return kLMNoErr;
    OSStatus status = LMStringPoolReplaceUStr(descriptor->sortPool, ustr, key);
    // Read back whatever the status: a replacement that released the old text and then failed to
    // add the new one leaves key 0.
    descriptor->sortKey = *key;
    return status;
}

bool LMTrackDeriveSortKey(AppContext* context, LMSortKeyDescriptor* descriptor, uint32_t options) {
    if (!descriptor || !descriptor->state) return false;
    if (context && context->sortKeysSuspended) return false;
    uint8_t& state = *descriptor->state;
    // Below 128 lie both unset and explicit states. State 5 with key 0 drops to unset and goes on;
    // state 5 with key 12 stops here unless kLMSortDeriveOverExplicit is given, and so does state
    // 0 with a key still stored.
    if (state < kLMSortStateDerivedPlain) {
        if (descriptor->sortKey == 0) state = kLMSortStateUnset;
        else if (!(options & kLMSortDeriveOverExplicit)) return false;
    }
    // With kLMSortDeriveKeepStates only an unset slot gets past this point; an earlier derived
    // text stays as it is.
    if ((options & kLMSortDeriveKeepStates) && state != kLMSortStateUnset) return false;
    if (!descriptor->sortPool || !descriptor->displayPool || !descriptor->displayKey) return false;

    UStr255 stripped;
    bool removed = false;
    // LMStringPoolGetBytesPtr refuses to answer without an open access. The text is copied into
    // stripped before the access ends, so the pointer is not used afterwards.
    if (LMStringPoolBeginAccess(descriptor->displayPool) != kLMNoErr) return false;
    const uint8_t* bytes = nullptr;
    int32_t byteLength = 0;
    OSStatus status = LMStringPoolGetBytesPtr(descriptor->displayPool, *descriptor->displayKey, &bytes, &byteLength);
    if (status == kLMNoErr) {
        const auto* text = reinterpret_cast<const UniChar*>(bytes);
        int64_t count = byteLength / 2;
        while (count > 0 && *text <= 32) {
            ++text;
            --count;
        }
        removed = LMSortStringStripPrefix(context, text, count, stripped);
    }
    (void)LMStringPoolEndAccess(descriptor->displayPool);
    // Tested only after the access is closed: returning earlier would leave the count raised and
    // block every later change to the pool.
    if (status != kLMNoErr) return false;

    // Only a removed prefix produces a stored text. If just leading punctuation went, the setter
    // gets null, the key becomes 0 and state 128 makes the display text the key.
    uint8_t newState = removed ? kLMSortStateDerivedStripped : kLMSortStateDerivedPlain;
    if (descriptor->setter && descriptor->setter(descriptor, removed ? stripped : nullptr) == kLMNoErr)
        settle(descriptor, newState);
    if (descriptor->cacheByte) *descriptor->cacheByte = 0;
    return true;
}

void LMTrackDeriveSortText(LMTrack* track, int slot) {
    LMSortKeyDescriptor descriptor;
    if (slot < 0 || slot >= kLMTrackSortSlotCount || LMTrackGetSortDescriptor(track, slot, &descriptor) != kLMNoErr)
        return;
    LMTrackDeriveSortKey(LMTrackGetContext(track), &descriptor, 0);
}

OSStatus LMTrackSetSortTextWithState(LMTrack* track, int slot, const UniChar* ustr, uint8_t state) {
    LMSortKeyDescriptor descriptor;
    if (slot < 0 || slot >= kLMTrackSortSlotCount || LMTrackGetSortDescriptor(track, slot, &descriptor) != kLMNoErr)
        return kLMParamErr;
    if (!descriptor.sortPool || !descriptor.state || !descriptor.setter) return kLMParamErr;
    if (OSStatus status = descriptor.setter(&descriptor, ustr); status != kLMNoErr) return status;
    // An empty text with state 1 is derived at once, while 128 goes to settle and stands. Unset is
    // written first, so when derivation is suspended the slot is left for a later one.
    if (descriptor.sortKey == 0 && state < kLMSortStateDerivedPlain) {
        *descriptor.state = kLMSortStateUnset;
        LMTrackDeriveSortKey(LMTrackGetContext(track), &descriptor, 0);
    } else {
        settle(&descriptor, state);
    }
    if (descriptor.cacheByte) *descriptor.cacheByte = 0;
    LMTrackClearSlotCaches(track, slot);
    return kLMNoErr;
}

// This read can write: an unset slot is derived, which changes the track and its sort pool. ustr
// needs room for 256 units.
OSStatus LMTrackGetSortText(LMTrack* track, int slot, UniChar* ustr) {
    if (!ustr) return kLMParamErr;
    ustr[0] = 0;
    LMSortKeyDescriptor descriptor;
    if (OSStatus status = LMTrackGetSortDescriptor(track, slot, &descriptor); status != kLMNoErr) return status;
    if (*descriptor.state == kLMSortStateUnset) {
        LMTrackDeriveSortKey(LMTrackGetContext(track), &descriptor, 0);
        descriptor.sortKey = track->*kSlots[slot == kLMSortSlotGroupingArtist ? groupingSlotOf(track) : slot].sortKey;
    }
    return LMStringPoolGetUStr(descriptor.sortPool, descriptor.sortKey, ustr);
}

// Never derives, and the caller must hold an access on the slot's sort pool: without one the pool
// answers an error even for an empty text. The characters are not copied, so they are good only
// while that access lasts; count is in 16-bit units.
OSStatus LMTrackGetSortCharacters(LMTrack* track, int slot, const UniChar** characters, int32_t* count) {
    if (characters) *characters = nullptr;
    if (count) *count = 0;
    LMSortKeyDescriptor descriptor;
    if (OSStatus status = LMTrackGetSortDescriptor(track, slot, &descriptor); status != kLMNoErr) return status;
    if (!characters || !count) return kLMParamErr;
    const uint8_t* bytes = nullptr;
    int32_t byteLength = 0;
    OSStatus status = LMStringPoolGetBytesPtr(descriptor.sortPool, descriptor.sortKey, &bytes, &byteLength);
    *characters = reinterpret_cast<const UniChar*>(bytes);
    *count = byteLength / 2;
    return status;
}

void LMTrackClearSlotCaches(LMTrack* track, int slot) {
    if (!LMTrackIsValid(track)) return;
    // Noted for any slot number, including slot 5, which has no cache byte or ordinal to clear
    // below.
    LMDatabaseNoteTrackEdit(track);
    switch (slot) {
    case 0:
        track->fieldCache[kCacheName] = 0;
        track->sortOrdinals[kOrdName] = 0;
        break;
    case 1:
        track->fieldCache[kCacheAlbum] = 0;
        track->sortOrdinals[kOrdAlbum] = 0;
        break;
    case 2:
        track->fieldCache[kCacheArtist] = 0;
        track->sortOrdinals[kOrdArtist] = 0;
        // The composite ordinal is dropped by a change of either the artist or the album artist.
        track->sortOrdinals[kOrdComposite] = 0;
        break;
    case 3:
        track->sortOrdinals[kOrdAlbumArtist] = 0;
        track->sortOrdinals[kOrdComposite] = 0;
        break;
    case 4: track->sortOrdinals[kOrdComposer] = 0; break;
    case 6:
        track->fieldCache[kCacheGenre] = 0;
        track->sortOrdinals[kOrdGenre] = 0;
        break;
    default: break;
    }
}

// Clears the caches of all slots at once and, unlike LMTrackClearSlotCaches, does not note an
// edit.
void LMTrackClearSortCaches(LMTrack* track) {
    if (!LMTrackIsValid(track)) return;
    std::memset(track->fieldCache, 0, sizeof track->fieldCache);
    std::memset(track->sortOrdinals, 0, sizeof track->sortOrdinals);
}

namespace {

void deriveSlot(LMTrack* track, int slot, uint32_t options) {
    LMSortKeyDescriptor descriptor;
    if (LMTrackGetSortDescriptor(track, slot, &descriptor) != kLMNoErr) return;
    LMTrackDeriveSortKey(LMTrackGetContext(track), &descriptor, options);
}

}  // namespace

// The state is not reset first, as it is for album and artist, so with kLMSortDeriveKeepStates a
// derived name keeps both its state and its text.
void LMTrackRederiveSortName(LMTrack* track, uint32_t options) {
    LMTrackClearSlotCaches(track, 0);
    deriveSlot(track, 0, options);
}

// An explicit sort text is the giver's and outlives its display text: only a derived slot goes
// back to unset before it is derived again. The track then moves to the entry its new text
// names, unless the database is busy (its load regroups afterwards).
void LMTrackRefreshSortAlbum(LMTrack* track, uint32_t options) {
    if (!LMTrackIsValid(track)) return;
    LMTrackClearSlotCaches(track, 1);
    // Reset before the regrouping below, while track->album is still the entry the track had under
    // its old text.
    if (track->album) track->album->sortData = 0;
    if (track->sortResolved[1] >= kLMSortStateDerivedPlain) track->sortResolved[1] = kLMSortStateUnset;
    deriveSlot(track, 1, options);
    if (!LMDatabaseIsBusy(track->database)) (void)LMTrackRegroupAlbum(track);
}

void LMTrackRefreshSortArtist(LMTrack* track, uint32_t options) {
    if (!LMTrackIsValid(track)) return;
    LMTrackClearSlotCaches(track, 2);
    if (track->album) track->album->sortData = 0;
    if (track->sortResolved[2] >= kLMSortStateDerivedPlain) track->sortResolved[2] = kLMSortStateUnset;
    deriveSlot(track, 2, options);
    if (!LMDatabaseIsBusy(track->database)) (void)LMTrackUpdateArtist(track);
}

// changes is both input and output: the work is done on a copy, which grows by the sort properties
// and is written back at the end.
void LMTrackUpdateDerivedFields(LMTrack* track, LMBitSet256* changes, uint32_t mode) {
    if (!LMTrackIsValid(track) || !changes) return;
    LMBitSet256 set = *changes;
    const bool busy = LMDatabaseIsBusy(track->database);
    // The skip bit is for this function alone and must not reach the derivation: mode 0x6 gives
    // options 0x2.
    const uint32_t options = mode & (kLMSortDeriveOverExplicit | kLMSortDeriveKeepStates);
    if (LMBitSet256Contains(&set, 60) && !busy) LMTrackApplyMediaKindFlags(track, LMTrackGetMediaKind(track, 1));

    // A sort text given together with its display text stays.
    auto given = [&](uint32_t sortProperty) { return LMBitSet256Contains(&set, sortProperty) ? kLMSortDeriveKeepStates : 0u; };
    if (LMBitSet256Contains(&set, 2)) {
        // Asked before 78 is added to the set; afterwards the answer would always be that the sort
        // text was given.
        uint32_t extra = given(78);
        LMBitSet256Add(&set, 78);
        LMTrackRederiveSortName(track, options | extra);
    } else if (LMBitSet256Contains(&set, 78)) {
        // Only the sort text was given, so nothing is derived; the comparison values of the old
        // text still have to go.
        LMTrackClearSlotCaches(track, 0);
    }
    if (LMBitSet256Contains(&set, 3)) {
        uint32_t extra = given(79);
        LMBitSet256Add(&set, 79);
        LMTrackRefreshSortAlbum(track, options | extra);
    } else if (LMBitSet256Contains(&set, 79)) {
        LMTrackClearSlotCaches(track, 1);
    }
    if (LMBitSet256Contains(&set, 4)) {
        uint32_t extra = given(80);
        LMBitSet256Add(&set, 80);
        LMTrackRefreshSortArtist(track, options | extra);
    } else if (LMBitSet256Contains(&set, 80)) {
        LMTrackClearSlotCaches(track, 2);
    }
    struct Rest {
        uint32_t display, sort;
        int slot;
    };
    // Display property, sort property and slot repeat rows 3 to 5 of kSlots and must change with
    // them.
    for (Rest r : {Rest{71, 81, 3}, Rest{18, 82, 4}, Rest{62, 83, 5}}) {
        if (!LMBitSet256Contains(&set, r.display)) continue;
        LMBitSet256Add(&set, r.sort);
        LMTrackClearSlotCaches(track, r.slot);
        deriveSlot(track, r.slot, options);
    }
    // The genre has comparison caches but no sort text, hence the extra number 6.
    if (LMBitSet256Contains(&set, 8)) LMTrackClearSlotCaches(track, 6);
    if (LMBitSet256Contains(&set, 85) && !busy) (void)LMTrackRegroupAlbum(track);
    if (LMBitSet256Contains(&set, 60) && !busy && track->album) track->album->mediaKindSummary = 0;
    if (!(mode & kLMSortUpdateSkipUnset)) {
        for (int slot = 0; slot < kLMTrackSortSlotCount; ++slot) {
            if (track->sortResolved[slot] != kLMSortStateUnset) continue;
            LMSortKeyDescriptor descriptor;
            if (LMTrackGetSortDescriptor(track, slot, &descriptor) != kLMNoErr) continue;
            // The option is needed because a slot put back to unset may still hold its old key. An
            // album at state 129 with key 40 is set to 0 by its refresh, refused there when
            // options is 0 because the key is not 0, and derived here.
            if (LMTrackDeriveSortKey(LMTrackGetContext(track), &descriptor, kLMSortDeriveOverExplicit))
                LMBitSet256Add(&set, kSlots[slot].sortProperty);
        }
    }
    *changes = set;
}
