/*
 * Turns library operations on a media plug-in into messages: a zeroed LMPlayPluginParams is
 * filled, sent under a four-character code, and the answers are copied back out of it. Reading
 * operations go straight to LMPlayerPluginSend, while those that change media pass through
 * sendSet, which asks for permission first and lends the plug-in a callback record. Exporting,
 * fingerprinting and byte offsets need a running instance, so they put their messages between
 * LMPlayPluginStart and LMPlayPluginStop. LMTrackLocationLoadMediaInfo instead reads through a
 * PlayerHandler and applies the result to the track.
 */
#include "mediacore/players/LMPlayPluginMessages.h"

#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMMediaInfo.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/players/LMPlayRequest.h"
#include "mediacore/players/LMPlaySpec.h"
#include "mediacore/players/PlayerHandler.h"
#include "mediacore/runtime/LMPlatformStubs.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMWorkPool.h"

#include <atomic>
#include <cstring>
#include <memory>

namespace {

// The three records of a message: the caller's, reset, or those of one fresh block.
struct MediaInfoSet {
    // Resets the records the caller gave and fills the gaps from one new block, so a caller may
    // pass any mix of records and nulls. When the block cannot be made, the constructor returns
    // before it resets anything; the missing pointers stay null and usable() answers false, which
    // callers must check before using the set.
    MediaInfoSet(LMMediaInfoBasic* givenBasic, LMMediaInfoExtended* givenExtended, LMMediaInfoTexts* givenTexts)
        : basic(givenBasic), extended(givenExtended), texts(givenTexts) {
        if (!basic || !extended || !texts) {
            made = LMMediaInfoBlockCreate();
            if (!made) return;
        }
        if (basic) {
            LMMediaInfoInit(basic);
        } else {
            basic = &made->basic;
        }
        if (extended) {
            LMMediaInfoExtResetKeepingFacts(extended);
        } else {
            extended = &made->extended;
        }
        if (texts) {
            LMMediaInfoTextsDispose(texts);
        } else {
            texts = &made->texts;
        }
    }
    // Frees the block made here and leaves the caller's records alone. When the caller gave all
    // three, `made` is still null at this call.
    ~MediaInfoSet() { LMMediaInfoBlockDispose(made); }
    // A copy would dispose the same block a second time.
    MediaInfoSet(const MediaInfoSet&) = delete;
    MediaInfoSet& operator=(const MediaInfoSet&) = delete;
    bool usable() const { return basic && extended && texts; }

    LMMediaInfoBasic* basic;
    LMMediaInfoExtended* extended;
    LMMediaInfoTexts* texts;
    LMMediaInfo* made = nullptr;
};
constexpr uint32_t kLMOpenProbe = 64;
// A track whose media another plug-in describes: plug-in 9 has nothing to add.
constexpr uint32_t kLMTrackProbedElsewhere = 0x10000000;
constexpr uint8_t kLMProbeElsewherePlugin = 9;

bool usable(const LMPlayPluginRecord* record) { return record && record->tag == kLMPlayPluginTag; }

// Read once: the preference does not change while the library runs.
bool libraryIsReadOnly() {
    // The static is initialised on the first call, and the language makes that safe across
    // threads. A later change of the preference has no effect until the process restarts.
    static const bool readOnly = LMPrefGetBool("read-only-library", false);
    return readOnly;
}

// Copies the length byte and the text after it: a text of length 3 moves 4 bytes. The longest
// takes 256 bytes, so `to` must have room for that many. A null source leaves `to` as it was,
// which in zeroed params is an empty text.
void copyText(uint8_t* to, const uint8_t* from) {
    if (from) std::memcpy(to, from, size_t(from[0]) + 1);
}

int32_t idleAnswersZero(LMCallbackProc*, LMFourCharCode, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) { return 0; }

// The callback record of a set-operation: an idle function only when the mode asks for one; it
// hears 'dprm' once after the message, whatever came of it.
class SetOperationCallback {
public:
    explicit SetOperationCallback(uint32_t mode) {
        // Mode 3 contains the 0x2 bit and gets the idle function; mode 1 gets null.
        LMCallbackProcInit(&_record, nullptr, (mode & kLMPlayModeWithIdle) ? idleAnswersZero : nullptr, nullptr, nullptr,
                           nullptr);
    }
    ~SetOperationCallback() { (void)LMCallbackProcInvoke(&_record, LMFourCC("dprm")); }
    LMCallbackProc* get() { return &_record; }

private:
    LMCallbackProc _record{};
};

// Common path of the messages that change media. `slot` is the callback field inside `params`, and
// it is filled before the send so that the plug-in finds it there. The callback record lives on
// this stack frame, so after the return the field must not be followed.
OSStatus sendSet(LMPlayPluginRecord* record, LMFourCharCode code, LMPlayPluginParams* params, uint32_t mode,
                 LMCallbackProc** slot) {
    // A refusal returns before the callback record exists, so the plug-in hears neither the
    // message nor 'dprm'.
    if (LMPlayPluginAllowStub(record, int32_t(code)) != 0) return kLMWriteRefusedErr;
    SetOperationCallback callback(mode);
    *slot = callback.get();
    // The send finishes before the callback's destructor runs, which puts 'dprm' after the
    // message.
    return LMPlayerPluginSend(record, code, params);
}

// A work queue for one operation, made when the caller gave none and disposed at the end.
class OperationQueue {
public:
    explicit OperationQueue(LMWorkQueue* given) : _queue(given) {
        // Ownership is taken only of a queue successfully made here, so one given by the caller
        // outlives the operation.
        if (!_queue && LMWorkQueueCreate(&_queue, 0, "play operation") == kLMNoErr) _owned = true;
    }
    ~OperationQueue() {
        if (_owned) (void)LMWorkQueueDispose(_queue);
    }
    LMWorkQueue* get() const { return _queue; }

private:
    LMWorkQueue* _queue = nullptr;
    bool _owned = false;
};
}  // namespace

// On success the caller holds a running instance and must end it with LMPlayPluginStop. A failed
// send stores 0 in `instance`, while a parameter error leaves it untouched. `data` is passed on
// without a null test, so callers that need it check it themselves.
OSStatus LMPlayPluginStart(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                           LMPlaySettings* settings, uintptr_t* instance) {
    if (!usable(record) || !settings || !instance) return kLMParamErr;
    LMPlayPluginParams params{};
    params.play.kind = kind;
    params.play.data = data;
    params.play.settings = settings;
    OSStatus status = LMPlayerPluginSend(record, LMFourCC("play"), &params);
    *instance = status == kLMNoErr ? params.instance : 0;
    return status;
}

OSStatus LMPlayPluginStop(LMPlayPluginRecord* record, uintptr_t instance, LMPlayStopResult* result) {
    if (!usable(record)) return kLMParamErr;
    LMPlayStopResult local;
    LMPlayPluginParams params{};
    params.instance = instance;
    // The plug-in gets a result record to write to even when the caller wants none.
    params.stop.result = result ? result : &local;
    return LMPlayerPluginSend(record, LMFourCC("stop"), &params);
}

// Records made for the call are freed on return, so the caller sees just those it passed in,
// besides the capabilities. Its own records are reset before the send and do not keep their old
// contents if the plug-in fails.
OSStatus LMPlayPluginGetTrackInfo(LMPlayPluginRecord* record, uint32_t mode, LMFourCharCode kind,
                                  const LMPlaySpec* data, uint32_t valueB, uint32_t flags, LMMediaInfoBasic* info,
                                  LMMediaInfoExtended* extended, LMMediaInfoTexts* strings, uint32_t* capabilities) {
    if (capabilities) *capabilities = 0;
    if (!usable(record) || !data) return kLMParamErr;
    MediaInfoSet records(info, extended, strings);
    if (!records.usable()) return kLMMemFullErr;
    info = records.basic;
    extended = records.extended;
    strings = records.texts;
    LMPlayPluginParams params{};
    params.trackInfo.kind = kind;
    params.trackInfo.data = data;
    params.trackInfo.mode = mode;
    params.trackInfo.flags = flags;
    params.trackInfo.valueB = valueB;
    params.trackInfo.info = info;
    params.trackInfo.extended = extended;
    params.trackInfo.strings = strings;
    OSStatus status = LMPlayerPluginSend(record, LMFourCC("gtin"), &params);
    // Copied whatever the status; it is 0 if the plug-in wrote nothing.
    if (capabilities) *capabilities = params.trackInfo.capabilities;
    return status;
}

OSStatus LMPlayPluginSetTrackInfo(LMPlayPluginRecord* record, uint32_t mode, LMFourCharCode kind,
                                  const LMPlaySpec* data, LMMediaInfoBasic* info, LMMediaInfoExtended* extended, uint32_t value) {
    if (!usable(record) || !data || !info) return kLMParamErr;
    // Comes after the parameter test, so a bad call still answers -50 in a read-only library.
    if (libraryIsReadOnly()) return kLMNoErr;
    // Holds the block that supplies a missing extended record, and keeps it alive until the send
    // has returned.
    std::unique_ptr<LMMediaInfo, void (*)(LMMediaInfo*)> fresh(nullptr, LMMediaInfoBlockDispose);
    if (!extended) {
        fresh.reset(LMMediaInfoBlockCreate());
        if (!fresh) return kLMMemFullErr;
        extended = &fresh->extended;
    }
    // Written into the caller's own record, which is why `info` cannot be const.
    info->size = kLMMediaInfoBasicSize;
    LMPlayPluginParams params{};
    params.setTrackInfo.mode = mode;
    params.setTrackInfo.kind = kind;
    params.setTrackInfo.data = data;
    params.setTrackInfo.info = info;
    params.setTrackInfo.extended = extended;
    params.setTrackInfo.value = value;
    return sendSet(record, LMFourCC("stin"), &params, mode, &params.setTrackInfo.callback);
}

// `words` goes both ways: its two values are sent with the description, then overwritten with what
// the params hold afterwards, even when the status is an error.
OSStatus LMPlayPluginGetComment(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                                const uint8_t* description, uint32_t words[2]) {
    if (!usable(record) || !data || !description || !words) return kLMParamErr;
    LMPlayPluginParams params{};
    params.text.kind = kind;
    params.text.data = data;
    copyText(params.text.text, description);
    params.text.words[0] = words[0];
    params.text.words[1] = words[1];
    OSStatus status = LMPlayerPluginSend(record, LMFourCC("gcom"), &params);
    words[0] = params.text.words[0];
    words[1] = params.text.words[1];
    return status;
}

// `comment` is handed on as a bare pointer and may be null here; the text tests cover the
// description alone.
OSStatus LMPlayPluginSetComment(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data, uint32_t mode,
                                const uint8_t* description, void* comment, uint32_t value) {
    if (!usable(record) || !data || !description) return kLMParamErr;
    LMPlayPluginParams params{};
    params.text.kind = kind;
    params.text.data = data;
    params.text.mode = mode;
    copyText(params.text.text, description);
    params.text.record = comment;
    params.text.value = value;
    return sendSet(record, LMFourCC("scom"), &params, mode, &params.text.callback);
}

OSStatus LMPlayPluginRemoveComment(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                                   const uint8_t* description) {
    if (!usable(record) || !data || !description) return kLMParamErr;
    LMPlayPluginParams params{};
    params.text.kind = kind;
    params.text.data = data;
    copyText(params.text.text, description);
    // Mode 0 lacks the idle bit, so the callback record carries no idle function.
    return sendSet(record, LMFourCC("rcom"), &params, 0, &params.text.callback);
}

OSStatus LMPlayPluginGetUniqueFileId(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                                     const uint8_t* owner, uint32_t* identifier) {
    if (!usable(record) || !data || !owner || !identifier) return kLMParamErr;
    LMPlayPluginParams params{};
    params.text.kind = kind;
    params.text.data = data;
    copyText(params.text.text, owner);
    // The identifier is taken from the first word whatever the status, and is 0 if the plug-in
    // left it alone.
    OSStatus status = LMPlayerPluginSend(record, LMFourCC("gufi"), &params);
    *identifier = params.text.words[0];
    return status;
}

OSStatus LMPlayPluginSetUniqueFileId(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                                     uint32_t mode, const uint8_t* owner, void* identifier, uint32_t value) {
    if (!usable(record) || !data || !owner) return kLMParamErr;
    LMPlayPluginParams params{};
    params.text.kind = kind;
    params.text.data = data;
    params.text.mode = mode;
    copyText(params.text.text, owner);
    params.text.record = identifier;
    params.text.value = value;
    return sendSet(record, LMFourCC("sufi"), &params, mode, &params.text.callback);
}

OSStatus LMPlayPluginRemoveUniqueFileId(LMPlayPluginRecord*, LMFourCharCode, const LMPlaySpec*, const uint8_t*) {
    return kLMParamErr;
}

// The three outputs are optional and are written even on an error status, so a caller must look at
// the status before it trusts them. A parameter error leaves them untouched.
OSStatus LMPlayPluginGetArtwork(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                                uint32_t index, uintptr_t* dataWord, uint8_t* format, uint64_t* value) {
    if (!usable(record) || !data) return kLMParamErr;
    LMPlayPluginParams params{};
    params.artwork.kind = kind;
    params.artwork.data = data;
    params.artwork.index = index;
    OSStatus status = LMPlayerPluginSend(record, LMFourCC("gart"), &params);
    if (dataWord) *dataWord = params.artwork.dataWord;
    if (format) *format = params.artwork.format;
    if (value) *value = params.artwork.answer;
    return status;
}

OSStatus LMPlayPluginSetArtwork(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                                uintptr_t value, uint8_t* format, uint64_t* answer) {
    if (!usable(record) || !data) return kLMParamErr;
    LMPlayPluginParams params{};
    params.artwork.kind = kind;
    params.artwork.data = data;
    params.artwork.value = value;
    OSStatus status = sendSet(record, LMFourCC("sart"), &params, 0, &params.artwork.callback);
    // After a refused write both outputs become 0, because the zeroed params never reached the
    // plug-in.
    if (format) *format = params.artwork.format;
    if (answer) *answer = params.artwork.answer;
    return status;
}

OSStatus LMPlayPluginGetLyrics(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                               pf::Value* lyrics) {
    if (!usable(record) || !data || !lyrics) return kLMParamErr;
    LMPlayPluginParams params{};
    params.lyrics.kind = kind;
    params.lyrics.data = data;
    // The plug-in gets the caller's own value to write to, so nothing is copied back here.
    params.lyrics.result = lyrics;
    return LMPlayerPluginSend(record, LMFourCC("glyr"), &params);
}

OSStatus LMPlayPluginSetLyrics(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                               const pf::Value& lyrics) {
    if (!usable(record) || !data) return kLMParamErr;
    LMPlayPluginParams params{};
    params.lyrics.kind = kind;
    params.lyrics.data = data;
    // Passes the address of the caller's value, which has to stay alive until the send returns.
    params.lyrics.lyrics = &lyrics;
    return sendSet(record, LMFourCC("slyr"), &params, 0, &params.lyrics.callback);
}

// Runs start, export and stop in that order. `work` is declared first and the stop is sent before
// the return, so a queue made here is disposed only after the instance has been told to stop.
OSStatus LMPlayPluginExportSamples(LMPlayPluginRecord* record, uint32_t mode, LMFourCharCode kind,
                                   const LMPlaySpec* data, LMWorkQueue* queue, uint32_t first, uint32_t second) {
    if (!usable(record) || !data) return kLMParamErr;
    OperationQueue work(queue);
    LMPlaySettings settings{kLMPlayFlagsExport, work.get(), {}};
    uintptr_t instance = 0;
    OSStatus status = LMPlayPluginStart(record, kind, data, &settings, &instance);
    // A failed start gave no instance, so there is nothing to stop.
    if (status != kLMNoErr) return status;
    LMPlayPluginParams params{};
    params.instance = instance;
    params.words.mode = mode;
    params.words.kind = kind;
    params.words.data = data;
    params.words.words[0] = first;
    params.words.words[1] = second;
    status = LMPlayerPluginSend(record, LMFourCC("esmp"), &params);
    (void)LMPlayPluginStop(record, instance, nullptr);  // the export's status is the answer
    return status;
}

OSStatus LMPlayPluginGetFingerprint(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                                    uint8_t* bytes) {
    // Cleared ahead of the parameter test, so even a call that answers -50 leaves zeros in a given
    // buffer.
    if (bytes) std::memset(bytes, 0, 16);
    if (!usable(record) || !data || !bytes) return kLMParamErr;
    OperationQueue work(nullptr);
    LMPlaySettings settings{kLMPlayFlagsFingerprint, work.get(), {}};
    uintptr_t instance = 0;
    OSStatus status = LMPlayPluginStart(record, kind, data, &settings, &instance);
    if (status != kLMNoErr) return status;
    LMPlayPluginParams params{};
    params.instance = instance;
    status = LMPlayerPluginSend(record, LMFourCC("cdfp"), &params);
    // Copied on success alone; after a failure the caller keeps the 16 zero bytes.
    if (status == kLMNoErr) std::memcpy(bytes, params.fingerprint.bytes, 16);
    (void)LMPlayPluginStop(record, instance, nullptr);  // the fingerprint's status is the answer
    return status;
}

OSStatus LMPlayPluginByteOffsets(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                                 uint32_t count, const int64_t* times, void** pointers, uint64_t* offsets) {
    // The arrays may be null when `count` is 0; the instance is then started and stopped with no
    // message between.
    if (!usable(record) || !data || (count && (!times || !pointers || !offsets))) return kLMParamErr;
    OperationQueue work(nullptr);
    LMPlaySettings settings{kLMPlayFlagsOffsets, work.get(), {}};
    uintptr_t instance = 0;
    OSStatus status = LMPlayPluginStart(record, kind, data, &settings, &instance);
    if (status != kLMNoErr) return status;
    // A failed time does not end the loop, and the first error is the one returned: statuses 0,
    // -50, 0 answer -50 with all three slots written. If the start fails, the arrays are not
    // touched.
    for (uint32_t i = 0; i < count; ++i) {
        // Made anew for each time, so that an answer to the previous one cannot show up in this
        // slot.
        LMPlayPluginParams params{};
        params.instance = instance;
        params.offset.time = times[i];
        OSStatus one = LMPlayerPluginSend(record, LMFourCC("boff"), &params);
        if (status == kLMNoErr) status = one;
        pointers[i] = params.offset.pointer;
        offsets[i] = params.offset.offset;
    }
    (void)LMPlayPluginStop(record, instance, nullptr);  // the offsets' status is the answer
    return status;
}

// Needs no instance. The value goes out in `words` and the reply comes back in `answers`, copied
// whatever the status.
OSStatus LMPlayPluginQueryFileType(LMPlayPluginRecord* record, uint32_t value, uint32_t* first, uint32_t* second) {
    if (!usable(record)) return kLMParamErr;
    LMPlayPluginParams params{};
    params.words.words[0] = value;
    OSStatus status = LMPlayerPluginSend(record, LMFourCC("gfxt"), &params);
    if (first) *first = params.words.answers[0];
    if (second) *second = params.words.answers[1];
    return status;
}

OSStatus LMPlayPluginGetExtraInfo(LMPlayPluginRecord* record, uint32_t value, void** out) {
    // Cleared first, so that a call refused for its record does not leave an old pointer behind.
    if (out) *out = nullptr;
    if (!usable(record) || !out) return kLMParamErr;
    LMPlayPluginParams params{};
    params.extra.value = value;
    OSStatus status = LMPlayerPluginSend(record, LMFourCC("geil"), &params);
    *out = params.extra.record;
    return status;
}

OSStatus LMTrackLocationLoadMediaInfo(LMTrackLocation* location, uint32_t mode, LMMediaInfoBasic* info,
                                      LMMediaInfoExtended* extended, LMMediaInfoTexts* strings, uint32_t flags) {
    // The validity test must come first, as the second half follows the location's track to its
    // database.
    if (!LMTrackLocationIsValid(location) || location->track->database->tag != kLMDatabaseTag) return kLMParamErr;
    // Resets the caller's records at once, so they lose their old contents even if no handler
    // opens.
    MediaInfoSet records(info, extended, strings);
    if (!records.usable()) return kLMMemFullErr;
    OSStatus status = kLMNoErr;
    std::shared_ptr<PlayerHandler> handler = LMTrackLocationOpenPlayer(location, kLMOpenProbe, 0, 0, &status);
    LMTrack* track = location->track;
    // An opening that yields no handler but reports 0 would look like success, so it becomes
    // kLMProbeNoHandler.
    if (!handler) return status ? status : kLMProbeNoHandler;
    // Success without a probe: nothing is applied to the track, and the caller's records hold just
    // their reset values.
    if ((track->flags & kLMTrackProbedElsewhere) && handler->pluginIndex() == kLMProbeElsewherePlugin) return kLMNoErr;
    status = handler->getTrackInfo(mode, flags, records.basic, records.extended, records.texts, nullptr);
    // Nothing has been applied yet, so a failed probe does not reach LMTrackLocationApplyMediaInfo
    // with half-filled records.
    if (status != kLMNoErr) return status;
    // What an unusable location reports of its length and rate is not of its media.
    if (location->state != 1) {
        records.basic->duration = 0;
        records.basic->bitRate = 0;
    }
    // An item of a shared library gets the description this library makes for it (with
    // " (shared)"), not the one it brought.
    if (location->kind == kLMLocationSHRD && location->payload.shared.remoteLibraryKind == kLMRemoteSharedLibrary)
        records.basic->maskA &= ~0x20u;
    // The corrections above must precede this call, which hands the records to the track; its
    // status is the final answer.
    return LMTrackLocationApplyMediaInfo(location, records.basic, records.extended, records.texts,
                                         kLMMediaInfoRecomputeKind, nullptr, nullptr, nullptr);
}
