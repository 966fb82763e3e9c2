/*
 * Answers questions about what a track location holds: its codec, its video track information, its
 * location string, its file type and whether two records name the same media. Codec and video
 * answers are cached on the location and its media info, so the first question may load or open
 * the media and later ones read the cache. The string getters share one validating reader that
 * borrows bytes from the location's string pool and then convert or copy them. Type records are
 * built from a location or from a play spec, and the type queries and the equality test work on
 * those. The text hashes at the end stand apart and touch no location.
 */
#include "mediacore/library/LMTrackLocationCodecs.h"

#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/players/LMPlayPluginMessages.h"
#include "mediacore/players/LMPlayRequest.h"
#include "mediacore/players/LMPlaySpec.h"
#include "mediacore/players/PlayerHandler.h"
#include "mediacore/runtime/LMDigest.h"
#include "mediacore/runtime/LMFileName.h"
#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMFoundationWrappers.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMStrCompare.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/runtime/LMStrUtilities.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr OSStatus kNotVideoInformation = 1008;
constexpr OSStatus kNoHandler = 1000;
// The bits add up to 0xC62; a track whose media kind has none of them is treated as having no
// video information.
constexpr uint32_t kVideoKindBits = 0x2 | 0x20 | 0x40 | 0x400 | 0x800;

// Both file kinds keep their data in `payload.file`, which is why the functions here treat them
// alike, except where they test for kLMLocationFILE alone.
bool isFile(LMFourCharCode kind) { return kind == kLMLocationFILE || kind == kLMLocationMFIL; }

// The extension of the path alone, not of the query; `url` is cut at its query.
LMFourCharCode urlExtensionCode(char* url) {
    // The cut comes before the extension is looked for, so with "song.mp3?x=a.b" only "song.mp3"
    // is examined and the dot in the query plays no part. The caller's buffer is changed, so
    // callers pass a private copy.
    if (char* query = std::strchr(url, '?')) *query = 0;
    uint8_t extension[256]{};
    LMPathGetExtensionPStr(url, extension);
    return LMFourCharCodeFromPStr(extension);
}

// The caller has already zeroed the record and set its kind. If the name cannot be read, it
// returns before anything is filled in; a failure to find the file type is ignored, and the record
// still gets its extension.
OSStatus fileTypeRecord(const LMLocationFilePayload& file, LMTrackLocationTypeRecord* record) {
    UStr255 name;
    if (OSStatus status = LMFileRefGetName(&file.file, name)) return status;
    record->file = file;
    (void)LMFileRefGetTypeFromExtension(&file.file, &record->fileType);
    LMUStrGetExtension(name, record->extension);
    // Taken from the extension just stored in the record, so the text and the code agree.
    record->extensionCode = LMFourCharCodeFromUStr(record->extension);
    return kLMNoErr;
}

// Copies byte by byte because a word in a block of bytes need not be aligned for a direct uint32_t
// read.
uint32_t readWord(const uint8_t* bytes) {
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The location string's bytes, read without an access (the pool is not changed meanwhile).
OSStatus locationStringBytes(LMTrackLocation* location, const uint8_t** bytes, int32_t* length) {
    *bytes = nullptr;
    *length = 0;
    // Both outputs are already cleared at this point, so a caller that ignores the status sees no
    // bytes and a zero length.
    if (!LMTrackLocationIsValid(location) || !location->pool) return kLMParamErr;
    // Only these kinds use textKeys[0] as a location string here; any other kind is refused before
    // the pool is asked.
    switch (location->kind) {
    case kLMLocationSHRD: case kLMLocationHTTP: case kLMLocationFILE: break;
    default: return kLMParamErr;
    }
    return LMStringPoolPeekBytes(location->pool, location->textKeys[0], bytes, length);
}

}  // namespace

// An unknown code gives the four-character code 1 with subtype 0. The way back is not exact for
// 'mpeg': 302 becomes subtype 3, which LMCodecCodeFromFourCC turns into 301.
void LMCodecCodeToFourCC(LMCodecCode code, LMFourCharCode* fourCC, uint32_t* subtype) {
    if (!fourCC || !subtype) return;
    *fourCC = 1;
    *subtype = 0;
    // The remainder test leaves out the gaps inside the range: 203 gives remainder 3 and layer 2,
    // while 204 gives remainder 4 and falls through to the unknown result.
    if (code >= 101 && code <= 303 && code % 100 >= 1 && code % 100 <= 3) {
        *fourCC = LMFourCC("mpeg");
        *subtype = code / 100;
    } else if (code >= 401 && code <= 406) {
        *fourCC = LMFourCC("audb");
        *subtype = code - 400;
    } else if (code >= 501 && code <= 510) {
        *fourCC = LMFourCC("mp4a");
        *subtype = code - 500;
    } else if (code == 601) {
        *fourCC = LMFourCC("alac");
        *subtype = 1;
    } else if (code == 701) {
        *fourCC = LMFourCC("lpcm");
    }
}

void LMCodecCodeFromFourCC(LMFourCharCode fourCC, uint32_t subtype, LMCodecCode* code) {
    if (!code) return;
    *code = 1;
    switch (fourCC) {
    case LMFourCC("alac"): *code = 601; break;
    case LMFourCC("lpcm"): *code = 701; break;
    // Subtype 0 means unspecified and gets a default, here 401 and for 'mp4a' 502; otherwise the
    // subtype is added to the base, so 'mp4a' with 5 gives 505.
    case LMFourCC("audb"): *code = subtype ? 400 + subtype : 401; break;
    case LMFourCC("mp4a"): *code = subtype ? 500 + subtype : 502; break;
    // Layers 1 and 2 are matched exactly; every other subtype, 0 included, counts as layer 3.
    case LMFourCC("mpeg"): *code = subtype == 1 ? 101 : subtype == 2 ? 201 : 301; break;
    default: break;
    }
}

// Without `probe` this only reads the cached value, which may be 0 for undetermined. With it, a
// successful call gives a nonzero code and leaves that code cached on the location.
OSStatus LMTrackLocationGetCodecCode(LMTrackLocation* location, LMCodecCode* code, bool probe) {
    if (!code) return kLMParamErr;
    *code = 0;
    if (!LMTrackLocationIsValid(location)) return kLMParamErr;
    // A nonzero `probeRefused` skips the load but not the step below, so such a location still
    // settles on a code. A failing load returns before that step, with the output still 0.
    if (probe && location->codecCode == 0 && location->probeRefused == 0) {
        if (OSStatus status = LMTrackLocationLoadMediaInfo(location)) return status;
    }
    if (!probe) {
        *code = location->codecCode;
        return kLMNoErr;
    }
    // Still 0 after the load: a shared item can be named by the codec type and subtype in its own
    // payload, and other kinds settle on 1.
    if (location->codecCode == 0) {
        LMCodecCode found = 0;
        if (location->kind == kLMLocationSHRD)
            LMCodecCodeFromFourCC(location->payload.shared.codecType, location->payload.shared.codecSubtype, &found);
        // A codec nothing names is remembered as 1, so the location is probed only once.
        location->codecCode = uint16_t(found ? found : 1);
    }
    *code = location->codecCode;
    return kLMNoErr;
}

// `block` must have room for kLMTrackInfoSize bytes. The word at offset 4 is the entry count,
// cleared first so that the early returns read as no entries; on those returns the rest of the
// block is left untouched.
OSStatus LMTrackLocationGetTrackInfo(LMTrackLocation* location, uint8_t* block) {
    if (block) std::memset(block + 4, 0, 4);
    if (!block || !LMTrackLocationIsValid(location)) return kLMParamErr;
    // A track that is not video is no error: the caller gets success and a count of 0.
    if (!(LMTrackGetMediaKind(location->track, 0) & kVideoKindBits)) return kLMNoErr;
    OSStatus status = kLMNoErr;
    // Flag 0x8 marks `trackInfo` as filled. It is set only after a successful read, so a failed
    // attempt is made again on the next call.
    if (!(location->mediaInfo->flags & 0x8)) {
        if (location->kind != kLMLocationFILE) {
            // Only a kLMLocationFILE location can be opened here; other kinds depend on
            // information that is already cached.
            status = kNotVideoInformation;
        } else if (!LMTrackLocationEnsureMediaInfo(location)) {
            return kLMMemFullErr;
        } else {
            (void)LMTrackLocationMarkUsed(location, true);
            // Cleared before the player is opened, so that earlier contents are not copied out
            // below when no handler is found.
            std::memset(location->mediaInfo->trackInfo, 0, kLMTrackInfoSize);
            std::shared_ptr<PlayerHandler> handler = LMTrackLocationOpenPlayerSimple(location, 2);
            if (!handler) status = kNoHandler;
            else if ((status = handler->readTrackInformation(location->mediaInfo->trackInfo)) == kLMNoErr)
                location->mediaInfo->flags |= 0x8;
        }
    }
    // Runs after a failed read too, so the block may be filled while the status is nonzero; check
    // the status before using the contents.
    std::memcpy(block, location->mediaInfo->trackInfo, kLMTrackInfoSize);
    return status;
}

LMFourCharCode LMTrackLocationGetVideoCodec(LMTrackLocation* location) {
    uint8_t block[kLMTrackInfoSize];
    if (LMTrackLocationGetTrackInfo(location, block) != kLMNoErr) return 0;
    // The count comes from the media's information, so it is capped at the number of entries the
    // block has room for before it is used for indexing.
    const uint32_t count = std::min<uint32_t>(readWord(block + 4), kLMTrackInfoEntries);
    LMFourCharCode codec = 0;
    uint32_t largest = 0;
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) {
        // Entries follow an 8-byte header. Within an entry, the words at 0 and 4 are multiplied
        // into the area and the word at 16 is the codec; an entry with codec 0 is skipped.
        const uint8_t* entry = block + 8 + i * kLMTrackInfoEntrySize;
        const uint32_t entryCodec = readWord(entry + 16);
        if (!entryCodec) continue;
        const uint32_t area = readWord(entry) * readWord(entry + 4);
        // The comparison lets an equal area replace the earlier one: of two 640 by 480 entries,
        // both 307200, the second gives the codec.
        if (!found || area >= largest) {
            found = true;
            largest = area;
            codec = entryCodec;
        }
    }
    return codec;
}

OSStatus LMTrackLocationCopyURLString(LMTrackLocation* location, pf::Value* string) {
    if (!string) return kLMParamErr;
    *string = pf::Value();
    // An invalid track is reported as kLMNotOpenErr, apart from the kLMParamErr that a wrong kind
    // or a missing pool gives.
    if (!location || !LMTrackIsValid(location->track)) return kLMNotOpenErr;
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (OSStatus status = locationStringBytes(location, &bytes, &length)) return status;
    *string = LMPFStringCreateWithBytes(bytes, length, kLMTextEncodingUTF8, false);
    // Only bytes that are not UTF-8 make no string: a bad location, not a shortage of memory.
    return string->isNull() ? kLMParamErr : kLMNoErr;
}

OSStatus LMTrackLocationGetURLUStr(LMTrackLocation* location, UniChar* ustr) {
    if (!ustr) return kLMParamErr;
    // Element 0 holds the length, so this makes the result an empty string on the failure paths
    // before the conversion.
    ustr[0] = 0;
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (OSStatus status = locationStringBytes(location, &bytes, &length)) return status;
    return LMUTF8ToUStr(bytes, length, ustr);
}

OSStatus LMTrackLocationCopyURLCString(LMTrackLocation* location, char** text) {
    if (!text) return kLMParamErr;
    *text = nullptr;
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    // The bytes are not used; the call is made for its checks of validity, pool and kind before
    // the pool key is read below. On success the caller owns the copy and releases it with
    // LMMemFree.
    if (OSStatus status = locationStringBytes(location, &bytes, &length)) return status;
    return LMStringPoolCopyCString(location->pool, location->textKeys[0], text);
}

// The kinds are passed apart from the records and decide which fields are compared. Pairs with no
// rule here, such as a disc and a file, are unequal, and so is a null record.
bool LMTrackLocationPayloadEqual(LMFourCharCode kindA, const LMTrackLocationTypeRecord* a, LMFourCharCode kindB,
                                 const LMTrackLocationTypeRecord* b) {
    if (!a || !b) return false;
    if (kindA == kLMLocationCD && kindB == kLMLocationCD)
        return a->disc.trackNumber == b->disc.trackNumber && LMFileRefEqualCaseInsensitive(&a->disc.disc, &b->disc.disc);
    // Download ID 0 means none, so two records without an ID are not taken for the same download.
    if (kindA == kLMLocationDWNL && kindB == kLMLocationDWNL)
        return a->download.downloadID != 0 && a->download.downloadID == b->download.downloadID;
    // The two file kinds may be mixed: only the file references count, not the kind.
    if (isFile(kindA) && isFile(kindB)) return LMFileRefEqual(&a->file.file, &b->file.file);
    if (LMTrackLocationIsRemote(kindA) && LMTrackLocationIsRemote(kindB)) {
        // Lengths must agree before any bytes are compared, and a length above the buffer's limit
        // is refused so that the comparison stays within the records.
        const uint32_t length = a->url.length;
        if (length != b->url.length || length > kLMLocationURLMax) return false;
        const auto* x = reinterpret_cast<const uint8_t*>(a->url.url);
        const auto* y = reinterpret_cast<const uint8_t*>(b->url.url);
        if (LMTextCompare(x, length, y, length, 1) == 0) return true;
        // A shared item's address differs from its URL only in the scheme ("daap://" for "http://").
        if ((kindA == kLMLocationSHRD || kindB == kLMLocationSHRD) && length > 7)
            return LMTextCompare(x + 7, length - 7, y + 7, length - 7, 1) == 0;
        return false;
    }
    if (kindA == kLMLocationMBUF && kindB == kLMLocationMBUF)
        return a->buffer.buffer == b->buffer.buffer && a->buffer.ownsBuffer == b->buffer.ownsBuffer &&
               std::memcmp(a->buffer.block, b->buffer.block, sizeof a->buffer.block) == 0 &&
               a->buffer.wordAfter == b->buffer.wordAfter;
    return false;
}

// Null for kinds without a file. The pointer leads into the location itself, so it is good only as
// long as the location is.
const LMFileRef* LMTrackLocationGetFilePayload(LMFourCharCode kind, const LMTrackLocation* location) {
    return location && isFile(kind) ? &location->payload.file.file : nullptr;
}

bool LMTrackLocationIsRemote(LMFourCharCode kind) { return kind == kLMLocationHTTP || kind == kLMLocationSHRD; }

// For a file, a record is built on the spot when none is given. For a remote kind the record is
// ignored, the extension comes from the URL and the file type stays 0.
uint32_t LMTrackLocationGetTypeInfo(LMFourCharCode kind, LMTrackLocation* location,
                                    const LMTrackLocationTypeRecord* record, LMFourCharCode* extensionCode) {
    uint32_t fileType = 0;
    LMFourCharCode code = 0;
    if (isFile(kind)) {
        LMTrackLocationTypeRecord built{};
        if (!record && LMTrackLocationCopyTypeRecord(kind, location, &built) == kLMNoErr) record = &built;
        if (record) {
            fileType = record->fileType;
            code = record->extensionCode;
        }
    } else if (LMTrackLocationIsRemote(kind)) {
        char* url = nullptr;
        // A copy is needed because urlExtensionCode cuts the text in place; it is freed once the
        // code has been taken.
        if (LMTrackLocationCopyURLCString(location, &url) == kLMNoErr && url) {
            code = urlExtensionCode(url);
            LMMemFree(url);
        }
    }
    if (extensionCode) *extensionCode = code;
    return fileType;
}

uint32_t LMPlaySpecGetTypeInfo(LMFourCharCode kind, const LMPlaySpec* spec, const LMTrackLocationTypeRecord* record,
                               LMFourCharCode* extensionCode) {
    uint32_t fileType = 0;
    LMFourCharCode code = 0;
    // Unlike the version for locations, this builds no record from the spec: a file kind without a
    // record gives 0 for both results.
    if (isFile(kind) && record) {
        fileType = record->fileType;
        code = record->extensionCode;
    } else if (LMTrackLocationIsRemote(kind) && spec) {
        char url[sizeof spec->url];
        std::memcpy(url, spec->url, sizeof url);
        // Ends the copy even if the spec's text fills its whole array, so that the string search
        // below stops inside it.
        url[sizeof url - 1] = 0;
        code = urlExtensionCode(url);
    }
    if (extensionCode) *extensionCode = code;
    return fileType;
}

OSStatus LMPlaySpecCopyTypeRecord(LMFourCharCode kind, const LMPlaySpec* spec, LMTrackLocationTypeRecord* record) {
    if (!spec || !record) return kLMParamErr;
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    record->kind = kind;
    switch (kind) {
    case kLMLocationFILE: case kLMLocationMFIL: return fileTypeRecord(spec->file, record);
    case kLMLocationCD: record->disc = spec->disc; return kLMNoErr;
    case kLMLocationDWNL: record->download = spec->download; return kLMNoErr;
    case kLMLocationHTTP: case kLMLocationSHRD:
        // The length is bounded, so a text without a terminator is cut at kLMLocationURLMax.
        record->url.length = uint32_t(strnlen(spec->url, kLMLocationURLMax));
        std::memcpy(record->url.url, spec->url, record->url.length);
        return kLMNoErr;
    case kLMLocationMBUF: record->buffer = spec->buffer; return kLMNoErr;
    default: return kLMParamErr;
    }
}

OSStatus LMTrackLocationCopyTypeRecord(LMFourCharCode kind, LMTrackLocation* location, LMTrackLocationTypeRecord* record) {
    if (!location || !record) return kLMParamErr;
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    record->kind = kind;
    switch (kind) {
    case kLMLocationFILE: case kLMLocationMFIL: return fileTypeRecord(location->payload.file, record);
    case kLMLocationCD: record->disc = location->payload.disc; return kLMNoErr;
    case kLMLocationDWNL: record->download = location->payload.download; return kLMNoErr;
    case kLMLocationHTTP: case kLMLocationSHRD: {
        const uint8_t* bytes = nullptr;
        int32_t length = 0;
        // A string that cannot be read is not an error here: the record keeps its zero length and
        // the call succeeds. A longer one is cut to the limit.
        if (locationStringBytes(location, &bytes, &length) == kLMNoErr && bytes) {
            record->url.length = uint32_t(std::min<int32_t>(length, kLMLocationURLMax));
            std::memcpy(record->url.url, bytes, record->url.length);
        }
        if (kind == kLMLocationSHRD) record->shared = location->payload.shared;
        return kLMNoErr;
    }
    case kLMLocationMBUF: return kLMNoErr;
    default: return kLMParamErr;
    }
}

// Returns 0 for an empty text, and also when memory runs out or the digest fails.
uint32_t LMTextHash32(const UniChar* characters, int64_t count) {
    if (!characters || count <= 0) return 0;
    std::vector<uint8_t> bigEndian;
    try {
        bigEndian.resize(size_t(count) * 2);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int64_t i = 0; i < count; ++i) {
        // The high byte goes first whatever the machine's byte order, so the hash of a text is the
        // same everywhere: 0x0041 is digested as 00 41.
        bigEndian[size_t(i) * 2] = uint8_t(characters[i] >> 8);
        bigEndian[size_t(i) * 2 + 1] = uint8_t(characters[i]);
    }
    LMDigest digest{};
    if (LMDigestBytes(kLMDigestMD5, bigEndian.data(), bigEndian.size(), &digest) != kLMNoErr) return 0;
    uint32_t w[4];
    for (int i = 0; i < 4; ++i)
        w[i] = uint32_t(digest.bytes[4 * i]) << 24 | uint32_t(digest.bytes[4 * i + 1]) << 16 |
               uint32_t(digest.bytes[4 * i + 2]) << 8 | digest.bytes[4 * i + 3];
    // The four words of the digest are folded together by exclusive or. Equal halves would fold to
    // 0, which is kept for no hash, so 1 is returned: words 1, 2, 4, 7 give 7 against 7 and so 1,
    // while 1, 2, 4, 8 give 15.
    const uint32_t x = w[0] ^ w[1] ^ w[2];
    return x == w[3] ? 1 : x ^ w[3];
}

uint32_t LMPFStringHash32(const pf::Value& string) {
    const int64_t length = LMPFStringGetLength(string);
    if (length <= 0) return 0;
    // Copies the characters out so that the same text hashes alike whether it comes as a string
    // value or as an array of units.
    std::vector<UniChar> units(static_cast<size_t>(length), 0);
    LMPFStringGetCharacters(string, LMRange{0, length}, units.data());
    return LMTextHash32(units.data(), length);
}
