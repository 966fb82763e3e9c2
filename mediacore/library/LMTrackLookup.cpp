/*
 * Finds track locations in a database and adds new ones for URLs, and reads the store texts kept
 * with a location. A lookup starts from a spec, made from a payload of a given kind; it tries the
 * spec's database, track and location IDs first and then walks the locations comparing content.
 * Adding a URL runs that same lookup so that an existing location is returned instead of a second
 * track, unless the database is a read-only source. The texts live in numbered string pools of the
 * database, where key 0 stands for no text. Another search follows store song IDs and then
 * external IDs to tracks that lack a given video quality.
 */
#include "mediacore/library/LMTrackCopy.h"

#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMMediaInfo.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocationCodecs.h"
#include "mediacore/net/LMURLParse.h"
#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMStrCompare.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/runtime/LMStrUtilities.h"
#include "mediacore/runtime/LMString.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kExternalIDPool = 19;
constexpr int kVersionPool = 20;
constexpr int kFlavourPool = 21;
constexpr uint64_t kSizeWindow = 102400;
constexpr uint32_t kTrackFlagged = 0x8;

// Goes through the location's track to its database, so callers check the location's validity
// first.
LMStringPool* poolOf(LMTrackLocation* location, int pool) { return &location->track->database->stringPools[pool]; }

uint32_t readWord(const uint8_t* bytes) {
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void setUStr(UniChar* ustr, const char* ascii) { LMString(ascii).getUStr(ustr); }

// The flavour a store would give the media: by the quality of a video, the bit rate of audio.
const char* derivedFlavour(LMTrackLocation* location) {
    LMTrack* track = location->track;
    switch (track->extraInfo->storedKindCode) {
    // The audio branch: a bit rate up to 200 gives the 128 flavour and anything from 201 gives the
    // 256 one.
    case 1: case 2: case 14: return location->bitRate < 201 ? "1:128" : "2:256";
    case 25: return location->storeInfo->storeIDs[1] ? "pluspub" : "pub";
    case 6: case 9: case 10: case 15: case 16: break;
    default: return nullptr;
    }
    // The quality class already known decides first; only when it is neither 1 nor 2 is the track
    // information fetched, which may open the file.
    if (location->mediaInfo->videoQualityClass == 2) return "18:1080p";
    if (location->mediaInfo->videoQualityClass == 1) return "7:720p";
    uint8_t block[kLMTrackInfoSize];
    if (LMTrackLocationGetTrackInfo(location, block) != kLMNoErr) return nullptr;
    const uint32_t count = std::min<uint32_t>(readWord(block + 4), kLMTrackInfoEntries);
    const uint8_t* largest = nullptr;
    uint64_t largestArea = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = block + 8 + i * kLMTrackInfoEntrySize;
        if (!readWord(entry + 16)) continue;
        // Multiplied in 64 bits, so the product of two 32-bit sides cannot wrap. Of equal areas
        // the first entry is kept.
        const uint64_t area = uint64_t(readWord(entry)) * readWord(entry + 4);
        if (!largest || area > largestArea) largest = entry, largestArea = area;
    }
    if (!largest) return nullptr;
    const uint32_t height = readWord(largest + 4);
    // The height of the largest entry picks the flavour: 720 is above 649, 480 lies between 400
    // and 649 and is split by bit rate, and 240 falls to the last line.
    if (height > 649) return "7:720p";
    if (height > 399) return location->bitRate < 201 ? "4:640x480LC-128" : "6:640x480LC-256";
    return "3:320x240";
}

bool textEquals(LMTrackLocation* location, const LMLocationURLPayload& url) {
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (LMTrackLocationGetURLText(location, &bytes, &length) != kLMNoErr) return false;
    return LMTextEqual(bytes, length, reinterpret_cast<const uint8_t*>(url.url), std::min<uint32_t>(url.length, kLMLocationURLMax), 0);
}

// `name` and `path` hold their length in element 0. It tests only the tail, without asking for a
// separator, so "mysong.mp3" passes for "song.mp3"; the file reference comparison in fileMatches
// makes the final decision.
bool endsWithName(LMTrackLocation* location, const UniChar* name) {
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (LMTrackLocationGetURLText(location, &bytes, &length) != kLMNoErr) return false;
    UStr255 path{};
    if (LMUTF8ToUStr(bytes, length, path) != kLMNoErr || path[0] < name[0]) return false;
    // Skips the length element and the surplus at the front: with a path of 20 and a name of 8,
    // the comparison starts at element 13 and covers 13 to 20.
    return LMUniEqual(path + 1 + (path[0] - name[0]), name[0], name + 1, name[0], 1);
}

// What the catalogue says of a spec's file: its size and name.
struct FileFacts {
    uint64_t size = 0;
    UStr255 name{};
};

// Name and size only rule candidates out; a match always needs equal file references. A fact that
// is missing, an empty name or a size of 0, skips its test.
bool fileMatches(LMDatabase* database, LMTrackLocation* location, const LMTrackLocationSpec* spec,
                 const FileFacts& facts) {
    if (database->kind == kLMDatabaseKindPlayer && facts.name[0] && !endsWithName(location, facts.name)) return false;
    if (facts.size && location->size) {
        // The recorded size may differ by 102400 bytes either way. A file of 5000000 accepts
        // 4897600 to 5102400; one of 50000 has its lower bound held at 0, as the unsigned
        // subtraction would wrap.
        const uint64_t low = facts.size < kSizeWindow ? 0 : facts.size - kSizeWindow;
        if (location->size < low || location->size > facts.size + kSizeWindow) return false;
    }
    // A location in state 1 or 2 is compared as it stands; one in another state has to be prepared
    // first, and a failure there means no match. The search can therefore change the locations it
    // visits.
    if (location->state != 1 && location->state != 2 && LMTrackLocationPrepare(location, 96) != kLMNoErr) return false;
    return LMFileRefEqual(&location->payload.file.file, &spec->file.file.file);
}

}  // namespace

uint8_t LMTrackGetRating(const LMTrack* track) {
    if (!LMTrackIsValid(track)) return 0;
    // The stored rating is held to 0 to 100, so -5 reads as 0 and 130 as 100.
    return uint8_t(std::clamp<int>(track->rating, 0, 100));
}

OSStatus LMTrackLocationGetExternalIDText(LMTrackLocation* location, UniChar* ustr) {
    if (!ustr) return kLMParamErr;
    ustr[0] = 0;
    if (!LMTrackLocationIsValid(location)) return kLMParamErr;
    // Key 0 means there is no external ID: the text stays empty and the call succeeds, so callers
    // must look at the text as well as the status.
    if (!location->storeInfo->externalIDText) return kLMNoErr;
    return LMStringPoolGetUStr(poolOf(location, kExternalIDPool), location->storeInfo->externalIDText, ustr);
}

// `text` needs room for kLMVersionTextMax + 1 bytes, because a version of full length puts its
// terminator at that index.
OSStatus LMTrackLocationGetVersionText(LMTrackLocation* location, char* text) {
    if (!text) return kLMParamErr;
    text[0] = 0;
    if (!LMTrackLocationIsValid(location)) return kLMParamErr;
    if (!location->storeInfo->versionText) return kLMNoErr;
    int32_t length = 0;
    OSStatus status = LMStringPoolCopyBytes(poolOf(location, kVersionPool), location->storeInfo->versionText, text,
                                            &length, int32_t(kLMVersionTextMax));
    // The pool copies bare bytes, so the terminator is added here. The reported length is clamped
    // before it is used as an index, and a failed copy leaves an empty text.
    text[status == kLMNoErr ? std::clamp<int32_t>(length, 0, kLMVersionTextMax) : 0] = 0;
    return status;
}

// A stored flavour wins; with `derive`, one is worked out when none is stored or the stored one
// turns out empty. Success with an empty `ustr` means that no flavour was found.
OSStatus LMTrackLocationGetStoreFlavour(LMTrackLocation* location, UniChar* ustr, bool derive) {
    if (!ustr) return kLMParamErr;
    ustr[0] = 0;
    if (!LMTrackLocationIsValid(location)) return kLMParamErr;
    if (location->storeInfo->flavorText) {
        const uint8_t* bytes = nullptr;
        int32_t length = 0;
        if (OSStatus status = LMStringPoolPeekBytes(poolOf(location, kFlavourPool), location->storeInfo->flavorText,
                                                    &bytes, &length))
            return status;
        LMString(reinterpret_cast<const char*>(bytes), size_t(length)).getUStr(ustr);
        if (ustr[0]) return kLMNoErr;
    }
    if (!derive) return kLMNoErr;
    if (const char* flavour = derivedFlavour(location)) setUStr(ustr, flavour);
    return kLMNoErr;
}

// Hands out the pool's own bytes, neither copied nor terminated: use them with the length, do not
// free them, and do not keep them across changes to the pool.
OSStatus LMTrackLocationGetURLText(LMTrackLocation* location, const uint8_t** bytes, int32_t* length) {
    if (!bytes || !length) return kLMParamErr;
    *bytes = nullptr;
    *length = 0;
    if (!LMTrackLocationIsValid(location) || !location->pool) return kLMParamErr;
    switch (location->kind) {
    case kLMLocationHTTP: case kLMLocationFILE: case kLMLocationSHRD: break;
    default: return kLMParamErr;
    }
    // A location without text is a success with null bytes and length 0, unlike an unsuitable
    // kind, which is an error.
    if (!location->textKeys[0]) return kLMNoErr;
    return LMStringPoolPeekBytes(location->pool, location->textKeys[0], bytes, length);
}

// `payload` must point to the structure that belongs to `kind`, since the kind alone decides how
// it is read. Null is allowed and gives an empty spec.
OSStatus LMTrackLocationSpecMake(LMFourCharCode kind, const void* payload, LMTrackLocationSpec* spec) {
    if (!spec) return kLMParamErr;
    // This also clears the reference IDs, so a fresh spec is looked up by content until a caller
    // fills them in.
    std::memset(static_cast<void*>(spec), 0, sizeof *spec);
    auto copy = [&](auto& member) {
        if (payload) std::memcpy(static_cast<void*>(&member), payload, sizeof member);
        return kLMNoErr;
    };
    switch (kind) {
    case kLMLocationCD: return copy(spec->disc);
    case kLMLocationDWNL: return copy(spec->download);
    case kLMLocationFILE:
        // A file record without a file reference leaves the spec's zero.
        if (payload) {
            const auto* file = static_cast<const LMLocationFilePayload*>(payload);
            if (LMFileRefIsValid(&file->file)) spec->file.file.file = file->file;
            spec->file.file.codec = file->codec;
        }
        return kLMNoErr;
    case kLMLocationMFIL:
        if (payload) {
            // This kind takes the larger LMLocationSpecFile, whose `further` part is carried along
            // with the file.
            const auto* file = static_cast<const LMLocationSpecFile*>(payload);
            if (LMFileRefIsValid(&file->file.file)) spec->file.file.file = file->file.file;
            spec->file.file.codec = file->file.codec;
            std::memcpy(spec->file.further, file->further, sizeof file->further);
        }
        return kLMNoErr;
    case kLMLocationMBUF: return copy(spec->buffer);
    case kLMLocationHTTP: case kLMLocationSHRD:
        if (payload) {
            const auto* url = static_cast<const LMLocationURLPayload*>(payload);
            // Refused rather than cut, before the length is used to copy into the fixed array. The
            // rest of the array stays zero.
            if (url->length > kLMLocationURLMax) return kLMParamErr;
            spec->url.length = url->length;
            std::memcpy(spec->url.url, url->url, url->length);
        }
        return kLMNoErr;
    default: return kLMParamErr;
    }
}

// Returns the first match in the database's order, or null. Kinds without a case in the switch,
// such as downloads, can be found only through the reference IDs.
LMTrackLocation* LMDatabaseFindLocationBySpec(LMDatabase* database, LMFourCharCode kind,
                                              const LMTrackLocationSpec* spec) {
    if (!LMDatabaseIsValid(database) || !spec) return nullptr;
    // The reference holds the database's object ID, the track ID and the location ID, in that
    // order, with location ID 0 meaning none. If the track or location is gone, the search by
    // content still follows.
    if (spec->reference[2] && spec->reference[0] == database->objectID) {
        if (LMTrack* track = LMDatabaseFindTrackByID(database, spec->reference[1])) {
            for (LMTrackLocation* l = track->locations; l; l = l->next)
                if (l->locationID == spec->reference[2]) return l;
        }
    }
    FileFacts facts;
    const bool file = kind == kLMLocationFILE || kind == kLMLocationMFIL;
    if (file) {
        // The file is asked for its size and name once, ahead of the walk. If that fails, both
        // facts stay empty and fileMatches relies on the file references alone.
        LMFileCatalogInfo info{};
        if (LMFileRefGetCatalogInfo(&spec->file.file.file, &info, facts.name) == kLMNoErr) facts.size = info.dataLength;
        else facts.name[0] = 0;
    }
    for (LMTrackLocation* l = LMDatabaseGetFirstTrackLocation(database); l; l = LMTrackLocationGetNextInDatabase(l)) {
        if (l->kind != kind) continue;
        bool match = false;
        switch (kind) {
        case kLMLocationCD:
            match = l->state == 1 && LMFileRefEqual(&l->payload.disc.disc, &spec->disc.disc) &&
                    l->payload.disc.trackNumber == spec->disc.trackNumber;
            break;
        case kLMLocationFILE: case kLMLocationMFIL: match = fileMatches(database, l, spec, facts); break;
        case kLMLocationHTTP: match = textEquals(l, spec->url); break;
        // A shared item has to be prepared before its text is compared; one that cannot be
        // prepared is passed over.
        case kLMLocationSHRD: match = LMTrackLocationPrepare(l, 0) == kLMNoErr && textEquals(l, spec->url); break;
        default: break;
        }
        if (match) return l;
    }
    return nullptr;
}

// The search runs only if the database has option 0x2 set and the location is a video source. The
// second argument is not used.
LMTrack* LMTrackLocationFindEquivalentTrack(LMTrackLocation* location, uint32_t) {
    if (!LMTrackLocationIsValid(location) || !(location->track->database->options & 0x2) ||
        !LMTrackLocationIsVideoSource(location))
        return nullptr;
    return LMTrackLocationFindOtherQualityTrack(location);
}

LMTrack* LMTrackLocationFindOtherQualityTrack(LMTrackLocation* location) {
    if (!LMTrackLocationIsValid(location)) return nullptr;
    LMTrack* own = location->track;
    const uint32_t quality = location->mediaInfo->videoQualityClass;
    // A candidate must be on another track of the same stored media kind and be a video source,
    // and its track must lack this location's quality. For a class 1 location, a track that holds
    // only class 2 fits and one that already has class 1 does not.
    auto fits = [&](LMTrackLocation* candidate) {
        LMTrack* other = candidate->track;
        if (other == own || other->extraInfo->storedMediaKind != own->extraInfo->storedMediaKind ||
            !LMTrackLocationIsVideoSource(candidate))
            return false;
        return LMTrackFindLocationByQuality(other, quality) == nullptr;
    };
    LMDatabase* database = own->database;
    // The store song ID is tried first; the external ID is a fallback, used when there is no song
    // ID or none of its candidates fits.
    if (const uint64_t songID = location->storeInfo->storeSongID) {
        for (LMTrackLocation* l = LMDatabaseFindLocationByStoreSongID(database, songID, 0, 100, 0, 0); l;
             l = LMTrackLocationFindNextByStoreSongID(l, 0, 100, 0, 0))
            if (fits(l)) return l->track;
    }
    if (location->storeInfo->externalIDText) {
        UStr255 text{};
        if (LMTrackLocationGetExternalIDText(location, text) == kLMNoErr && text[0]) {
            for (LMTrackLocation* l = LMDatabaseFindLocationByExternalID(database, text); l;
                 l = LMTrackLocationFindNextByExternalID(l))
                if (fits(l)) return l->track;
        }
    }
    return nullptr;
}

// Returns the location found or made, or null. A location that already exists is returned as it
// is: no name, flag or message is applied to it.
LMTrackLocation* LMDatabaseAddURLTrack(LMDatabase* database, int32_t length, const char* bytes, uint32_t options,
                                       LMFourCharCode kind) {
    // A URL is text: one holding a NUL could not be told from its first part.
    if (!LMDatabaseIsValid(database) || !bytes || length <= 0 || length > kLMLocationURLMax ||
        std::memchr(bytes, 0, size_t(length)))
        return nullptr;
    LMTrackLocationSpec spec{};
    spec.url.length = uint32_t(length);
    std::memcpy(spec.url.url, bytes, size_t(length));
    if (!(database->flags & kLMDatabaseReadOnlySource)) {
        if (LMTrackLocation* found = LMDatabaseFindLocationBySpec(database, kLMLocationHTTP, &spec)) return found;
    }
    const char* url = spec.url.url;  // NUL-terminated by the zeroed spec
    LMURLComponents parts{};
    LMURLParse(url, &parts);
    // The track's name comes from the file name, else the path, else the whole URL, so there is
    // always some text to start from.
    LMURLText name = parts.fileName.length ? parts.fileName : parts.path.length ? parts.path : LMURLText{url, uint32_t(length)};
    UStr255 raw{}, decoded{};
    (void)LMUTF8ToUStr(reinterpret_cast<const uint8_t*>(name.text), std::min<uint32_t>(name.length, 255), raw);
    // Escapes are decoded for display, so "a%20b.mp3" becomes "a b.mp3"; if decoding fails, the
    // raw text serves as the name.
    if (LMUStrRemovePercentEscapes(raw, decoded) != kLMNoErr) LMUStrCopy(raw, decoded);

    LMTrack* track = LMTrackCreate(database, kind, nullptr, nullptr, 0, 0);
    if (!track) return nullptr;
    LMTrackLocation* location = track->locations;
    // From here on the track exists in the database, so an unsuitable kind or a failed name or
    // string must end in the deletion below, not in a plain return.
    bool made = location && (kind == kLMLocationHTTP || kind == kLMLocationSHRD || kind == kLMLocationFILE);
    if (made) {
        // The state is set before the location string is stored.
        location->state = 1;
        made = LMTrackSetTextQuietly(track, LMTrackText::name, decoded) == kLMNoErr &&
               LMTrackLocationSetLocationString(location, url) == kLMNoErr;
    }
    if (!made) {
        (void)LMTrackRequestDelete(track);
        return nullptr;
    }
    if (options & kLMURLTrackFlagged) track->flags |= kTrackFlagged;
    // Sent last, when name, location string and flag are in place, so that receivers see a
    // finished track and hear nothing of one that was given up.
    LMMessageBroadcast(&database->sender, LMFourCC("atri"), reinterpret_cast<uintptr_t>(track), 0, 0);
    return location;
}

LMTrackLocation* LMDatabaseAddHTTPTrack(LMDatabase* database, int32_t length, const char* bytes, uint32_t options) {
    return LMDatabaseAddURLTrack(database, length, bytes, options, kLMLocationHTTP);
}
