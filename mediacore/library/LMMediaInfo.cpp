/*
 * Merges media info records into a library track and one of its locations. A record's mask bits
 * say which fields it brings; a field is normally stored only when it differs, and the change is
 * kept both as a mask bit for the caller and as a property number for the database.
 * LMTrackApplyMediaInfo starts at the track's first location, LMTrackLocationApplyMediaInfoAll
 * walks on to the others when asked, and applyToLocation does the work for one. It copies the
 * records, runs a Merge over them, may write the tags back to the file and reorganize it, and last
 * records the property numbers. The functions at the top prepare, reset and free the records
 * themselves.
 */
#include "mediacore/library/LMMediaInfo.h"

#include "mediacore/library/LMAlbum.h"
#include "mediacore/library/LMArtist.h"
#include "mediacore/library/LMBitSet256.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMKindDescription.h"
#include "mediacore/library/LMLibraryFolders.h"
#include "mediacore/library/LMSortText.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/players/LMPlayRequest.h"
#include "mediacore/players/PlayerHandler.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMStrCompare.h"
#include "mediacore/runtime/LMString.h"
#include "platform/base/Value.h"

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

void LMMediaInfoInit(LMMediaInfoBasic* basic) {
    if (!basic) return;
    std::memset(basic, 0, sizeof *basic);
    basic->size = kLMMediaInfoBasicSize;
}

void LMMediaInfoExtInit(LMMediaInfoExtended* extended) {
    if (extended) std::memset(extended, 0, sizeof *extended);
}

// This only clears. Pointers the record holds are not freed, so a filled record has to go through
// LMMediaInfoTextsDispose instead.
void LMMediaInfoTextsInit(LMMediaInfoTexts* texts) {
    if (texts) std::memset(texts, 0, sizeof *texts);
}

// The record owns its texts, its artwork and its list. Clearing it afterwards leaves null pointers
// and an empty mask, so the same record can be filled again.
void LMMediaInfoTextsDispose(LMMediaInfoTexts* texts) {
    if (!texts) return;
    LMMemFree(texts->longText86);
    LMMemFree(texts->longText127);
    LMMemFree(texts->podcastURL);
    LMMemFree(texts->text87);
    LMMemFree(texts->text84);
    LMMemFree(texts->artwork);
    // The list is a C++ object and needs delete, while the other members are plain blocks released
    // with LMMemFree.
    delete texts->textList;
    LMMediaInfoTextsInit(texts);
}

// Empties the record for reuse but carries the media facts over when their bit is set. Without
// that bit nothing survives.
void LMMediaInfoExtResetKeepingFacts(LMMediaInfoExtended* extended) {
    if (!extended) return;
    if (!(extended->maskE0 & kLMMediaInfoKeepFacts)) return LMMediaInfoExtInit(extended);
    // The 28 bytes are factsFlags and the 24 bytes laid out right behind it. The copy depends on
    // that layout, so fields inserted there would change what is kept.
    uint8_t facts[28];
    std::memcpy(facts, &extended->factsFlags, sizeof facts);
    LMMediaInfoExtInit(extended);
    std::memcpy(&extended->factsFlags, facts, sizeof facts);
    // The mask ends up with this bit alone, since the other fields have just been cleared and must
    // not count as present.
    extended->maskE0 = kLMMediaInfoKeepFacts;
}

// The cleared block has empty masks, so it is a valid record that brings nothing. Returns null
// when memory is short; LMMediaInfoBlockDispose releases the block.
LMMediaInfo* LMMediaInfoBlockCreate() {
    auto* info = static_cast<LMMediaInfo*>(LMMemAllocClear(sizeof(LMMediaInfo)));
    if (info) info->basic.size = kLMMediaInfoBasicSize;
    return info;
}

void LMMediaInfoBlockDispose(LMMediaInfo* info) {
    if (!info) return;
    // The texts go first because their pointers live inside the block freed next.
    LMMediaInfoTextsDispose(&info->texts);
    LMMemFree(info);
}

void LMMediaInfoSetSize(LMMediaInfoBasic* basic, uint32_t low, uint32_t high) {
    if (!basic) return;
    basic->size64 = (uint64_t(high) << 32) | low;
    // The 32-bit size saturates when the high word is set: low 5 and high 1 give a size64 of
    // 4294967301 and a size32 of 0xFFFFFFFF. With high 0 both hold the same number.
    basic->size32 = high ? 0xFFFFFFFFu : low;
}

namespace {

inline constexpr LMFourCharCode kRadioDatabase = LMFourCC("vmRA");
// What a probe of a radio database's file may change.
inline constexpr uint32_t kRadioMaskA = 0x38800, kRadioMaskE0 = 0x400006E5, kRadioMaskE1 = 0x40000000;
// The fields a tag write-back carries.
inline constexpr uint32_t kWriteMaskA = 0xF8F237DF, kWriteMaskE0 = 0xBF5FFE18, kWriteMaskE1 = 0x9DFFE0FF;
// Seconds from 1904-01-01 to 2001-01-01.
inline constexpr uint32_t kSeconds1904To2001 = 3061152000u;

// Ties a sort text to the text it is derived from, both as property numbers. The table is indexed
// by slot: slot 2 says that a change of property 4, the artist, affects property 80.
struct SortSlotInfo {
    uint32_t source;
    uint32_t sortField;
};
constexpr SortSlotInfo kSortSlots[kLMTrackSortSlotCount] = {{2, 78}, {3, 79}, {4, 80}, {71, 81}, {18, 82}, {62, 83}};

// The first unit holds the length and the text starts at index 1.
uint16_t ustrLength(const UniChar* ustr) { return ustr[0]; }

// One merge of records into a location and its track.
struct Merge {
    LMTrackLocation* location;
    LMTrack* track;
    uint32_t flags;
    // Stores and reports a field even when its value is already there.
    bool force;
    bool nonEmptyOnly;
    // Narrower than nonEmptyOnly: the low two flag bits must equal kLMMediaInfoNonEmptyOnly
    // exactly. A merge can therefore skip empty texts and still store zero numbers.
    bool nonZeroOnly;
    // Property numbers of what changed, handed to LMTrackNoteChanged. The masks below say the same
    // in the bit layout of the records, for the caller and the write-back.
    LMBitSet256 changes{};
    uint32_t changedA = 0, changedE0 = 0, changedE1 = 0, changedT = 0;
    bool auxiliaryChanged = false;

    void note(uint32_t property) {
        // Rows without a property number pass 0 and show up in the masks only.
        if (property) LMBitSet256Add(&changes, property);
    }

    // A number row: stores the value when it differs (or when forced).
    template <class Field, class Value>
    bool number(uint32_t given, uint32_t bit, uint32_t& changed, Field& field, Value value, uint32_t property) {
        if (!(given & bit)) return false;
        if (nonZeroOnly && value == Value(0)) return false;
        // Compares the value as the field would hold it. In an 8-bit field 300 becomes 44, so a
        // stored 44 counts as unchanged.
        if (!force && field == Field(value)) return false;
        field = Field(value);
        note(property);
        changed |= bit;
        return true;
    }

    // Sets or clears one bit of a shared word and leaves the others alone. nonZeroOnly is not
    // consulted, so a given 0 clears the bit in such a merge too.
    bool flag(uint32_t given, uint32_t bit, uint32_t& changed, uint32_t& word, uint32_t flagBit, uint8_t value,
              uint32_t property) {
        if (!(given & bit)) return false;
        const bool on = value != 0;
        if (!force && bool(word & flagBit) == on) return false;
        word = on ? (word | flagBit) : (word & ~flagBit);
        note(property);
        changed |= bit;
        return true;
    }

    // Returns true only after the text was stored. A failed read or a failed store leaves the
    // masks untouched, so they list only what really reached the track.
    bool text(uint32_t given, uint32_t bit, uint32_t& changed, LMTrackText field, const UniChar* ustr,
              uint32_t property) {
        if (!(given & bit)) return false;
        if (nonEmptyOnly && ustrLength(ustr) == 0) return false;
        UStr255 current;
        if (LMTrackGetText(track, field, current) != kLMNoErr) return false;
        if (!force && LMUStrEqual(current, ustr, kLMCompareFlagForced)) return false;
        if (LMTrackSetTextQuietly(track, field, ustr) != kLMNoErr) return false;
        note(property);
        changed |= bit;
        return true;
    }

    // An 8-bit text of a database pool. The key lives in an extension record that `ensure`
    // allocates; it is only asked for when the text is to be stored.
    template <class Ensure>
    bool bytes(uint32_t given, uint32_t bit, uint32_t& changed, int poolIndex, Ensure ensure, const char* value,
               size_t length, uint32_t property) {
        if (!(given & bit) || (nonEmptyOnly && length == 0)) return false;
        LMStringPool* pool = &track->database->stringPools[poolIndex];
        uint32_t* key = ensure();
        if (!key) return false;
        const uint8_t* current = nullptr;
        // These starting values stand for an empty text, which is what the comparison sees if the
        // peek fills in nothing.
        int32_t currentLength = 0;
        (void)LMStringPoolPeekBytes(pool, *key, &current, &currentLength);
        // Lengths are compared first, and a length of 0 skips memcmp, since the current pointer
        // may still be null then.
        const bool same = size_t(currentLength) == length && (length == 0 || std::memcmp(current, value, length) == 0);
        if (!force && same) return false;
        if (LMStringPoolReplaceBytes(pool, value, int32_t(length), key) != kLMNoErr) return false;
        note(property);
        changed |= bit;
        return true;
    }
    // The member pointer picks which key of the store record is meant. Null means the record could
    // not be provided, and bytes() then reports no change.
    uint32_t* storeKey(uint32_t LMTrackLocationStoreInfo::*member) {
        return LMTrackLocationEnsureStoreInfo(location) ? &(location->storeInfo->*member) : nullptr;
    }
    uint32_t* extraKey(uint32_t LMTrackExtraInfo::*member) {
        return LMTrackEnsureExtraInfo(track) ? &(track->extraInfo->*member) : nullptr;
    }

    void applyStoreBlock(const LMMediaInfoExtended& x);
    void externalID(const UniChar* given);
    void applyExtended(const LMMediaInfoExtended& x, uint32_t e0, uint32_t e1);
    void regroup();
    void refreshDescription(LMMediaInfoBasic& b);
    void applyBasic(const LMMediaInfoBasic& b, uint32_t a);
    void applyTexts(const LMMediaInfoTexts& t);
    void rederiveSortSlots(LMMediaInfoExtended& x);

    // The stored sort texts as they were before the merge (no derivation).
    UStr255 sortBefore[kLMTrackSortSlotCount] = {};
    // Has to run before the first field is merged, because rederiveSortSlots compares against
    // these texts. A slot without a key counts as empty, so a sort text that first appears during
    // the merge is seen as a change.
    void keepSortTexts() {
        for (int slot = 0; slot < kLMTrackSortSlotCount; ++slot) {
            LMStringPool* pool = nullptr;
            uint32_t key = 0;
            sortBefore[slot][0] = 0;
            if (LMTrackGetSortTextKey(track, LMTrackSortSlot(slot), &pool, &key) == kLMNoErr && key)
                (void)LMStringPoolGetUStr(pool, key, sortBefore[slot]);
        }
    }
};

// The store identifier block: each value that differs is stored; writing a store word also
// marks the location (0x80 for the first, 0x400 for the second).
void Merge::applyStoreBlock(const LMMediaInfoExtended& x) {
    // The caller must have made sure that storeInfo exists.
    LMTrackLocationStoreInfo* store = location->storeInfo;
    bool changed = false;
    // All values of the block share one changed flag and one mask bit, 0x4, so the masks do not
    // tell which of them moved.
    auto value = [&](auto& field, auto given) {
        using Field = std::remove_reference_t<decltype(field)>;
        if ((nonZeroOnly && given == 0) || (!force && field == Field(given))) return false;
        field = Field(given);
        changed = true;
        return true;
    };
    constexpr uint32_t kWordMarks[2] = {0x80, 0x400};
    for (int i = 0; i < 2; ++i)
        if (value(store->storeWords[i], x.storeWords[i])) location->flags |= kWordMarks[i];
    // The record's order differs from the store record's: its IDs 2 and 3 go to slots 0 and 1, ID
    // 1 is the item version and ID 0 the reserved one.
    value(store->storeItemVersion, x.storeIDs[1]);
    value(store->storeIDs[0], x.storeIDs[2]);
    value(store->storeIDs[1], x.storeIDs[3]);
    value(store->reservedStoreID, x.storeIDs[0]);
    constexpr uint8_t kFlagBits[3] = {0x2, 0x4, 0x20};
    // Only the three listed bits are rewritten. Flags of 0x13 with given values 0, 1, 1 lose 0x2
    // and gain 0x4 and 0x20, which makes 0x35; bits 0x1 and 0x10 stay.
    uint8_t flags = store->flags;
    for (int i = 0; i < 3; ++i) flags = x.storeFlags[i] ? (flags | kFlagBits[i]) : (flags & ~kFlagBits[i]);
    if (force || flags != store->flags) {
        store->flags = flags;
        changed = true;
    }
    if (changed) changedE0 |= 0x4;
}

// The external ID keys the database's external-ID index, which its setter keeps current.
void Merge::externalID(const UniChar* given) {
    if (nonEmptyOnly && ustrLength(given) == 0) return;
    UStr255 current{};
    if (location->storeInfo->externalIDText)
        (void)LMStringPoolGetUStr(&track->database->stringPools[19], location->storeInfo->externalIDText, current);
    if (!force && LMUStrEqual(current, given, kLMCompareFlagForced)) return;
    if (LMTrackLocationSetExternalID(location, given) != kLMNoErr) return;
    note(119);
    changedE1 |= 0x10000000;
}

// The masks come as arguments because the caller may have narrowed them; test e0 and e1 here, not
// the masks inside x. Extension records are asked for only when a field that lives in them is
// present, so other merges do not allocate them.
void Merge::applyExtended(const LMMediaInfoExtended& x, uint32_t e0, uint32_t e1) {
    LMTrackLocation* l = location;
    if ((e0 & 0x4) && LMTrackLocationEnsureStoreInfo(l)) applyStoreBlock(x);
    number(e0, 0x1, changedE0, l->normalization, x.normalization, 20);
    // Stored before the media facts, which look at the location's codec code to recognise a layer
    // 3 file.
    number(e0, 0x2, changedE0, l->codecCode, x.codecCode, 0);
    number(e0, 0x1000, changedE0, track->classByte, x.classByte, 0);
    if ((e0 & 0x40000000) && LMTrackLocationEnsureMediaInfo(l)) {
        // Word 0 is the flags and words 1 to 6 are the facts, the same layout as in the location,
        // so the seven can be compared and copied as one block.
        uint32_t facts[7];
        facts[0] = x.factsFlags;
        std::memcpy(facts + 1, x.mediaFacts, sizeof x.mediaFacts);
        // A layer 3 file whose facts lack their own 64-bit value keeps the one it has.
        const bool layer3 = l->codecCode >= 301 && l->codecCode <= 303;
        if (layer3 && !(x.factsFlags & 0x2) && facts[5] == 0 && facts[6] == 0) {
            facts[5] = l->mediaFacts[5];
            facts[6] = l->mediaFacts[6];
        }
        if (force || std::memcmp(facts, l->mediaFacts, sizeof facts) != 0) {
            std::memcpy(l->mediaFacts, facts, sizeof facts);
            note(110);
            changedE0 |= 0x40000000;
        }
    }
    flag(e1, 0x400, changedE1, track->flags, 0x8000, x.excludeFromShuffle, 112);
    // Turning the flag off also drops the saved bookmark and its date. That happens only when the
    // flag was really stored, and only for a track that already has play info.
    if (flag(e1, 0x800, changedE1, track->flags, kLMTrackBookmarkable, x.bookmarkable, 94) && !x.bookmarkable &&
        track->playInfo && LMTrackEnsurePlayInfo(track)) {
        track->playInfo->bookmark = 0;
        track->playInfo->bookmarkDate = 0;
    }
    text(e0, 0x800, changedE0, LMTrackText::text124, x.text124, 124);
    // The store song ID keys the database's store-song-ID index, which its setter keeps current.
    if ((e0 & 0x400) && !(nonZeroOnly && x.storeSongID == 0) &&
        (LMTrackLocationSetStoreSongID(l, x.storeSongID) || force))
        changedE0 |= 0x400;
    if ((e1 & 0x80) && LMTrackLocationEnsureStoreInfo(l))
        number(e1, 0x80, changedE1, l->storeInfo->datePurchased, x.storeWord, 0);
    if ((e1 & 0x1020) && LMTrackEnsureExtraInfo(track)) {
        LMTrackExtraInfo* extra = track->extraInfo;
        number(e1, 0x20, changedE1, extra->storedKindCode, x.storeFlavourKind, 0);
        // The comparison and the copy below both use the size of the record's array, so the two
        // arrays must match.
        static_assert(sizeof extra->mediaWords == sizeof x.artworkIDs);
        if ((e1 & 0x1000) && (force || std::memcmp(extra->mediaWords, x.artworkIDs, sizeof x.artworkIDs) != 0)) {
            std::memcpy(extra->mediaWords, x.artworkIDs, sizeof x.artworkIDs);
            note(37);
            changedE1 |= 0x1000;
        }
    }
    text(e0, 0x20000, changedE0, LMTrackText::contentRating, x.text89, 0);
    if (e1 & 0x10000000) externalID(x.externalID);
    // strnlen bounds the scan, so a version that fills its field needs no terminator.
    bytes(e0, 0x20000000, changedE0, 20, [&] { return storeKey(&LMTrackLocationStoreInfo::versionText); },
          x.version, strnlen(x.version, kLMVersionTextMax), 123);
    if (e0 & 0x40000) {
        // The UTF-8 pointer comes from this object, so it has to live until bytes() has stored the
        // text.
        const LMString flavour(x.storeFlavour);
        const char* utf8 = flavour.getUTF8CString();
        bytes(e0, 0x40000, changedE0, 21, [&] { return storeKey(&LMTrackLocationStoreInfo::flavorText); }, utf8,
              std::strlen(utf8), 128);
    }
    // The mask is the union of the five bits tested inside. A new row needs its bit here too, or
    // it is skipped when it comes alone.
    if ((e0 & 0x108E000) && LMTrackLocationEnsureStoreInfo(l)) {
        number(e0, 0x8000, changedE0, l->storeInfo->genreID, x.genreID, 0);
        number(e0, 0x2000, changedE0, l->storeInfo->artistID, x.artistID, 0);
        number(e0, 0x80000, changedE0, l->storeInfo->composerID, x.composerID, 0);
        number(e0, 0x4000, changedE0, l->storeInfo->playlistID, x.playlistID, 0);
        number(e0, 0x1000000, changedE0, l->storeInfo->storefrontID, x.storefrontID, 0);
    }
    if ((e0 & 0x100000) && LMTrackEnsureShowInfo(track)) {
        LMTrackShowInfo* show = track->showInfo;
        if (force || std::memcmp(show->field91Words, x.showWords, sizeof x.showWords) != 0) {
            std::memcpy(show->field91Words, x.showWords, sizeof x.showWords);
            note(91);
            changedE0 |= 0x100000;
        }
    }
    if ((e1 & 0x2000000) && LMTrackLocationEnsureMediaInfo(l)) {
        // flag() works on a 32-bit word and the field is a byte, so the bits are changed in a
        // copy. Both calls run before the test; joined by || directly, a change of the first would
        // keep the second from being applied.
        uint32_t word = l->mediaInfo->flags;
        bool a = flag(e1, 0x2000000, changedE1, word, 0x2, x.mediaFlag96, 96);
        bool b = flag(e1, 0x2000000, changedE1, word, 0x4, x.mediaFlag97, 97);
        if (a || b) l->mediaInfo->flags = uint8_t(word);
    }
    flag(e0, 0x10000000, changedE0, track->flags, kLMTrackPodcast, x.podcast, 0);
    flag(e0, 0x10, changedE0, track->flags, kLMTrackLumoraU, x.lumoraU, 0);
    if ((e1 & 0x4000000) && LMTrackLocationEnsureMediaInfo(l))
        number(e1, 0x4000000, changedE1, l->mediaInfo->videoQualityClass, x.videoQualityClass, 0);
    text(e0, 0x4000000, changedE0, LMTrackText::category, x.category, 55);
    // One bit brings all four numbers, yet each is compared by itself and notes its own property.
    // Under nonZeroOnly a zero among them leaves just that field alone.
    if ((e1 & 0x20000000) && LMTrackLocationEnsureCloudInfo(l)) {
        LMTrackLocationCloudInfo* cloud = l->cloudInfo;
        number(e1, 0x20000000, changedE1, cloud->cloudID, x.cloudID, 129);
        number(e1, 0x20000000, changedE1, cloud->cloudUserID, x.cloudUserID, 132);
        number(e1, 0x20000000, changedE1, cloud->cloudFlavorID, x.cloudFlavorID, 137);
        number(e1, 0x20000000, changedE1, cloud->remoteKind, x.cloudLibraryKind, 138);
    }
    text(e0, 0x8000000, changedE0, LMTrackText::contentDescription, x.contentDescription, 54);
    // A shared item that already has an artwork count keeps it, even in a forced merge. With a
    // count of 0 it takes the given one.
    if (!(e0 & 0x20) || !(track->flags & kLMTrackSharedItem) || l->artworkCount == 0)
        number(e0, 0x20, changedE0, l->artworkCount, x.artworkCount, 37);
    number(e0, 0x40, changedE0, l->artworkValue, x.artworkValue, 37);
    number(e0, 0x80, changedE0, l->artworkWord, x.artworkWord, 37);
    if ((e0 & 0x10000) && LMTrackLocationEnsureStoreInfo(l)) {
        // The date text is at most 255 units of ASCII; anything else does not parse.
        std::string date;
        for (int i = 1; i <= ustrLength(x.releaseDate); ++i)
            date.push_back(x.releaseDate[i] < 0x80 ? char(x.releaseDate[i]) : '?');
        const double seconds = date.empty() ? 0 : LMDateParseAbsoluteTime(date.c_str());
        // Moves the count from a 2001 start to a 1904 start, while 0 stays 0 as no date. One day
        // into 2001 is 86400 and gives 3061238400. Dates before 2001 are negative, which is why
        // the sum is made in a signed 64-bit integer before narrowing.
        const uint32_t released = seconds == 0 ? 0 : uint32_t(int64_t(seconds) + kSeconds1904To2001);
        number(e0, 0x10000, changedE0, l->storeInfo->dateReleased, released, 34);
    }
    number(e0, 0x80000000, changedE0, l->textHash, x.locationWord, 0);
    text(e1, 0x1, changedE1, LMTrackText::showName, x.seriesName, 62);
    text(e1, 0x10, changedE1, LMTrackText::networkName, x.networkName, 66);
    text(e1, 0x4, changedE1, LMTrackText::episodeNumber, x.episodeNumber, 64);
    if ((e1 & 0xA) && LMTrackEnsureShowInfo(track)) {
        number(e1, 0x8, changedE1, track->showInfo->episodeSort, x.episodeSort, 65);
        number(e1, 0x2, changedE1, track->showInfo->seasonNumber, x.seasonNumber, 63);
    }
    number(e1, 0x40, changedE1, track->mediaKind, x.mediaKind, 60);
    // The same bit covers the extended kind, where 0xFFFFFFFF says that none is given and keeps
    // the stored one.
    if ((e1 & 0x40) && x.extendedMediaKind != 0xFFFFFFFFu && LMTrackEnsureExtraInfo(track))
        number(e1, 0x40, changedE1, track->extraInfo->storedMediaKind, x.extendedMediaKind, 60);
    flag(e0, 0x100, changedE0, track->flags, kLMTrackDisabled, x.disabled, 125);
    number(e1, 0x100, changedE1, track->skipCount, x.skipCount, 68);
    number(e1, 0x200, changedE1, track->lastSkipDate, x.lastSkipDate, 69);
    for (int slot = 0; slot < kLMTrackSortSlotCount; ++slot) {
        // Texts use six bits from 0x2000 up and states the six from 0x80000 up; slot 3 has 0x10000
        // and 0x400000. A state bit without its text bit has no effect.
        const uint32_t textBit = 0x2000u << slot;
        if (!(e1 & textBit) || (nonEmptyOnly && ustrLength(x.sortTexts[slot]) == 0)) continue;
        UStr255 current;
        LMTrackGetSortText(track, slot, current);
        // A text that comes without a state is stored with state 1.
        const uint8_t state = (e1 & (0x80000u << slot)) ? x.sortStates[slot] : 1;
        // A slot counts as unchanged only when both its text and its state match.
        if (!force && LMUStrEqual(current, x.sortTexts[slot], kLMCompareFlagForced) &&
            track->sortResolved[slot] == state)
            continue;
        if (LMTrackSetSortTextWithState(track, slot, x.sortTexts[slot], state) != kLMNoErr) continue;
        note(kSortSlots[slot].sortField);
        changedE1 |= textBit;
    }
    // The count can come from either record word, and bit 0x40000000 of e1 wins. Below, the losing
    // source is given an empty mask, so at most one of the two rows can store.
    const uint16_t auxiliary = uint16_t((e1 & 0x40000000) ? x.auxiliaryCount : x.auxiliaryCount32);
    if (number((e1 & 0x40000000) ? e1 : 0, 0x40000000, changedE1, l->auxiliaryCount, auxiliary, 136) ||
        number((e1 & 0x40000000) ? 0 : e0, 0x400000, changedE0, l->auxiliaryCount, auxiliary, 136))
        auxiliaryChanged = true;
}

void Merge::applyBasic(const LMMediaInfoBasic& b, uint32_t a) {
    LMTrackLocation* l = location;
    // A name is not taken while track flag 0x20 is set, nor when it is empty, and force changes
    // neither rule. Storing one clears flag 0x10, after which LMTrackGetPresentInfoMask counts the
    // name as present.
    if ((a & 0x1) && !(track->flags & 0x20) && ustrLength(b.name) > 0 &&
        text(a, 0x1, changedA, LMTrackText::name, b.name, 2))
        track->flags &= ~0x10u;
    text(a, 0x4, changedA, LMTrackText::artist, b.artist, 4);
    text(a, 0x8, changedA, LMTrackText::albumName, b.album, 3);
    text(a, 0x10, changedA, LMTrackText::genre, b.genre, 8);
    if (!(track->flags & 0x80)) text(a, 0x20, changedA, LMTrackText::description, b.description, 9);
    text(a, 0x200, changedA, LMTrackText::eqPreset, b.eqPreset, 17);
    text(a, 0x400, changedA, LMTrackText::comment, b.comment, 14);
    text(a, 0x200000, changedA, LMTrackText::composer, b.composer, 18);
    text(a, 0x10000000, changedA, LMTrackText::grouping, b.grouping, 39);
    text(a, 0x40000000, changedA, LMTrackText::albumArtist, b.albumArtist, 71);
    // A number and its count go together: a count below the number is no count.
    auto pair = [&](uint32_t bit, auto& numberField, auto& countField, uint32_t number, uint32_t count,
                    uint32_t numberProperty, uint32_t countProperty) {
        // Under nonZeroOnly the pair is skipped only when both are 0. Number 3 with count 0 is
        // stored whole and replaces an older count by 0.
        if (!(a & bit) || (nonZeroOnly && number == 0 && count == 0)) return;
        // Number 7 of 5 becomes 7 with count 0, while 3 of 12 stays. This comes before the
        // comparison, so a corrected pair equal to the stored one is no change.
        if (count < number) count = 0;
        using N = std::remove_reference_t<decltype(numberField)>;
        using C = std::remove_reference_t<decltype(countField)>;
        if (!force && numberField == N(number) && countField == C(count)) return;
        numberField = N(number);
        countField = C(count);
        note(numberProperty);
        note(countProperty);
        changedA |= bit;
    };
    pair(0x40, track->trackNumber, track->trackCount, b.trackNumber, b.trackCount, 11, 52);
    pair(0x800000, track->discNumber, track->discCount, b.discNumber, b.discCount, 24, 49);
    number(a, 0x80, changedA, track->year, b.year, 7);
    number(a, 0x100, changedA, track->relativeVolume, b.relativeVolume, 74);
    number(a, 0x8000000, changedA, track->beatsPerMinute, b.beatsPerMinute, 35);
    number(a, 0x2000000, changedA, track->playCount, b.playCount, 22);
    number(a, 0x4000000, changedA, track->datePlayed, b.datePlayed, 23);
    number(a, 0x80000, changedA, l->dateModified, b.dateModified, 10);
    // Stored before the start and stop times, which are checked against the location's duration.
    number(a, 0x800, changedA, l->duration, b.duration, 13);
    if ((a & 0x3000) && LMTrackEnsurePlayInfo(track)) {
        // A time past the end is taken as 0: with a duration of 200000, a start of 250000 becomes
        // 0 and one of 200000 stays. Under nonZeroOnly that 0 then leaves the stored time alone.
        number(a, 0x1000, changedA, track->playInfo->startTime, b.startTime > l->duration ? 0 : b.startTime, 50);
        number(a, 0x2000, changedA, track->playInfo->stopTime, b.stopTime > l->duration ? 0 : b.stopTime, 51);
    }
    // The 32-bit size is used only when the 64-bit one is 0.
    number(a, 0x4000, changedA, l->size, b.size64 ? b.size64 : uint64_t(b.size32), 12);
    number(a, 0x8000, changedA, l->bitRate, b.bitRate, 5);
    // Without a float rate the 16.16 fixed one is converted: 0xAC440000 divided by 65536 is 44100.
    number(a, 0x10000, changedA, l->sampleRate, b.sampleRate != 0 ? b.sampleRate : float(b.sampleRateFixed / 65536.0),
           6);
    // Only bits inside the given mask are replaced. Flags 0x0C with mask 0x06 and given 0x02 keep
    // 0x08 and become 0x0A.
    number(a, 0x20000, changedA, l->flags, (l->flags & ~b.locationFlagsMask) | (b.locationFlags & b.locationFlagsMask),
           75);
    // Locations of other kinds keep their file type whatever the record says.
    if (l->kind == kLMLocationFILE || l->kind == kLMLocationMFIL || l->kind == kLMLocationDWNL)
        number(a, 0x40000, changedA, l->fileType, b.fileType, 15);
    flag(a, 0x400000, changedA, track->flags, kLMTrackCompilation, b.compilation, 31);
    flag(a, 0x20000000, changedA, track->flags, 0x20000, b.gapless, 70);
    if (a & 0x1000000) {
        // Ratings above 100 are cut to 100. ratingComputed is rewritten only when the rating was
        // stored, and follows the database's 0x2000000 flag.
        const int16_t rating = b.rating > 100 ? 100 : b.rating;
        if (number(a, 0x1000000, changedA, track->rating, rating, 25))
            track->ratingComputed = (track->database->flags & 0x2000000) ? 1 : 0;
    }
}

// The caller frees the result. A failed copy gives null, which sameLongText treats like an empty
// text.
UniChar* copyLongText(LMTrack* track, OSStatus (*copy)(LMTrack*, UniChar**)) {
    UniChar* text = nullptr;
    return copy(track, &text) == kLMNoErr ? text : nullptr;
}

bool sameLongText(const UniChar* a, const UniChar* b) {
    // With a null on either side, the texts are the same only if the other is null or empty too.
    if (!a || !b) return (!a || !*a) && (!b || !*b);
    while (*a && *a == *b) ++a, ++b;
    // The loop stops at the first difference or at the terminator of both, so equal units here
    // mean equal texts.
    return *a == *b;
}

// Reads the mask from the caller's own record, which is not copied and not changed; the setters
// are handed its pointers directly.
void Merge::applyTexts(const LMMediaInfoTexts& t) {
    auto longText = [&](uint32_t bit, OSStatus (*copy)(LMTrack*, UniChar**),
                        OSStatus (*set)(LMTrack*, const UniChar*), const UniChar* given, uint32_t property) {
        if (!(t.maskT & bit) || (nonEmptyOnly && (!given || !*given))) return;
        UniChar* current = copyLongText(track, copy);
        const bool same = sameLongText(current, given);
        // The current text was a copy made for the comparison, so it is released whether or not
        // the new one is stored.
        LMMemFree(current);
        if ((!force && same) || set(track, given) != kLMNoErr) return;
        note(property);
        changedT |= bit;
    };
    longText(0x1, LMTrackCopyLongText86, LMTrackSetLongText86, t.longText86, 86);
    longText(0x400, LMTrackCopyLongText127, LMTrackSetLongText127, t.longText127, 127);
    // A location marked as used keeps its handle, even under force.
    if ((t.maskT & 0x2) && !(location->flags & kLMLocationUsed) && LMTrackLocationEnsureStoreInfo(location) &&
        (force || location->storeInfo->platformHandle != int32_t(t.platformHandle))) {
        location->storeInfo->platformHandle = int32_t(t.platformHandle);
        note(88);
        changedT |= 0x2;
    }
    // The key is passed as a function so that bytes() can call it late; the extension record is
    // not made for a text that is skipped as empty. A null text counts as an empty one.
    auto byteText = [&](uint32_t bit, int pool, uint32_t* (*key)(Merge&), const char* given, uint32_t property) {
        if (t.maskT & bit)
            bytes(t.maskT, bit, changedT, pool, [&] { return key(*this); }, given ? given : "",
                  given ? std::strlen(given) : 0, property);
    };
    byteText(0x4, 13, [](Merge& m) { return m.extraKey(&LMTrackExtraInfo::podcastURL); }, t.podcastURL, 85);
    byteText(0x8, 12, [](Merge& m) { return m.extraKey(&LMTrackExtraInfo::text87); }, t.text87, 87);
    byteText(0x10, 18,
             [](Merge& m) { return LMTrackEnsureShowInfo(m.track) ? &m.track->showInfo->movieInfo : nullptr; },
             t.text84, 84);
    if ((t.maskT & 0x1000)) {
        // Bit 0x1000 without a list compares and stores a default-made value.
        const pf::Value list = t.textList ? *t.textList : pf::Value();
        if ((force || !LMPFStringArraysEqual(LMTrackCopyTextList(track), list)) &&
            LMTrackSetTextList(track, list) == kLMNoErr) {
            note(135);
            changedT |= 0x1000;
        }
    }
}

// Looks again at the slots whose source or sort text changed, so it must run after the other apply
// steps have filled the change set.
void Merge::rederiveSortSlots(LMMediaInfoExtended& x) {
    for (int slot = 0; slot < kLMTrackSortSlotCount; ++slot) {
        if (!LMBitSet256Contains(&changes, kSortSlots[slot].source) &&
            !LMBitSet256Contains(&changes, kSortSlots[slot].sortField))
            continue;
        // Album and artist have refresh functions of their own; the other slots share the general
        // derivation.
        if (slot == 1) {
            LMTrackRefreshSortAlbum(track, 0);
        } else if (slot == 2) {
            LMTrackRefreshSortArtist(track, 0);
        } else {
            LMTrackDeriveSortText(track, slot);
        }
        UStr255 after;
        LMTrackGetSortText(track, slot, after);
        // Measured against the text from before the merge, so a derivation that ends where it
        // began adds nothing.
        if (LMUStrEqual(sortBefore[slot], after, kLMCompareFlagForced)) continue;
        note(kSortSlots[slot].sortField);
        // Marks text and state together, and the lines below put both into the working record so
        // that the write-back carries them. A new artist, slot 2, sets 0x8000 and 0x200000.
        changedE1 |= (0x2000u << slot) | (0x80000u << slot);
        std::memcpy(x.sortTexts[slot], after, sizeof after);
        x.sortStates[slot] = track->sortResolved[slot];
    }
}

// A track still waiting in the album root or the catch-all artist entry is filed now.
void Merge::regroup() {
    if (!track->album || track->album->kind == kLMAlbumKindRoot) (void)LMTrackRegroupAlbum(track);
    if (!track->artistGroup || track->artistGroup == track->database->catchAllArtist)
        (void)LMTrackUpdateArtist(track);
}

// The kind description is made again when the record brought none and what it depends on
// changed, or when the track has none and is not of a kind that goes without.
void Merge::refreshDescription(LMMediaInfoBasic& b) {
    if (b.maskA & 0x20) return;
    uint32_t masks[2] = {}, second[2] = {};
    const uint32_t* summaries = LMKindDescriptionDependencies(masks, second);
    // The description depends on property numbers as well as on extended mask bits, because some
    // rows, such as the codec code, have no property number.
    const bool stale = LMBitSet256ContainsAnyOf(&changes, summaries) || (changedE0 & (masks[0] | second[0])) ||
                       (changedE1 & (masks[1] | second[1]));
    const bool missing = !track->description && !(LMTrackGetMediaKind(track, 0) & 0xC10010);
    if (!stale && !missing) return;
    UStr255 before, after;
    (void)LMTrackGetText(track, LMTrackText::description, before);
    LMTrackSetDescriptionFromLocation(track, 0);
    b.maskA |= 0x20;
    (void)LMTrackGetText(track, LMTrackText::description, after);
    // Making the description again may give the same text, and then nothing is noted. A change
    // shows only as property 9; the masks returned to the caller do not include it.
    if (!LMUStrEqual(before, after, kLMCompareFlagForced)) note(9);
}

uint32_t preparationOptions(uint32_t flags) {
    // Moves three flag bits to their places in the preparation options: 0x40 to 0x2, 0x80 to 0x40
    // and 0x100 to 0x20. Flags of 0x140 give 0x22.
    return ((flags >> 5) & 2) | ((flags >> 1) & 0x40) | ((flags >> 3) & 0x20);
}

bool isLibraryLocation(const LMTrackLocation* location) {
    // The order matters, since each test guards the pointer that the next one follows.
    return LMTrackLocationIsValid(location) && location->track && location->track->database &&
           location->track->database->tag == kLMDatabaseTag;
}

}  // namespace

namespace {

// `merged` tells a merge that ran (its failure, if any, is a write-back's or a move's, and the
// library keeps its changes) from one that was refused before anything changed.
OSStatus applyToLocation(LMTrackLocation* location, const LMMediaInfoBasic* basic, const LMMediaInfoExtended* extended,
                         const LMMediaInfoTexts* texts, uint32_t flags, uint32_t* changedA, uint32_t changedE[2],
                         uint32_t* changedT, bool* merged) {
    *merged = false;
    // Cleared before the first check, so a refused call reports no changes instead of leaving old
    // values.
    if (changedA) *changedA = 0;
    if (changedE) changedE[0] = changedE[1] = 0;
    if (changedT) *changedT = 0;
    if (!isLibraryLocation(location)) return kLMParamErr;
    // The merge works on its own copies: the database handler may rewrite the basic record and
    // the write-back puts its own masks into them.
    std::unique_ptr<LMMediaInfo, void (*)(LMMediaInfo*)> work(LMMediaInfoBlockCreate(), LMMediaInfoBlockDispose);
    if (!work) return kLMMemFullErr;
    // A record that was not given stays cleared, and its empty masks make it bring nothing.
    if (basic) std::memcpy(&work->basic, basic, sizeof *basic);
    if (extended) std::memcpy(&work->extended, extended, sizeof *extended);
    LMMediaInfoBasic& b = work->basic;
    LMMediaInfoExtended& x = work->extended;
    LMTrack* track = location->track;
    LMDatabase* database = track->database;

    // Local copies, because the radio case narrows them while the records keep their full masks
    // for the database handler.
    uint32_t a = b.maskA, e0 = x.maskE0, e1 = x.maskE1;
    const bool radioFile =
        database->kind == kRadioDatabase && !(track->flags2 & 0x10) && location->kind == kLMLocationFILE;
    if (radioFile) {
        a &= kRadioMaskA;
        e0 &= kRadioMaskE0;
        e1 &= kRadioMaskE1;
        texts = nullptr;
    }
    const uint32_t t = texts ? texts->maskT : 0;
    Merge merge{location, track, flags, (flags & kLMMediaInfoForce) != 0, (flags & kLMMediaInfoNonEmptyOnly) != 0,
                (flags & 3) == kLMMediaInfoNonEmptyOnly};
    OSStatus status = kLMNoErr;
    // Records with nothing present change no field, but the description may still be missing.
    if (a || e0 || e1 || t) {
        const uint32_t prepare = preparationOptions(flags);
        // A location that cannot be prepared still has its records merged into the library; only
        // the handler call and the write-back to the file are left out.
        const bool prepared = LMTrackLocationPrepare(location, prepare) == kLMNoErr;
        const bool writesBack = prepared && (flags & (kLMMediaInfoForce | kLMMediaInfoFurtherLocation));
        if (writesBack && a) {
            LMDatabaseMessageBlock message{};
            message.words[0] = reinterpret_cast<uintptr_t>(location);
            message.words[1] = reinterpret_cast<uintptr_t>(&b);
            // The handler is asked before any field is merged. A refusal therefore returns with
            // the fields and the outputs untouched, and `merged` stays false.
            if (OSStatus refused = LMDatabaseCallHandler(database, LMFourCC("tdut"), &message)) return refused;
            // The handler works on the record itself and may have changed its mask, so the mask is
            // read again, and the radio limit has to be applied again.
            a = radioFile ? b.maskA & kRadioMaskA : b.maskA;
        }

        // The old sort texts are taken first and the sort slots worked out last; between them the
        // apply steps fill in the changes that the last step reads.
        merge.keepSortTexts();
        merge.applyExtended(x, e0, e1);
        merge.applyBasic(b, a);
        if (texts) merge.applyTexts(*texts);
        merge.rederiveSortSlots(x);

        // By the time a further location is handled, the track's fields already match the records,
        // so the changes found would be too few for its file. The given masks are used instead.
        const bool further = flags & kLMMediaInfoFurtherLocation;
        const uint32_t movedA = further ? a : merge.changedA;
        const uint32_t movedE0 = further ? e0 : merge.changedE0;
        const uint32_t movedE1 = further ? e1 : merge.changedE1;
        if (writesBack && location->kind == kLMLocationFILE) {
            const uint32_t writeA = movedA & kWriteMaskA, writeE0 = movedE0 & kWriteMaskE0,
                           writeE1 = movedE1 & kWriteMaskE1;
            // Given texts lead to a write even when the three masks are empty, since changes to
            // them do not appear in those masks.
            if (writeA || writeE0 || writeE1 || further || texts) {
                b.maskA = writeA;
                x.maskE0 = writeE0;
                x.maskE1 = writeE1;
                OSStatus openStatus = kLMNoErr;
                std::shared_ptr<PlayerHandler> handler = LMTrackLocationOpenPlayer(location, 0, 0, 0, &openStatus);
                // Without a handler the reason for the failed open becomes the status. The merged
                // fields stay in the library either way.
                status = handler ? handler->setTrackInfo((flags & kLMMediaInfoNonEmptyOnly) ? 3 : 1, &b, &x, 0)
                                 : openStatus;
                (void)LMTrackLocationPrepare(location, prepare);
            }
        }
        if (!(flags & kLMMediaInfoNoOrganize) && (movedA || movedE0 || movedE1)) {
            // Runs after the tags were written. Its failure is returned only if the write-back did
            // not fail first.
            OSStatus moved = LMTrackLocationOrganizeFile(location, movedA, movedE0, nullptr, false, prepare);
            if (status == kLMNoErr) status = moved;
        }
    }
    *merged = true;
    const bool anyChanged = merge.changedA || merge.changedE0 || merge.changedE1;
    if (anyChanged || merge.auxiliaryChanged) {
        // Property 76 goes with any change in the three field masks, so even rows without a number
        // of their own reach LMTrackNoteChanged. Changed texts note their own properties and do
        // not cause regrouping by themselves.
        merge.note(76);
        merge.regroup();
    }
    merge.refreshDescription(b);
    if ((flags & kLMMediaInfoRecomputeKind) && LMTrackGetMediaKind(track, 0) == 0) (void)LMTrackGetMediaKind(track, 1);
    // Recording the changes also takes the database's in-use hold, or marks it changed when only
    // statistics moved.
    if (LMBitSet256IsNonEmpty(&merge.changes)) LMTrackNoteChanged(track, &merge.changes);
    // Filled in even when the status is a write-back failure, since the library has kept these
    // changes.
    if (changedA) *changedA = merge.changedA;
    if (changedE) {
        changedE[0] = merge.changedE0;
        changedE[1] = merge.changedE1;
    }
    if (changedT) *changedT = merge.changedT;
    return status;
}

}  // namespace

OSStatus LMTrackLocationApplyMediaInfo(LMTrackLocation* location, const LMMediaInfoBasic* basic,
                                       const LMMediaInfoExtended* extended, const LMMediaInfoTexts* texts,
                                       uint32_t flags, uint32_t* changedA, uint32_t changedE[2], uint32_t* changedT) {
    bool merged = false;
    return applyToLocation(location, basic, extended, texts, flags, changedA, changedE, changedT, &merged);
}

OSStatus LMTrackLocationApplyMediaInfoAll(LMTrackLocation* location, const LMMediaInfoBasic* basic,
                                          const LMMediaInfoExtended* extended, const LMMediaInfoTexts* texts,
                                          uint32_t flags, uint32_t* changedA, uint32_t changedE[2],
                                          uint32_t* changedT) {
    bool merged = false;
    OSStatus status = applyToLocation(location, basic, extended, texts, flags, changedA, changedE, changedT, &merged);
    // Going on needs a first merge that ran, the flag, and a start at the head of the track's
    // list; from a later location the ones before it would be left out.
    if (!merged || !(flags & kLMMediaInfoAllLocations) || location->track->locations != location) return status;
    // A file that could not take its tags does not keep the other locations from theirs; the
    // answer is the first failure.
    for (LMTrackLocation* further = location->next; further; further = further->next) {
        // The outputs are null here, so the masks the caller gets describe the first location
        // only. The added flag makes the file be written even without force.
        OSStatus written = applyToLocation(further, basic, extended, texts, flags | kLMMediaInfoFurtherLocation,
                                           nullptr, nullptr, nullptr, &merged);
        if (status == kLMNoErr) status = written;
    }
    return status;
}

OSStatus LMTrackApplyMediaInfo(LMTrack* track, const LMMediaInfoBasic* basic, const LMMediaInfoExtended* extended,
                               const LMMediaInfoTexts* texts, uint32_t flags, uint32_t* changedA,
                               uint32_t changedE[2], uint32_t* changedT) {
    if (!LMTrackIsValid(track) || !track->locations) {
        // The outputs are cleared here too, because this return does not reach applyToLocation.
        if (changedA) *changedA = 0;
        if (changedE) changedE[0] = changedE[1] = 0;
        if (changedT) *changedT = 0;
        return kLMParamErr;
    }
    // Passing the head of the list meets the condition for going on to further locations.
    return LMTrackLocationApplyMediaInfoAll(track->locations, basic, extended, texts, flags, changedA, changedE,
                                            changedT);
}

// Answers in the bit layout of the basic record's maskA, and covers only fields kept on the track,
// not those of the location such as duration or size. Artist, year and a name with flag 0x10 clear
// give 0x4, 0x80 and 0x1, together 0x85. A location outside a library gives 0.
uint32_t LMTrackGetPresentInfoMask(LMTrackLocation* location) {
    if (!isLibraryLocation(location)) return 0;
    const LMTrack* t = location->track;
    uint32_t mask = 0;
    auto add = [&](bool present, uint32_t bit) { mask |= present ? bit : 0; };
    // While flag 0x10 is set the name does not count as present, although there is one.
    add(t->name && !(t->flags & 0x10), 0x1);
    add(t->artist, 0x4);
    add(t->albumArtist, 0x40000000);
    add(t->composer, 0x200000);
    add(t->albumName, 0x8);
    add(t->grouping, 0x10000000);
    add(t->genre, 0x10);
    add(t->description, 0x20);
    add(t->eqPreset, 0x200);
    add(t->comment, 0x400);
    add(t->trackNumber, 0x40);
    add(t->discNumber, 0x800000);
    add(t->year, 0x80);
    add(t->beatsPerMinute, 0x8000000);
    add(t->relativeVolume, 0x100);
    // A track without play info simply has neither time.
    add(t->playInfo && t->playInfo->startTime, 0x1000);
    add(t->playInfo && t->playInfo->stopTime, 0x2000);
    add(t->rating, 0x1000000);
    return mask;
}
