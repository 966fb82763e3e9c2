/*
 * Turns one numbered field of a track location into the text shown for it, or into the text it
 * sorts by. LMTrackLocationGetFieldText is the single way in: it empties the caller's buffer,
 * checks the location, and sends the request to sortFormText or fieldText depending on the
 * sort-form option. Sort requests for fields without a sort form fall through to fieldText, so the
 * two always agree on those. The small helpers above them share one convention: an absent value or
 * a failed lookup becomes an empty string, and no error reaches the caller.
 */
#include "mediacore/library/LMFieldText.h"

#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMFieldDescriptor.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMStrFormat.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/runtime/LMTextSystem.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// A bit of the track's flags. Fields that would otherwise say their value is unknown stay empty
// for tracks that carry it.
constexpr uint32_t kStreamTrack = 0x10000000;

// Localised texts: group 9000.
constexpr uint32_t text(uint32_t index) { return 0x23280000 | index; }
// The group sits in the upper sixteen bits and the index in the lower ones: 0x2328 is 9000, so
// text(16) is 0x23280010. An index must stay below 65536 or it would alter the group.
constexpr uint32_t kBitRateText = text(16);
constexpr uint32_t kVariableBitRateText = text(17);
constexpr uint32_t kSampleRateText = text(18);
constexpr uint32_t kStreamUnknownText = text(19);
constexpr uint32_t kUnknownText = text(20);
constexpr uint32_t kUnknownDurationText = text(21);
constexpr uint32_t kUnknownSizeText = text(22);
constexpr uint32_t kRemoteDurationText = text(23);
constexpr uint32_t kUnratedText = text(24);
constexpr uint32_t kTrackOfText = text(25);
constexpr uint32_t kDiscOfText = text(26);
constexpr uint32_t kNormalizationText = text(27);
constexpr uint32_t kSeasonText = text(30);
constexpr uint32_t kNoSeasonText = text(89);

// Plain digits without grouping, taken as 64 bits so that persistent and cloud IDs keep their full
// value. Zero gives "0", so callers that want zero to read as empty must test for it first.
LMString decimal(uint64_t value) { return LMString(std::to_string(value).c_str()); }

// The count is used only when it is at least the number. Number 3 with count 12 fills the
// localised pattern with 3 and 12, number 3 with count 0 or 2 gives just "3", and number 0 gives
// nothing whatever the count is.
LMString numberOf(uint32_t number, uint32_t count, uint32_t ofText) {
    if (number == 0) return {};
    if (count < number) return decimal(number);
    return LMString::formatParam2(LMCopyLocalizedString(ofText), decimal(number), decimal(count));
}

// Zero seconds stands for no date and stays empty, so callers can pass a stored date without
// testing it.
LMString dateText(uint32_t seconds, uint32_t flags) {
    LMString out;
    if (seconds) LMDateToString(out, seconds, flags);
    return out;
}

// Without the star option the rating is a bare number and the unrated option has no effect. With
// it, the rating is counted in whole stars, since half stars are not asked for and the cast drops
// any fraction.
LMString ratingText(int32_t rating, uint32_t options) {
    if (!(options & kLMFieldTextRatingStars)) return rating ? decimal(uint32_t(rating)) : LMString();
    if (rating == 0) return (options & kLMFieldTextRatingUnrated) ? LMCopyLocalizedString(kUnratedText) : LMString();
    const int stars = int(LMTrackRatingToStars(rating, false));
    // U+2605 fits in one 16-bit unit, so the number of units equals the number of stars and can be
    // passed as the length.
    std::u16string units(size_t(stars), u'\u2605');
    return LMString(reinterpret_cast<const UniChar*>(units.data()), int64_t(units.size()));
}

// The buffer is turned into a string only after the getter reports success; any error reads as an
// empty text. The grouping and pool helpers below follow the same rule.
LMString trackText(LMTrack* track, LMTrackText field) {
    UStr255 ustr;
    return LMTrackGetText(track, field, ustr) == kLMNoErr ? LMString(ustr) : LMString();
}

LMString sortText(LMTrack* track, LMTrackSortSlot slot) {
    LMString out;
    LMTrackCopyEffectiveSortTextString(&out, track, slot);
    return out;
}

LMString groupingArtist(LMTrack* track) {
    UStr255 ustr;
    return LMTrackGetGroupingArtist(track, ustr) == kLMNoErr ? LMString(ustr) : LMString();
}

LMString groupingSortArtist(LMTrack* track) {
    UStr255 ustr;
    return LMTrackGetGroupingSortArtist(track, ustr) == kLMNoErr ? LMString(ustr) : LMString();
}

// The key is meaningful only in the given pool of the track's own database, so pool and key must
// be changed together.
LMString poolText(LMTrack* track, int pool, uint32_t key) {
    UStr255 ustr;
    return LMStringPoolGetUStr(&track->database->stringPools[pool], key, ustr) == kLMNoErr ? LMString(ustr)
                                                                                             : LMString();
}

// Reads the entry as bytes where poolText asks for UniChars, and keeps at most `maximum` of them.
// The pointer refers to the pool's own storage, so the text is copied into a string before
// returning.
LMString poolBytes(LMTrack* track, int pool, uint32_t key, size_t maximum) {
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (LMStringPoolPeekBytes(&track->database->stringPools[pool], key, &bytes, &length) != kLMNoErr || !bytes)
        return {};
    return LMString(reinterpret_cast<const char*>(bytes), std::min(size_t(length), maximum));
}

// The rate in hertz is shown in thousands with three decimals, built from integers so that the
// localised separator can be put between them. The %03u keeps leading zeros: 44100 gives 44 and
// 100, 22050 gives 22 and 050.
LMString sampleRateText(float rate) {
    const uint32_t hertz = uint32_t(rate);
    LMString separator;
    LMDecimalSeparatorString(separator);
    LMString number = LMString::format("%u%s%03u", hertz / 1000, separator.getUTF8CString(), hertz % 1000);
    return LMString::formatParam1(LMCopyLocalizedString(kSampleRateText), number);
}

LMString normalizationText(uint16_t n) {
    // Both ends of the 16-bit range mean there is nothing to show; 0 must also be kept out of the
    // division below.
    if (n == 0 || n == 65535) return {};
    char number[32];
    // The square root halves the logarithm, so this equals 10 x log10(1000 / n). A value of 1000
    // gives +0.0, 500 gives +3.0 and 2000 gives -3.0; the plus sign in the format keeps the sign
    // visible on gains.
    std::snprintf(number, sizeof number, "%+3.1f", 20 * std::log10(std::sqrt(1000.0 / n)));
    LMString filled = LMString::formatParam1(LMCopyLocalizedString(kNormalizationText), LMString(number));
    LMString localised;
    LMStringLocalizeNumberSeparators(localised, filled);
    return localised;
}

bool isRemote(const LMTrackLocation* location) {
    return location->kind == kLMLocationHTTP || location->kind == kLMLocationSHRD;
}

// The rules that need neither the sort form nor a text accessor.
LMString fieldText(LMTrackLocation* location, uint32_t field, uint32_t options) {
    LMTrack* track = location->track;
    const bool stream = track->flags & kStreamTrack;
    const bool noFileFacts = location->probeRefused == 2;
    switch (field) {
    case 2: case 154: return trackText(track, LMTrackText::name);
    case 3: return trackText(track, LMTrackText::albumName);
    case 4: return trackText(track, LMTrackText::artist);
    case 8: return trackText(track, LMTrackText::genre);
    case 9: return trackText(track, LMTrackText::description);
    case 14: return trackText(track, LMTrackText::comment);
    case 17: return trackText(track, LMTrackText::eqPreset);
    case 18: return trackText(track, LMTrackText::composer);
    case 21: return trackText(track, LMTrackText::text21);
    case 26: {
        LMString out;
        LMTrackCopyText26String(&out, track);
        return out;
    }
    case 39: return trackText(track, LMTrackText::grouping);
    case 54: return trackText(track, LMTrackText::contentDescription);
    case 55: return trackText(track, LMTrackText::category);
    case 62: return trackText(track, LMTrackText::showName);
    case 64: return trackText(track, LMTrackText::episodeNumber);
    // Both numbers give the same display text, but only 71 has a sort form in sortFormText; 77
    // keeps this text there too.
    case 71: case 77: return trackText(track, LMTrackText::albumArtist);
    case 78: return poolText(track, 74, track->sortName);
    case 79: return poolText(track, 75, track->sortAlbum);
    // Artist, album artist and composer sort keys all live in pool 76, while name, album and show
    // name have pools of their own.
    case 80: return poolText(track, 76, track->sortArtist);
    case 81: return poolText(track, 76, track->sortAlbumArtist);
    case 82: return poolText(track, 76, track->sortComposer);
    case 83: return poolText(track, 77, track->sortShowName);
    case 104: {
        UStr255 ustr;
        return LMTrackGetStudio(track, ustr) == kLMNoErr ? LMString(ustr) : LMString();
    }
    case 124: return trackText(track, LMTrackText::text124);
    case 135: {
        LMString out;
        LMTrackCopyTextListString(&out, track);
        return out;
    }
    case 147: case 155: return groupingArtist(track);
    case 148: return groupingSortArtist(track);
    case 5:
        // Order matters in this field and the next two: a refused probe wins even over a stored
        // value, then a non-zero value is shown, and only then does a missing one read as unknown,
        // or as empty for a stream.
        if (noFileFacts) return LMCopyLocalizedString(kStreamUnknownText);
        if (location->bitRate)
            return LMString::formatParam1(
                LMCopyLocalizedString(location->flags & kLMLocationVariableBitRate ? kVariableBitRateText : kBitRateText),
                decimal(location->bitRate));
        return stream ? LMString() : LMCopyLocalizedString(kUnknownText);
    case 6:
        if (noFileFacts) return LMCopyLocalizedString(kStreamUnknownText);
        if (location->sampleRate > 0) return sampleRateText(location->sampleRate);
        return stream ? LMString() : LMCopyLocalizedString(kUnknownText);
    case kLMFieldAuxiliaryCount:
        if (noFileFacts) return LMCopyLocalizedString(kStreamUnknownText);
        if (location->auxiliaryCount) return decimal(location->auxiliaryCount);
        return stream ? LMString() : LMCopyLocalizedString(kUnknownText);
    // The test for a positive year also keeps a negative one from the unsigned cast, which would
    // turn -1 into 4294967295.
    case 7: return track->year > 0 ? decimal(uint32_t(track->year)) : LMString();
    case 22: return track->playCount ? decimal(track->playCount) : LMString();
    case 35: return track->beatsPerMinute ? decimal(track->beatsPerMinute) : LMString();
    case 65: return track->showInfo->episodeSort ? decimal(track->showInfo->episodeSort) : LMString();
    case 68: return track->skipCount ? decimal(track->skipCount) : LMString();
    case 144: return track->textListCount ? decimal(track->textListCount) : LMString();
    case 10: return dateText(location->dateModified, 19);
    case 16: return dateText(location->dateAdded, 19);
    case 23: return dateText(track->datePlayed, 19);
    case 69: return dateText(track->lastSkipDate, 19);
    // Fields 11 and 24 differ only in the pattern used when the count is usable.
    case 11: return numberOf(track->trackNumber, track->trackCount, kTrackOfText);
    case 24: return numberOf(track->discNumber, track->discCount, kDiscOfText);
    case 12: {
        if (noFileFacts) return LMCopyLocalizedString(kStreamUnknownText);
        LMString out;
        // A size of 0 counts as not known. It is reported as such only for locations that are not
        // remote, not streams and lack the 0x800 flag; the others stay empty.
        if (location->size) LMByteCountToString(out, location->size, false);
        else if (!((location->flags & 0x800) || isRemote(location) || stream)) out = LMCopyLocalizedString(kUnknownSizeText);
        return out;
    }
    case 13: {
        if (noFileFacts) return LMCopyLocalizedString(kStreamUnknownText);
        LMString out;
        // The display duration is in seconds, the duration in milliseconds.
        if (location->displayDuration) LMDurationToString(out, location->displayDuration, 0);
        else if (location->duration) LMMillisecondsToString(out, location->duration, 0);
        else if (stream || (track->flags & kLMTrackSharedItem)) return {};
        else out = LMCopyLocalizedString(isRemote(location) ? kRemoteDurationText : kUnknownDurationText);
        return out;
    }
    case 15: {
        LMString out;
        LMTrackLocationGetDisplayText(&out, location);
        return out;
    }
    case 20: return normalizationText(location->normalization);
    case 25: return ratingText(track->rating, options);
    // Passes a constant 0, so the result is empty unless both the star and unrated options are
    // set.
    case 90: return ratingText(0, options);
    // The mark stands for a track that is enabled for play; a disabled one gives an empty text.
    case 29: case 125: return LMTrackIsDisabledForPlay(track) ? LMString() : LMString("\xE2\x9C\x93");
    case 32: return dateText(location->storeInfo->datePurchased, 18);
    // Small values count as no release date: 100000 gives an empty text and 100001 is formatted.
    case 34: return location->storeInfo->dateReleased > 100000 ? dateText(location->storeInfo->dateReleased, 2) : LMString();
    case 63:
        // Season 0 gets a text of its own, unlike the other numbers here, which are empty at zero.
        if (track->showInfo->seasonNumber)
            return LMString::formatParam1(LMCopyLocalizedString(kSeasonText), decimal(track->showInfo->seasonNumber));
        return LMCopyLocalizedString(kNoSeasonText);
    case 91: return dateText(LMTrackGetField91Date(track), 30);
    case 114: return track->storePersistentID ? decimal(track->storePersistentID) : LMString();
    case 129: return location->cloudInfo->cloudID ? decimal(location->cloudInfo->cloudID) : LMString();
    case 132: return location->cloudInfo->cloudUserID ? decimal(location->cloudInfo->cloudUserID) : LMString();
    case 137: return location->cloudInfo->cloudFlavorID ? decimal(location->cloudInfo->cloudFlavorID) : LMString();
    case 119: return poolText(track, 19, location->storeInfo->externalIDText);
    // The limits are in bytes, not characters: at most 15 here and 255 for the next field.
    case 123: return poolBytes(track, 20, location->storeInfo->versionText, 15);
    case 128: return poolBytes(track, 21, location->storeInfo->flavorText, 255);
    case 138: return LMString("None");
    default: return {};
    }
}

// Handles just the fields whose sort text differs from the display text. A field given a sort form
// must be added here, since the default quietly returns its display text. Options are passed on,
// so the rating options still work in a sort request.
LMString sortFormText(LMTrackLocation* location, uint32_t field, uint32_t options) {
    LMTrack* track = location->track;
    switch (field) {
    case 2: case 154: return sortText(track, LMTrackSortSlot::name);
    case 3: return sortText(track, LMTrackSortSlot::album);
    case 4: return sortText(track, LMTrackSortSlot::artist);
    case 18: return sortText(track, LMTrackSortSlot::composer);
    case 62: return sortText(track, LMTrackSortSlot::showName);
    case 71: return sortText(track, LMTrackSortSlot::albumArtist);
    case 147: case 155: return groupingSortArtist(track);
    default: return fieldText(location, field, options);
    }
}

}  // namespace

void LMTrackLocationGetFieldText(LMTrackLocation* location, uint32_t field, uint32_t options, UniChar* ustr) {
    if (!ustr) return;
    // Emptied before the location is checked, so an invalid location leaves an empty string and
    // not the buffer's earlier contents.
    ustr[0] = 0;
    if (!LMTrackLocationIsValid(location)) return;
    LMString out = (options & kLMFieldTextSortForm) ? sortFormText(location, field, options)
                                                    : fieldText(location, field, options);
    out.getUStr(ustr);
}
