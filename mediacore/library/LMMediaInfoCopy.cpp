/*
 * Reads a location, its track and their optional side records into the basic, extended and texts
 * records, setting a presence bit beside each value it hands over. The public entry point checks
 * the location, may prepare its file, then runs one Copy pass for each record the caller gave.
 * Bits are only ever added, so a record that is not cleared first keeps earlier fields; the Fresh
 * variant resets all three beforehand. Basic and extended fields are copied by value, while the
 * texts record receives allocations it then owns. Copying also touches the library: missing sort
 * texts are derived on the track and two location flags are set at the end.
 */
#include "mediacore/library/LMMediaInfo.h"

#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMSortText.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMString.h"
#include "platform/base/Value.h"

#include <cstdio>
#include <cstring>

namespace {

// Below this a release date is no date.
inline constexpr uint32_t kFirstReleaseDate = 100000;

// One copy run. The entry point has validated location and track before building it, so the
// methods use both without null checks.
struct Copy {
    LMTrackLocation* location;
    LMTrack* track;
    bool presentOnly;

    // A full copy accepts zeros and empty texts too, and their bit then states that the value is
    // known to be empty. With presentOnly such a value leaves both field and bit alone.
    bool include(bool present) const { return !presentOnly || present; }

    // Reads into a local first, so a failed lookup or a skipped empty text leaves the record's
    // field as it was. Element 0 of a UStr255 is its length, which makes value[0] the emptiness
    // test.
    void text(uint32_t& mask, uint32_t bit, LMTrackText field, UniChar* out) {
        UStr255 value;
        if (LMTrackGetText(track, field, value) != kLMNoErr || !include(value[0] > 0)) return;
        std::memcpy(out, value, sizeof value);
        mask |= bit;
    }
    // The test runs on the source value before it is converted to the field's type, and the bit is
    // set only once the field is written.
    template <class Out, class Value>
    void number(uint32_t& mask, uint32_t bit, Out& out, Value value) {
        if (!include(value != Value(0))) return;
        out = Out(value);
        mask |= bit;
    }
    void locationTexts(LMMediaInfoExtended& x);
    void basic(LMMediaInfoBasic& b);
    void extended(LMMediaInfoExtended& x);
    void texts(LMMediaInfoTexts& t);

    // The location whose artwork stands for the track: its first, or with several its preferred
    // or playable one.
    LMTrackLocation* artworkLocation() const {
        LMTrackLocation* first = track->locations;
        if (!first || !first->next) return first;
        if (LMTrackLocation* preferred = LMTrackFindPreferredLocation(track)) return preferred;
        LMTrackLocation* playable = LMTrackChoosePlaybackLocation(track);
        return playable ? playable : first;
    }
};

void Copy::basic(LMMediaInfoBasic& b) {
    LMTrackLocation* l = location;
    uint32_t& a = b.maskA;
    text(a, 0x1, LMTrackText::name, b.name);
    text(a, 0x4, LMTrackText::artist, b.artist);
    text(a, 0x8, LMTrackText::albumName, b.album);
    text(a, 0x10, LMTrackText::genre, b.genre);
    text(a, 0x20, LMTrackText::description, b.description);
    text(a, 0x200, LMTrackText::eqPreset, b.eqPreset);
    text(a, 0x400, LMTrackText::comment, b.comment);
    text(a, 0x200000, LMTrackText::composer, b.composer);
    text(a, 0x10000000, LMTrackText::grouping, b.grouping);
    text(a, 0x40000000, LMTrackText::albumArtist, b.albumArtist);
    // A file's type is reported only in state 1, which is why the entry point can prepare the file
    // before the copy starts.
    if ((l->kind == kLMLocationFILE || l->kind == kLMLocationMFIL) && l->state == 1)
        number(a, 0x40000, b.fileType, l->fileType);
    // The kind test comes first because payload.download is meaningful only for a download. Name
    // and type go out together: if the name cannot be read, neither bit is set.
    if (l->kind == kLMLocationDWNL && l->state == 1 &&
        LMFileRefGetName(&l->payload.download.file, b.fileName) == kLMNoErr) {
        b.fileType = LMTrackLocationGetFileType(l);
        a |= 0x40000 | 0x2;
    }
    // Number and count share one bit, so either being non-zero sends both: track 3 with no count
    // goes out as 3 and 0. Disc numbers below work the same way.
    if (include(track->trackNumber || track->trackCount)) {
        b.trackNumber = track->trackNumber;
        b.trackCount = track->trackCount;
        a |= 0x40;
    }
    if (include(track->discNumber || track->discCount)) {
        b.discNumber = track->discNumber;
        b.discCount = track->discCount;
        a |= 0x800000;
    }
    number(a, 0x80, b.year, track->year);
    number(a, 0x100, b.relativeVolume, track->relativeVolume);
    number(a, 0x800, b.duration, l->duration);
    // Without play information the start and stop times count as 0, which a full copy still
    // reports.
    number(a, 0x1000, b.startTime, track->playInfo ? track->playInfo->startTime : 0);
    number(a, 0x2000, b.stopTime, track->playInfo ? track->playInfo->stopTime : 0);
    number(a, 0x8000, b.bitRate, l->bitRate);
    if (include(l->sampleRate != 0)) {
        b.sampleRate = l->sampleRate;
        // The 16.16 form holds whole rates up to 65535: 44100 becomes 0xAC440000, while 96000 is
        // capped at 0xFFFF0000. The cap also keeps the conversion to uint32_t in range; the float
        // field carries the exact rate.
        b.sampleRateFixed = l->sampleRate >= 65535.0f ? 0xFFFF0000u : uint32_t(double(l->sampleRate) * 65536.0);
        a |= 0x10000;
    }
    if (include(l->flags != 0)) {
        b.locationFlags = l->flags;
        // A mask of all ones declares every flag bit as given, the clear ones included. The flags
        // are read here before the entry point adds 0x80 and 0x400, so the record shows them as
        // they stood before that step.
        b.locationFlagsMask = 0xFFFFFFFFu;
        a |= 0x20000;
    }
    number(a, 0x80000, b.dateModified, l->dateModified);
    // Reported in both modes, so a 0 here says that the track is not a compilation.
    b.compilation = (track->flags & kLMTrackCompilation) ? 1 : 0;
    a |= 0x400000;
    number(a, 0x20000000, b.gapless, (track->flags & 0x20000) ? 1 : 0);
    number(a, 0x1000000, b.rating, track->rating);
    number(a, 0x2000000, b.playCount, track->playCount);
    number(a, 0x4000000, b.datePlayed, track->datePlayed);
    number(a, 0x8000000, b.beatsPerMinute, track->beatsPerMinute);
    if (include(l->size != 0)) {
        // The size is split into halves for the setter: 5 GiB, 0x140000000, is passed as low
        // 0x40000000 and high 1.
        LMMediaInfoSetSize(&b, uint32_t(l->size), uint32_t(l->size >> 32));
        a |= 0x4000;
    }
}

// The external ID, version and flavour texts of the location's store information.
void Copy::locationTexts(LMMediaInfoExtended& x) {
    const LMTrackLocationStoreInfo* store = location->storeInfo;
    // Without store information none of the three bits is set, not even in a full copy.
    if (!store) return;
    LMStringPool* pools = track->database->stringPools;
    // Starts out zeroed so that a missing key or a failed lookup reads as an empty text; a full
    // copy then reports it as empty.
    UStr255 external{};
    if (store->externalIDText) (void)LMStringPoolGetUStr(&pools[19], store->externalIDText, external);
    if (include(external[0] > 0)) {
        std::memcpy(x.externalID, external, sizeof external);
        x.maskE1 |= 0x10000000;
    }
    int32_t length = 0;
    char version[kLMVersionTextMax] = {};
    if (LMStringPoolCopyBytes(&pools[20], store->versionText, version, &length, int32_t(sizeof version)) ==
            kLMNoErr &&
        include(length > 0)) {
        // At most 15 bytes arrive and the field has 18, so clearing it first guarantees the
        // terminating NUL and removes the tail of a longer earlier version.
        std::memset(x.version, 0, sizeof x.version);
        std::memcpy(x.version, version, size_t(length));
        x.maskE0 |= 0x20000000;
    }
    char flavour[255];
    if (LMStringPoolCopyBytes(&pools[21], store->flavorText, flavour, &length, int32_t(sizeof flavour)) ==
            kLMNoErr &&
        include(length > 0)) {
        LMString(flavour, size_t(length)).getUStr(x.storeFlavour);
        x.maskE0 |= 0x40000;
    }
}

void Copy::extended(LMMediaInfoExtended& x) {
    LMTrackLocation* l = location;
    uint32_t& e0 = x.maskE0;
    uint32_t& e1 = x.maskE1;
    number(e1, 0x40000000, x.auxiliaryCount, l->auxiliaryCount);
    number(e0, 0x1, x.normalization, l->normalization);
    number(e0, 0x2, x.codecCode, l->codecCode);
    number(e0, 0x1000, x.classByte, track->classByte);
    // The kind is kept for the podcast byte further down, which is its bit 0x4.
    const uint32_t kind = LMTrackGetMediaKind(track, 0);
    const uint32_t stored = track->extraInfo ? track->extraInfo->storedMediaKind : 0;
    // Either kind being non-zero sends both. A track without extra information gives 0 as its
    // stored kind, not the all-ones value that means not given.
    if (include(kind || stored)) {
        x.mediaKind = kind;
        x.extendedMediaKind = stored;
        e1 |= 0x40;
    }
    if (const LMTrackLocationStoreInfo* store = l->storeInfo) {
        const uint64_t ids[4] = {store->reservedStoreID, store->storeItemVersion, store->storeIDs[0],
                                 store->storeIDs[1]};
        // Each flag bit becomes a byte of 0 or 1: store flags of 0x22 have bits 1 and 5 set and
        // give 1, 0, 1.
        const uint8_t flags[3] = {uint8_t((store->flags >> 1) & 1), uint8_t((store->flags >> 2) & 1),
                                  uint8_t((store->flags >> 5) & 1)};
        bool any = store->storeWords[0] || store->storeWords[1] || flags[0] || flags[1] || flags[2];
        for (uint64_t id : ids) any = any || id;
        // The block has a single presence bit, so one non-zero ID, word or flag sends all of it,
        // zeros included.
        if (include(any)) {
            std::memcpy(x.storeIDs, ids, sizeof ids);
            std::memcpy(x.storeWords, store->storeWords, sizeof x.storeWords);
            std::memcpy(x.storeFlags, flags, sizeof flags);
            e0 |= 0x4;
        }
        number(e1, 0x80, x.storeWord, store->datePurchased);
        number(e0, 0x400, x.storeSongID, store->storeSongID);
        number(e0, 0x2000, x.artistID, store->artistID);
        number(e0, 0x4000, x.playlistID, store->playlistID);
        number(e0, 0x8000, x.genreID, store->genreID);
        number(e0, 0x80000, x.composerID, store->composerID);
        number(e0, 0x1000000, x.storefrontID, store->storefrontID);
    }
    UStr255 rating;
    // Stricter than text(): an empty rating is left out of a full copy as well.
    if (LMTrackGetText(track, LMTrackText::contentRating, rating) == kLMNoErr && rating[0] > 0) {
        std::memcpy(x.text89, rating, sizeof rating);
        e0 |= 0x20000;
    }
    if (const LMTrackExtraInfo* extra = track->extraInfo) {
        number(e1, 0x20, x.storeFlavourKind, extra->storedKindCode);
        bool any = false;
        for (uint32_t word : extra->mediaWords) any = any || word;
        if (include(any)) {
            std::memcpy(x.artworkIDs, extra->mediaWords, sizeof x.artworkIDs);
            e1 |= 0x1000;
        }
    }
    locationTexts(x);
    x.podcast = (kind & 0x4) ? 1 : 0;
    e0 |= 0x10000000;
    text(e0, 0x4000000, LMTrackText::category, x.category);
    // The cloud ID decides for the whole group; in a present-only copy the user and flavour IDs
    // are not sent without it.
    if (const LMTrackLocationCloudInfo* cloud = l->cloudInfo; cloud && include(cloud->cloudID != 0)) {
        x.cloudID = cloud->cloudID;
        x.cloudUserID = cloud->cloudUserID;
        x.cloudFlavorID = cloud->cloudFlavorID;
        x.cloudLibraryKind = uint8_t(cloud->remoteKind);
        e1 |= 0x20000000;
    }
    text(e0, 0x8000000, LMTrackText::contentDescription, x.contentDescription);
    text(e0, 0x800, LMTrackText::text124, x.text124);
    number(e0, 0x20, x.artworkCount, l->artworkCount);
    number(e0, 0x40, x.artworkValue, l->artworkValue);
    number(e0, 0x80, x.artworkWord, l->artworkWord);
    bool facts = false;
    for (uint32_t word : l->mediaFacts) facts = facts || word;
    if (include(facts)) {
        // The location keeps seven words: the low byte of word 0 becomes the flags byte and words
        // 1 to 6 fill mediaFacts. The bit set here is also the one that makes a later keeping
        // reset preserve these facts.
        x.factsFlags = uint8_t(l->mediaFacts[0]);
        std::memcpy(x.mediaFacts, l->mediaFacts + 1, sizeof x.mediaFacts);
        e0 |= 0x40000000;
    }
    number(e0, 0x80000000, x.locationWord, l->textHash);
    if (const LMTrackShowInfo* show = track->showInfo) {
        bool any = false;
        for (uint32_t word : show->field91Words) any = any || word;
        if (include(any)) {
            std::memcpy(x.showWords, show->field91Words, sizeof x.showWords);
            e0 |= 0x100000;
        }
        number(e1, 0x2, x.seasonNumber, show->seasonNumber);
        number(e1, 0x8, x.episodeSort, show->episodeSort);
    } else if (!presentOnly) {
        // With no show information a full copy sets the bits without writing the fields, so they
        // read as zero only if the record was cleared beforehand.
        e0 |= 0x100000;
        e1 |= 0x2 | 0x8;
    }
    const uint8_t mediaFlags = l->mediaInfo ? l->mediaInfo->flags : 0;
    const bool storeFlag = l->storeInfo && (l->storeInfo->flags & 0x20);
    // Store flag 0x20 alone is enough to send the pair, and both bytes are then 0: the bit says
    // that they are known, not that one is set.
    if (include((mediaFlags & 0x6) || storeFlag)) {
        x.mediaFlag96 = (mediaFlags & 0x2) ? 1 : 0;
        x.mediaFlag97 = (mediaFlags & 0x4) ? 1 : 0;
        e1 |= 0x2000000;
    }
    const uint32_t released = l->storeInfo ? l->storeInfo->dateReleased : 0;
    // Applies in both modes: a date at or below the limit sets no bit even in a full copy.
    if (released > kFirstReleaseDate) {
        // The text names the date's own calendar parts, as the merge reads them back: shifted by
        // the box's time zone, every copy and merge would move the date by that much.
        LMDateRec parts{};
        LMSecondsToDate(released, &parts);
        char date[32];
        const int n = std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.year, parts.month,
                                    parts.day, parts.hour, parts.minute, parts.second);
        // Element 0 takes the length, which is 20 for a four-digit year, and the ASCII characters
        // follow from element 1.
        x.releaseDate[0] = UniChar(n);
        for (int i = 0; i < n; ++i) x.releaseDate[i + 1] = UniChar(date[i]);
        e0 |= 0x10000;
    }
    text(e1, 0x1, LMTrackText::showName, x.seriesName);
    // The quality class travels only with a series name: the test looks at the bit that the line
    // above may just have set.
    if (e1 & 0x1) number(e1, 0x4000000, x.videoQualityClass, l->mediaInfo ? l->mediaInfo->videoQualityClass : 0);
    text(e1, 0x10, LMTrackText::networkName, x.networkName);
    UStr255 episode;
    if (LMTrackGetText(track, LMTrackText::episodeNumber, episode) == kLMNoErr)
        std::memcpy(x.episodeNumber, episode, sizeof episode);
    e1 |= 0x4;
    number(e1, 0x100, x.skipCount, track->skipCount);
    number(e1, 0x200, x.lastSkipDate, track->lastSkipDate);
    number(e1, 0x400, x.excludeFromShuffle, (track->flags & 0x8000) ? 1 : 0);
    number(e1, 0x800, x.bookmarkable, (track->flags & kLMTrackBookmarkable) ? 1 : 0);
    for (int slot = 0; slot < kLMTrackSortSlotCount; ++slot) {
        // Derives the sort text on the track itself when its state is still unset. This has to
        // come before the text and the state are read, or the record would carry the unset state.
        if (track->sortResolved[slot] == kLMSortStateUnset) LMTrackDeriveSortText(track, slot);
        UStr255 sort;
        if (LMTrackGetSortText(track, slot, sort) == kLMNoErr && include(sort[0] > 0)) {
            std::memcpy(x.sortTexts[slot], sort, sizeof sort);
            // Text bits run from 0x2000 to 0x40000 and state bits from 0x80000 to 0x1000000 over
            // the six slots, so they never overlap. Slot 2 uses 0x8000 and 0x200000.
            e1 |= 0x2000u << slot;
        }
        x.sortStates[slot] = track->sortResolved[slot];
        e1 |= 0x80000u << slot;
    }
}

// Each pointer already in the record must be null or an allocation it owns, because a new value
// releases the old one before taking its place. Where nothing is copied, the old value and its bit
// stay.
void Copy::texts(LMMediaInfoTexts& t) {
    auto longText = [&](uint32_t bit, OSStatus (*copy)(LMTrack*, UniChar**), UniChar*& out) {
        UniChar* text = nullptr;
        if (copy(track, &text) != kLMNoErr || !text) return;
        // The track's copy function hands over an allocation, so a text that is not wanted has to
        // be freed here.
        if (!include(*text != 0)) {
            LMMemFree(text);
            return;
        }
        LMMemFree(out);
        out = text;
        t.maskT |= bit;
    };
    longText(0x1, LMTrackCopyLongText86, t.longText86);
    longText(0x400, LMTrackCopyLongText127, t.longText127);
    auto byteText = [&](uint32_t bit, int pool, uint32_t key, char*& out) {
        char* text = nullptr;
        // Key 0 stands for no text and skips the pool lookup. An empty result is freed and left
        // out in both modes.
        if (!key || LMStringPoolCopyCString(&track->database->stringPools[pool], key, &text) != kLMNoErr) return;
        if (!*text) return LMMemFree(text);
        LMMemFree(out);
        out = text;
        t.maskT |= bit;
    };
    if (const LMTrackExtraInfo* extra = track->extraInfo) {
        byteText(0x4, 13, extra->podcastURL, t.podcastURL);
        byteText(0x8, 12, extra->text87, t.text87);
    }
    if (track->showInfo) byteText(0x10, 18, track->showInfo->movieInfo, t.text84);
    // The reference may name a different location from the one being copied, since artwork is
    // chosen for the whole track. If its allocation fails, the previous reference stays in place.
    if (LMTrackLocation* source = artworkLocation()) {
        void* reference = LMMemAllocClear(kLMReferenceSize);
        if (reference) {
            LMTrackLocationGetRef(source, reference);
            LMMemFree(t.artwork);
            t.artwork = reference;
            t.maskT |= 0x20;
        }
    }
    pf::Value list = LMTrackCopyTextList(track);
    if (include(track->textListCount > 0)) {
        delete t.textList;
        // The record gets its own heap copy, which is why the old list is released with delete and
        // not with LMMemFree.
        t.textList = new pf::Value(list);
        t.maskT |= 0x1000;
    }
}

}  // namespace

// An invalid location or track returns silently with the records untouched, so the masks are the
// caller's only sign of what was filled.
void LMTrackLocationCopyMediaInfo(LMTrackLocation* location, uint32_t options, LMMediaInfoBasic* basic,
                                  LMMediaInfoExtended* extended, LMMediaInfoTexts* texts) {
    if (!LMTrackLocationIsValid(location) || !LMTrackIsValid(location->track)) return;
    const bool file = location->kind == kLMLocationFILE || location->kind == kLMLocationMFIL;
    // Option bits are moved to the positions the prepare call uses: 0x100 becomes 0x20, 0x80
    // becomes 0x40 and 0x20 becomes 0x10. The last is always set here because the test requires
    // it. The result is ignored, and a file still not in state 1 merely lacks its file type.
    if ((options & 0x20) && file && location->state != 1)
        (void)LMTrackLocationPrepare(location, ((options >> 3) & 0x20) | ((options >> 1) & 0x50));
    Copy copy{location, location->track, (options & 0x10) != 0};
    if (basic) copy.basic(*basic);
    if (extended) copy.extended(*extended);
    if (texts) copy.texts(*texts);
    // The location's store words now travel with its records.
    location->flags |= 0x80 | 0x400;
}

// The resets must come before the copy, which only adds to the masks. The texts record is
// disposed, not just initialised, because it may own allocations from an earlier fill; it must
// therefore have been initialised once before it is passed in.
void LMTrackLocationCopyMediaInfoFresh(LMTrackLocation* location, uint32_t options, LMMediaInfoBasic* basic,
                                       LMMediaInfoExtended* extended, LMMediaInfoTexts* texts) {
    LMMediaInfoInit(basic);
    LMMediaInfoExtInit(extended);
    LMMediaInfoTextsDispose(texts);
    LMTrackLocationCopyMediaInfo(location, options, basic, extended, texts);
}
