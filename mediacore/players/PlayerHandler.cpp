/*
 * Implements a base player handler, whose operations mostly answer that they are unimplemented,
 * and a handler that passes the same operations to a plug-in as four-character messages or through
 * helper calls. Both describe their media by a kind, a play spec and a 32-byte location reference,
 * which bind() fills from the play request before the handler is given out. A playback runs from
 * play(), which keeps the plug-in's instance, to stop(), which clears it. Digesting a byte range
 * is written once in the base on top of play, offset lookup, data reader and stop, so it works
 * only for a handler that supplies those.
 */
#include "mediacore/players/PlayerHandler.h"

#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMMediaInfo.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocationCodecs.h"
#include "mediacore/players/LMPlayPluginMessages.h"
#include "mediacore/players/LMPlayRequest.h"
#include "mediacore/runtime/LMDigest.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMWorkPool.h"

#include <algorithm>
#include <cstring>

namespace {
// Size of the buffer for one read, 2 MiB; longer ranges take several reads.
constexpr uint32_t kDigestChunk = 0x200000;
// An end offset with all bits set stands for the reader's full length, which is known only once
// the reader is open.
constexpr uint64_t kToTheEnd = ~uint64_t(0);

// The three kinds that matchesKind() treats as interchangeable.
bool isFileKind(LMFourCharCode kind) {
    return kind == kLMLocationDWNL || kind == kLMLocationFILE || kind == kLMLocationMFIL;
}

// The function-local static is built on first use, so an opener can be installed during static
// initialisation whatever order the source files start in.
LMPlayerHandlerOpener& installedOpener() {
    static LMPlayerHandlerOpener opener;
    return opener;
}

// Lays out the IDs as 32-bit words in host byte order at offsets 0, 4 and 8, and zeroes the other
// 20 bytes. memcpy is used because a byte array promises no alignment for words.
void writeReference(uint8_t* to, uint32_t databaseID, uint32_t trackID, uint32_t locationID) {
    std::memset(to, 0, 32);
    std::memcpy(to, &databaseID, 4);
    std::memcpy(to + 4, &trackID, 4);
    std::memcpy(to + 8, &locationID, 4);
}

// Word 0 is the database, word 1 the track and word 2 the location, as writeReference() lays them
// out.
uint32_t referenceWord(const uint8_t* reference, int word) {
    uint32_t value = 0;
    std::memcpy(&value, reference + 4 * word, 4);
    return value;
}
}  // namespace

void LMSetPlayerHandlerOpener(LMPlayerHandlerOpener opener) { installedOpener() = std::move(opener); }
// Gives a reference to the one stored opener, so a holder sees a later installation through it.
const LMPlayerHandlerOpener& LMPlayerHandlerOpenerInstalled() { return installedOpener(); }

// ---- PlayerHandler: the answers of a handler no plug-in stands behind ----

bool PlayerHandler::matchesKind(LMFourCharCode kind) {
    // A handler opened for a FILE location also matches DWNL and MFIL; any kind outside that group
    // has to be equal.
    return kind == _kind || (isFileKind(kind) && isFileKind(_kind));
}

// The unimplemented answers that follow leave their output arguments as they were, except the
// count in getDetailCount(), so a caller has to check the status before using an output.
OSStatus PlayerHandler::copyDataReader(uint32_t, std::shared_ptr<LMMediaByteReader>*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::getArtwork(uint32_t, uintptr_t*, uint8_t*, uint64_t*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::setArtwork(uintptr_t, uint8_t*, uint64_t*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::getLyrics(pf::Value*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::setLyrics(const pf::Value&) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::getComment(const uint8_t*, uint32_t*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::setComment(uint32_t, const uint8_t*, void*, uint32_t) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::removeComment(const uint8_t*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::getUniqueFileId(const uint8_t*, uint32_t*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::setUniqueFileId(uint32_t, const uint8_t*, void*, uint32_t) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::removeUniqueFileId(const uint8_t*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::getContentFingerprint(uint8_t*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::getDetailCount(uint32_t, uint32_t* count, uint32_t) {
    if (count) *count = 0;
    return kLMUnimplementedErr;
}
OSStatus PlayerHandler::byteOffsetsForTimes(uint32_t, const int64_t*, void**, uint64_t*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::byteOffsetForTime(int64_t, void**, uint64_t*, uint64_t*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::getTrackInfo(uint32_t, uint32_t, LMMediaInfoBasic*, LMMediaInfoExtended*, LMMediaInfoTexts*, uint32_t*) {
    return kLMUnimplementedErr;
}
OSStatus PlayerHandler::setTrackInfo(uint32_t, LMMediaInfoBasic*, LMMediaInfoExtended*, uint32_t) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::probe(uint32_t, uint32_t*) { return kLMUnimplementedErr; }
// Passes the text through unchanged. Element 0 is the length, so a text of 3 characters moves 4
// units, and at most 256 units are moved. memmove allows in and out to be the same buffer.
OSStatus PlayerHandler::rewriteText(const UniChar* in, UniChar* out) {
    if (!in || !out) return kLMParamErr;
    std::memmove(out, in, sizeof(UniChar) * (size_t(std::min<UniChar>(in[0], 255)) + 1));
    return kLMNoErr;
}
OSStatus PlayerHandler::queryFileType(uint32_t, uint32_t*, uint32_t*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::play(LMPlaySettings*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::stop() { return kLMUnimplementedErr; }
OSStatus PlayerHandler::pause() { return kLMUnimplementedErr; }
OSStatus PlayerHandler::resume() { return kLMUnimplementedErr; }
OSStatus PlayerHandler::rebuffer(uint32_t) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::requestStop() { return kLMUnimplementedErr; }
OSStatus PlayerHandler::getPlaybackInfo(LMMediaInfoBasic*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::exportSamples(uint32_t, uint32_t, uint32_t) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::setVolume(uint32_t, uint32_t, uint32_t, uint32_t) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::setPosition(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*, uint64_t*) {
    return kLMUnimplementedErr;
}
OSStatus PlayerHandler::getChapterInfo(uint32_t, uint32_t) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::setChapter(uint32_t, uint32_t, uint32_t, uint64_t, uint32_t*, uint64_t*) {
    return kLMUnimplementedErr;
}
OSStatus PlayerHandler::getInfo(uint32_t, uint32_t, uint32_t, uint32_t*, uint32_t*, uint64_t*, uint32_t*, uint32_t*,
                                uint32_t*) {
    return kLMUnimplementedErr;
}
OSStatus PlayerHandler::getInfoPair(uint32_t*, uint32_t*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::getInfoLast(uint32_t*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::analyze(uint32_t, uint32_t, uint32_t, uint32_t) { return kLMUnimplementedErr; }
// The result is a yes or no rather than an error code: 0 says that no load time is known, matching
// the plug-in handler, which answers 1 when it has one.
OSStatus PlayerHandler::getLoadTime(double*) { return kLMNoErr; }
OSStatus PlayerHandler::getRebufferInfo(uint8_t*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::extractTrack(const LMFileRef*, const UniChar*, uint32_t, uint32_t, uint32_t, uint32_t,
                                     LMFileRef*) {
    return kLMUnimplementedErr;
}
OSStatus PlayerHandler::decode(uint32_t, uint32_t, uint32_t*, uint64_t*, uint8_t*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::createCache(uint32_t*) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::disposeCache(uint32_t) { return kLMUnimplementedErr; }
OSStatus PlayerHandler::segmentQuery(const uint8_t*, uint32_t*, uint64_t*, uint64_t*) { return kLMUnimplementedErr; }

void PlayerHandler::presentationSize(double* width, double* height) {
    if (width) *width = 0;
    if (height) *height = 0;
}

// Both values are kept as given; their order is not checked.
void PlayerHandler::setRange(uint32_t a, uint32_t b) {
    _range[0] = a;
    _range[1] = b;
}

void PlayerHandler::range(uint32_t* a, uint32_t* b) const {
    if (a) *a = _range[0];
    if (b) *b = _range[1];
}

LMTrackLocation* PlayerHandler::findLocation() {
    LMTrackLocation* location = LMContextFindLocationForPlaySpec(_context, _locationReference, _kind, &_playSpec);
    // A reference whose track word is 0 does not name a track yet. Once the lookup finds a valid
    // location, its IDs are written in, so later lookups start from them; a reference that already
    // names a track is left alone.
    if (location && referenceWord(_locationReference, 1) == 0 && LMTrackLocationIsValid(location))
        writeReference(_locationReference, location->track->database->objectID, location->track->trackID,
                       location->locationID);
    return location;
}

LMTrackLocation* PlayerHandler::locationRecord() { return findLocation(); }

LMDatabase* PlayerHandler::locationDatabase() {
    // With this flag set the database comes from the reference alone, and no location has to be
    // found.
    if (_streamFlag) return LMContextFindDatabaseByObjectID(_context, _locationReference);
    LMTrackLocation* location = locationRecord();
    return location && location->track ? location->track->database : nullptr;
}

// Answers 1 when the handler has taken over the location's kind and play spec, and 0 when nothing
// changed. Once the kind is no longer DWNL, further calls answer 0 at the first test.
uint32_t PlayerHandler::updateDownloadLocation(LMTrackLocation* location) {
    if (_kind != kLMLocationDWNL || !LMTrackLocationIsValid(location)) return 0;
    LMPlaySpec spec{};
    if (LMTrackLocationGetPlaySpec(location, &spec) != kLMNoErr) return 0;
    if (!_downloadFlag) {
        // The same download is followed wherever its file now lies: the download identifiers decide.
        LMTrackLocationTypeRecord mine{}, theirs{};
        // Both records start zeroed and receive only their download part, so the comparison sees
        // no other difference.
        mine.download = _playSpec.download;
        theirs.download = spec.download;
        if (!LMTrackLocationPayloadEqual(_kind, &mine, location->kind, &theirs)) return 0;
    } else if (!LMFileRefIsValid(&_playSpec.download.file)) {
        // With the download flag set the identifiers are not compared; it is enough that the
        // handler's own play spec holds a valid file.
        return 0;
    }
    // Kind and spec change together, after every test has passed, because the kind tells how the
    // spec is to be read.
    _kind = location->kind;
    _playSpec = spec;
    return 1;
}

// Copies the request's identity into the handler. The reference comes from the first source that
// is valid: the entry's track, then the location, then the play spec's own reference.
void PlayerHandler::initFromRequest(const LMPlayRequest* request) {
    _context = request->context;
    _kind = request->kind;
    // Without a ready spec the handler keeps the one it has; bind() then refuses the request.
    if (request->specReady) _playSpec = request->playSpec;
    _valueA = request->valueA;
    _valueB = request->valueB;
    if (!_valueA || !_valueB) requestValuesMissing(request);
    LMTrackLocation* location = request->location;
    if (request->entry && LMTrackIsValid(request->entry->track)) {
        LMTrack* track = request->entry->track;
        // The location ID is used only if the location belongs to the entry's track. Otherwise the
        // word is 0, so the reference names the track without tying it to a location of another
        // one.
        writeReference(_locationReference, track->database->objectID, track->trackID,
                       LMTrackLocationIsValid(location) && location->track == track ? location->locationID : 0);
    } else if (LMTrackLocationIsValid(location)) {
        writeReference(_locationReference, location->track->database->objectID, location->track->trackID,
                       location->locationID);
    } else {
        // Copied as it stands. Its track word may be 0, in which case findLocation() fills it in
        // later.
        std::memcpy(_locationReference, _playSpec.locationReference, sizeof _locationReference);
    }
}

// Digests the bytes between two positions given as times, byte offsets or a length. Once the
// arguments are present, the status is both returned and kept in the result.
OSStatus PlayerHandler::digestRange(LMWorkQueue* queue, const LMDigestRange* range, LMDigestRangeResult* result) {
    if (!range || !result) return kLMParamErr;
    *result = LMDigestRangeResult{};
    // Tested before play(), since the digest starts a playback of its own on this handler.
    if (isBusy()) return result->status = kLMHandlerBusyErr;
    // Stays null when the caller brought a queue, so that only a queue made here is disposed of at
    // the end.
    LMWorkQueue* made = nullptr;
    if (!queue) {
        if (OSStatus status = LMWorkQueueCreate(&made, 0, "digest range")) return result->status = status;
        queue = made;
    }
    LMPlaySettings settings{kLMPlayFlagsDigest, queue, {}};
    // From here on there is no early return: each step runs only while status is good, and control
    // always reaches the cleanup at the bottom.
    OSStatus status = play(&settings);
    LMDigestContext* digest = nullptr;
    uint8_t* buffer = nullptr;
    auto offsetForTime = [this](uint64_t time, uint64_t* offset) {
        return byteOffsetForTime(int64_t(time), nullptr, offset, nullptr);
    };
    uint64_t start = 0, end = 0;
    if (status == kLMNoErr) {
        // A set start flag means time 0 here, whatever range->start holds. In the byte form the
        // flag must be exactly 1 for the offset to be accepted.
        if (range->startForm == LMRangeForm::time) status = offsetForTime(range->startFlag ? 0 : range->start, &start);
        else if (range->startForm == LMRangeForm::bytes && range->startFlag == 1) start = range->start;
        else status = kLMParamErr;
    }
    if (status == kLMNoErr) {
        switch (range->endForm) {
        case LMRangeForm::time: status = offsetForTime(range->end, &end); break;
        case LMRangeForm::bytes:
            if (range->endFlag == 1) end = range->end;
            else status = kLMParamErr;
            break;
        case LMRangeForm::length:
            // A length needs a byte start with the same flag, since it is added to that offset:
            // start 1000 and length 500 end at 1500. With a time start it is a parameter error.
            if (range->startForm == LMRangeForm::bytes && range->endFlag == range->startFlag) end = start + range->end;
            else status = kLMParamErr;
            break;
        }
    }
    std::shared_ptr<LMMediaByteReader> reader;
    uint64_t length = 0;
    if (status == kLMNoErr) status = copyDataReader(0, &reader);
    // Success without a reader is turned into an error, because reader->length() below would go
    // through a null pointer.
    if (status == kLMNoErr && !reader) status = kLMNotOpenErr;
    if (status == kLMNoErr) status = LMDigestCreate(range->digestType, &digest);
    if (status == kLMNoErr) status = reader->length(&length);
    if (status == kLMNoErr) {
        if (end == kToTheEnd) end = length;
        start = std::min(start, length);
        end = std::min(end, length);
        // Compared after both ends are clamped, so a range wholly past the end is empty and not an
        // error: with length 5000, a range from 6000 to 7000 becomes 5000 to 5000.
        if (end < start) status = kLMParamErr;
    }
    // Filled in on failure too, with whatever offsets had been worked out by then.
    result->startOffset = start;
    result->endOffset = end;
    // An empty range needs no buffer; the loop is skipped and the digest is finished over no
    // bytes.
    if (status == kLMNoErr && end > start && !(buffer = static_cast<uint8_t*>(LMMemAlloc(kDigestChunk))))
        status = kLMMemFullErr;
    for (uint64_t at = start; status == kLMNoErr && at < end;) {
        uint32_t got = 0;
        // Asks for at most one chunk and never beyond end: 5 MiB are requested as 2, 2 and 1. A
        // reader may deliver less, so the position moves by what it delivered.
        status = reader->read(at, buffer, uint32_t(std::min<uint64_t>(kDigestChunk, end - at)), &got);
        if (status == kLMNoErr && got == 0) status = kLMEOFErr;  // a reader that delivers nothing ends the loop
        if (status != kLMNoErr) break;
        (void)LMDigestUpdate(digest, buffer, got);
        at += got;
    }
    if (status == kLMNoErr) {
        LMDigest finished{};
        status = LMDigestFinal(digest, &finished);
        // The whole array is copied; digestLength tells how many of its bytes belong to the
        // digest.
        std::memcpy(result->digest, finished.bytes, sizeof result->digest);
        result->digestLength = finished.length;
    }
    LMMemFree(buffer);
    if (digest) (void)LMDigestDispose(digest);
    (void)stop();  // the digest's status is the answer
    // Disposed of after stop(), because play() was handed this queue.
    if (made) (void)LMWorkQueueDispose(made);
    return result->status = status;
}

// ---- PlayerPluginHandler ----

std::shared_ptr<PlayerPluginHandler> PlayerPluginHandlerCreate(const LMPlayRequest* request, LMPlayPluginRecord* record) {
    // Gives null when there is no request or bind() refuses it, so callers do not receive a
    // half-bound handler.
    if (!request) return nullptr;
    auto handler = std::make_shared<PlayerPluginHandler>();
    if (handler->bind(request, record) != kLMNoErr) return nullptr;
    return handler;
}

OSStatus PlayerPluginHandler::bind(const LMPlayRequest* request, LMPlayPluginRecord* record) {
    if (!request) return kLMParamErr;
    // Runs before the record, kind and spec are checked, so a refused handler still carries the
    // request's identity.
    initFromRequest(request);
    _record = record;
    // The index is kept in 8 bits.
    _pluginIndex = record ? uint8_t(record->pluginIndex) : 0;
    if (!record || !request->kind || !request->specReady) return kLMParamErr;
    return kLMNoErr;
}

// The common way out for messages built in this class. Callers pass zeroed parameters and copy the
// answers whatever the status, so an answer the plug-in did not write, or a message that was not
// sent for lack of a record, reads as 0.
OSStatus PlayerPluginHandler::send(LMFourCharCode code, LMPlayPluginParams* params) {
    if (!_record) return kLMNotOpenErr;
    params->instance = messageInstance();
    return LMPlayerPluginSend(_record, code, params);
}

OSStatus PlayerPluginHandler::copyDataReader(uint32_t flags, std::shared_ptr<LMMediaByteReader>* reader) {
    if (!reader) return kLMParamErr;
    // Drops the caller's old reader first, so a failure before the plug-in fills it leaves null
    // instead of an outdated reader.
    reader->reset();
    if (!_record) return kLMNotOpenErr;
    LMPlayPluginParams params{};
    params.reader.kind = _kind;
    params.reader.data = &_playSpec;
    params.reader.flags = flags;
    // The plug-in fills the caller's shared pointer directly through this address.
    params.reader.reader = reader;
    OSStatus status = send(LMFourCC("gdhr"), &params);
    if (status == kLMNoErr && !*reader) status = kLMNotOpenErr;
    return status;
}

// This call and the others that go through an LMPlayPlugin helper hand over the record, kind and
// play spec as they are; the test for a missing record in send() does not apply to them.
OSStatus PlayerPluginHandler::getArtwork(uint32_t index, uintptr_t* dataWord, uint8_t* format, uint64_t* value) {
    return LMPlayPluginGetArtwork(_record, _kind, &_playSpec, index, dataWord, format, value);
}
OSStatus PlayerPluginHandler::setArtwork(uintptr_t value, uint8_t* format, uint64_t* answer) {
    return LMPlayPluginSetArtwork(_record, _kind, &_playSpec, value, format, answer);
}
OSStatus PlayerPluginHandler::getLyrics(pf::Value* lyrics) {
    return LMPlayPluginGetLyrics(_record, _kind, &_playSpec, lyrics);
}
OSStatus PlayerPluginHandler::setLyrics(const pf::Value& lyrics) {
    return LMPlayPluginSetLyrics(_record, _kind, &_playSpec, lyrics);
}
OSStatus PlayerPluginHandler::getComment(const uint8_t* description, uint32_t words[2]) {
    return LMPlayPluginGetComment(_record, _kind, &_playSpec, description, words);
}
OSStatus PlayerPluginHandler::setComment(uint32_t mode, const uint8_t* description, void* comment, uint32_t value) {
    return LMPlayPluginSetComment(_record, _kind, &_playSpec, mode, description, comment, value);
}
OSStatus PlayerPluginHandler::removeComment(const uint8_t* description) {
    return LMPlayPluginRemoveComment(_record, _kind, &_playSpec, description);
}
OSStatus PlayerPluginHandler::getUniqueFileId(const uint8_t* owner, uint32_t* identifier) {
    return LMPlayPluginGetUniqueFileId(_record, _kind, &_playSpec, owner, identifier);
}
OSStatus PlayerPluginHandler::setUniqueFileId(uint32_t mode, const uint8_t* owner, void* identifier, uint32_t value) {
    return LMPlayPluginSetUniqueFileId(_record, _kind, &_playSpec, mode, owner, identifier, value);
}
OSStatus PlayerPluginHandler::removeUniqueFileId(const uint8_t* owner) {
    return LMPlayPluginRemoveUniqueFileId(_record, _kind, &_playSpec, owner);
}
OSStatus PlayerPluginHandler::getContentFingerprint(uint8_t* bytes) {
    return LMPlayPluginGetFingerprint(_record, _kind, &_playSpec, bytes);
}

OSStatus PlayerPluginHandler::getDetailCount(uint32_t capacity, uint32_t* count, uint32_t value) {
    if (count) *count = 0;
    LMPlayPluginParams params{};
    params.reader.kind = _kind;
    params.reader.data = &_playSpec;
    params.reader.capacity = capacity;
    params.reader.value = value;
    OSStatus status = send(LMFourCC("gdet"), &params);
    // The plug-in's count is held to the capacity offered, so 9 details reported for a capacity of
    // 4 come back as 4.
    if (count) *count = std::min(capacity, params.reader.count);
    return status;
}

OSStatus PlayerPluginHandler::byteOffsetsForTimes(uint32_t count, const int64_t* times, void** pointers,
                                                  uint64_t* offsets) {
    return LMPlayPluginByteOffsets(_record, _kind, &_playSpec, count, times, pointers, offsets);
}

// Sends only the time, without kind or play spec, so the instance that send() adds is what ties
// the question to a playback. Each output may be null; digestRange() asks for the offset alone.
OSStatus PlayerPluginHandler::byteOffsetForTime(int64_t time, void** pointer, uint64_t* offset, uint64_t pair[2]) {
    LMPlayPluginParams params{};
    params.offset.time = time;
    OSStatus status = send(LMFourCC("boff"), &params);
    if (pointer) *pointer = params.offset.pointer;
    if (offset) *offset = params.offset.offset;
    if (pair) std::memcpy(pair, params.offset.pair, sizeof params.offset.pair);
    return status;
}

OSStatus PlayerPluginHandler::getTrackInfo(uint32_t mode, uint32_t flags, LMMediaInfoBasic* info, LMMediaInfoExtended* extended,
                                           LMMediaInfoTexts* strings, uint32_t* capabilities) {
    // The request's second value travels along with every track info query.
    return LMPlayPluginGetTrackInfo(_record, mode, _kind, &_playSpec, _valueB, flags, info, extended, strings,
                                    capabilities);
}

OSStatus PlayerPluginHandler::setTrackInfo(uint32_t mode, LMMediaInfoBasic* info, LMMediaInfoExtended* extended, uint32_t value) {
    return LMPlayPluginSetTrackInfo(_record, mode, _kind, &_playSpec, info, extended, value);
}

// Bit 0 of flags chooses mode 8, otherwise mode 0. No output is requested, so the status is the
// whole answer and *out is simply set to 0.
OSStatus PlayerPluginHandler::probe(uint32_t flags, uint32_t* out) {
    if (out) *out = 0;
    return getTrackInfo((flags & 0x1) ? 8 : 0, 0, nullptr, nullptr, nullptr, nullptr);
}

OSStatus PlayerPluginHandler::rewriteText(const UniChar* in, UniChar* out) {
    // The base copies the input first, so out holds the original text if the plug-in declines or
    // the message fails.
    if (OSStatus status = PlayerHandler::rewriteText(in, out)) return status;
    LMPlayPluginParams params{};
    // Copies the message's whole text array, not just the used length, so out must be at least
    // that large.
    std::memcpy(params.rewrite.text, out, sizeof params.rewrite.text);
    OSStatus status = send(LMFourCC("sext"), &params);
    if (status == kLMNoErr && params.rewrite.flag) {
        // The length comes from the plug-in and is limited before it sizes the copy, which is then
        // at most 256 units.
        params.rewrite.text[0] = std::min<UniChar>(params.rewrite.text[0], 255);
        std::memcpy(out, params.rewrite.text, sizeof(UniChar) * (size_t(params.rewrite.text[0]) + 1));
    }
    return status;
}

OSStatus PlayerPluginHandler::queryFileType(uint32_t value, uint32_t* first, uint32_t* second) {
    return LMPlayPluginQueryFileType(_record, value, first, second);
}

OSStatus PlayerPluginHandler::play(LMPlaySettings* settings) {
    // Releases the result kept from the previous stop, even if this start fails.
    _stopResult.reset();
    if (!_record) return kLMNotOpenErr;
    uintptr_t instance = 0;
    OSStatus status = LMPlayPluginStart(_record, _kind, &_playSpec, settings, &instance);
    // Set only on success. A nonzero value is what stop() and requestStop() take as a running
    // playback.
    if (status == kLMNoErr) _playInstance = instance;
    return status;
}

OSStatus PlayerPluginHandler::stop() {
    // Stopping with nothing running succeeds, so digestRange() can call this even after a failed
    // play().
    if (!_playInstance) return kLMNoErr;
    OSStatus status = LMPlayPluginStop(_record, _playInstance, &_stopResult);
    // Cleared whatever the plug-in answered, so a failed stop is not repeated for the same
    // instance.
    _playInstance = 0;
    return status;
}

// Sent whether or not a playback is running; only the stop calls look at the instance first.
OSStatus PlayerPluginHandler::pause() {
    LMPlayPluginParams params{};
    return send(LMFourCC("paus"), &params);
}

OSStatus PlayerPluginHandler::resume() {
    LMPlayPluginParams params{};
    return send(LMFourCC("upau"), &params);
}

OSStatus PlayerPluginHandler::rebuffer(uint32_t value) {
    LMPlayPluginParams params{};
    params.words.words[0] = value;
    return send(LMFourCC("rebf"), &params);
}

// Only asks the plug-in to stop. The instance stays set, so stop() is still needed to end the
// playback and collect its result.
OSStatus PlayerPluginHandler::requestStop() {
    if (!_playInstance) return kLMNoErr;
    LMPlayPluginParams params{};
    return send(LMFourCC("astp"), &params);
}

OSStatus PlayerPluginHandler::getPlaybackInfo(LMMediaInfoBasic* info) {
    // Mode 2 of the track info query, with only the basic record requested.
    return getTrackInfo(2, 0, info, nullptr, nullptr, nullptr);
}

OSStatus PlayerPluginHandler::exportSamples(uint32_t mode, uint32_t first, uint32_t second) {
    return LMPlayPluginExportSamples(_record, mode, _kind, &_playSpec, nullptr, first, second);
}

OSStatus PlayerPluginHandler::setVolume(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    LMPlayPluginParams params{};
    uint32_t words[4] = {a, b, c, d};
    // The arguments keep their order in words 0 to 3; the other calls that send plain words do the
    // same.
    std::memcpy(params.words.words, words, sizeof words);
    return send(LMFourCC("svol"), &params);
}

OSStatus PlayerPluginHandler::setPosition(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t* out,
                                          uint64_t* outValue) {
    LMPlayPluginParams params{};
    uint32_t words[4] = {a, b, c, d};
    std::memcpy(params.words.words, words, sizeof words);
    OSStatus status = send(LMFourCC("spos"), &params);
    // Copied on failure as well, so the status decides whether these values count.
    if (out) *out = params.words.answers[0];
    if (outValue) *outValue = params.words.answerValue;
    return status;
}

OSStatus PlayerPluginHandler::getChapterInfo(uint32_t a, uint32_t b) {
    LMPlayPluginParams params{};
    params.words.words[0] = a;
    params.words.words[1] = b;
    return send(LMFourCC("gchi"), &params);
}

OSStatus PlayerPluginHandler::setChapter(uint32_t a, uint32_t b, uint32_t c, uint64_t value, uint32_t* out,
                                         uint64_t* outValue) {
    LMPlayPluginParams params{};
    uint32_t words[3] = {a, b, c};
    std::memcpy(params.words.words, words, sizeof words);
    // The 64-bit value has a field of its own and is not split over the words.
    params.words.value = value;
    OSStatus status = send(LMFourCC("schi"), &params);
    if (out) *out = params.words.answers[0];
    if (outValue) *outValue = params.words.answerValue;
    return status;
}

OSStatus PlayerPluginHandler::getInfo(uint32_t a, uint32_t b, uint32_t c, uint32_t* o1, uint32_t* o2, uint64_t* o3,
                                      uint32_t* o4, uint32_t* o5, uint32_t* o6) {
    LMPlayPluginParams params{};
    uint32_t words[3] = {a, b, c};
    std::memcpy(params.words.words, words, sizeof words);
    OSStatus status = send(LMFourCC("ginf"), &params);
    // The third output comes from the 64-bit answer, so the word answers do not line up with the
    // parameter numbers: o4, o5 and o6 take words 2, 3 and 4.
    const uint32_t* w = params.words.answers;
    if (o1) *o1 = w[0];
    if (o2) *o2 = w[1];
    if (o3) *o3 = params.words.answerValue;
    if (o4) *o4 = w[2];
    if (o5) *o5 = w[3];
    if (o6) *o6 = w[4];
    return status;
}

OSStatus PlayerPluginHandler::getInfoPair(uint32_t* a, uint32_t* b) {
    // The two are passed in reverse: b receives answer word 2 and a receives word 3.
    return getInfo(0, 0, 0, nullptr, nullptr, nullptr, b, a, nullptr);
}

OSStatus PlayerPluginHandler::getInfoLast(uint32_t* a) {
    // Picks answer word 4 out of the same message.
    return getInfo(0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, a);
}

OSStatus PlayerPluginHandler::analyze(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    LMPlayPluginParams params{};
    uint32_t words[4] = {a, b, c, d};
    std::memcpy(params.words.words, words, sizeof words);
    return send(LMFourCC("anlz"), &params);
}

OSStatus PlayerPluginHandler::getLoadTime(double* time) {
    LMPlayPluginParams params{};
    // Only a reply that says it knows one carries a time; anything else answers that none is known.
    if (send(LMFourCC("ldtm"), &params) != kLMNoErr || !params.loadTime.flag) return 0;
    if (time) *time = params.loadTime.time;
    // 1 means that a time is known, so callers must not read it as an error.
    return 1;
}

OSStatus PlayerPluginHandler::getRebufferInfo(uint8_t* out) {
    LMPlayPluginParams params{};
    OSStatus status = send(LMFourCC("grbi"), &params);
    if (out) *out = params.words.answerByte;
    return status;
}

OSStatus PlayerPluginHandler::extractTrack(const LMFileRef* source, const UniChar* name, uint32_t a, uint32_t b,
                                           uint32_t c, uint32_t d, LMFileRef* out) {
    if (!source || !name || !out) return kLMParamErr;
    LMPlayPluginParams params{};
    params.extract.kind = _kind;
    params.extract.data = &_playSpec;
    uint32_t words[4] = {a, b, c, d};
    std::memcpy(params.extract.words, words, sizeof words);
    params.extract.source = *source;
    // Copies the length and the characters in use, at most 256 units; the rest of the message's
    // name stays zero.
    std::memcpy(params.extract.name, name, sizeof(UniChar) * (size_t(std::min<UniChar>(name[0], 255)) + 1));
    OSStatus status = send(LMFourCC("xtrk"), &params);
    // Unlike the calls that answer in words, this one leaves the output alone on failure, so the
    // caller's file reference is not overwritten.
    if (status == kLMNoErr) *out = params.extract.output;
    return status;
}

OSStatus PlayerPluginHandler::decode(uint32_t a, uint32_t b, uint32_t* out, uint64_t* outValue, uint8_t* outByte) {
    LMPlayPluginParams params{};
    params.words.words[0] = a;
    params.words.words[1] = b;
    OSStatus status = send(LMFourCC("dcod"), &params);
    // One reply carries three results: a word, a 64-bit value and a byte. Each is copied only if
    // the caller gave a place for it.
    if (out) *out = params.words.answers[0];
    if (outValue) *outValue = params.words.answerValue;
    if (outByte) *outByte = params.words.answerByte;
    return status;
}

OSStatus PlayerPluginHandler::createCache(uint32_t* cache) {
    LMPlayPluginParams params{};
    OSStatus status = send(LMFourCC("ccac"), &params);
    // The word given back here identifies the cache and is what disposeCache() sends to release
    // it.
    if (cache) *cache = params.words.answers[0];
    return status;
}

OSStatus PlayerPluginHandler::disposeCache(uint32_t cache) {
    LMPlayPluginParams params{};
    params.words.words[0] = cache;
    return send(LMFourCC("dcac"), &params);
}

OSStatus PlayerPluginHandler::segmentQuery(const uint8_t* request, uint32_t* out, uint64_t first[2], uint64_t second[2]) {
    if (!request) return kLMParamErr;
    LMPlayPluginParams params{};
    params.segment.kind = _kind;
    params.segment.data = &_playSpec;
    // Copies a block of fixed size, so request must point to at least as many bytes as the
    // message's request array holds.
    std::memcpy(params.segment.request, request, sizeof params.segment.request);
    OSStatus status = send(LMFourCC("sgct"), &params);
    if (out) *out = params.segment.answer;
    // Each pair is two 64-bit values and is copied whole, so first and second need room for both.
    if (first) std::memcpy(first, params.segment.pairs[0], sizeof params.segment.pairs[0]);
    if (second) std::memcpy(second, params.segment.pairs[1], sizeof params.segment.pairs[1]);
    return status;
}
