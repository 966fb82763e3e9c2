/*
 * Turns a track location, playlist entry, play spec or bare file into the index of a play plug-in
 * and, when asked, a handler for it. The opening functions fill a zeroed LMPlayRequest and hand it
 * to LMPlayRequestRun, which tries the remembered plug-in, media class 2, the remembered one
 * again, then class 4. The passes share the request: LMPlayRequestPrepare stores what it learns
 * there, so a later pass continues from it. LMContextFindLocationForPlaySpec goes the other way,
 * from a play spec back to a library location.
 */
#include "mediacore/players/LMPlayRequest.h"

#include "mediacore/library/LMTrackCopy.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackCopy.h"
#include "mediacore/library/LMTrackLocationCodecs.h"
#include "mediacore/players/PlayerHandler.h"
#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMStrUtilities.h"
#include "mediacore/runtime/LMSystemInfo.h"

#include <cstring>

namespace {
// 15 is 0x5 | 0xA, the two halves LMPlayRequestCreateHandler asks with for media class 2 and class
// 4.
constexpr uint32_t kAllCapabilities = 15;
constexpr uint32_t kTrackPlaysAsM4A = 0x2000;

// 9027 counts as meaningful, which is how a remembered generic plug-in gets through to the final
// status of LMPlayRequestRun.
bool meaningful(OSStatus status) {
    return status != kLMNoErr && status != kLMParamErr && status != kLMPlayNoHandler;
}

// The remembered-plug-in pass: it never makes a handler, it only says which plug-in a request
// without one would get.
uint8_t rememberedPluginPass(LMPlayRequest* request, std::shared_ptr<PlayerHandler>* handler, OSStatus* status) {
    if (handler) handler->reset();
    if (!LMPlayRequestPrepare(request, true)) {
        *status = kLMParamErr;
        return 0;
    }
    // 18 is folded into 4 here, so the comparison below and the callers deal with one generic
    // index.
    uint8_t index = request->pluginIndex == 18 ? kLMPlayGenericPlugin : request->pluginIndex;
    // With no handler wanted, the remembered index is the answer as it stands; it is not checked
    // against the registered plug-ins. With a handler wanted this pass answers 0 and only its
    // status matters.
    if (!handler) {
        *status = index ? kLMNoErr : kLMPlayNoHandler;
        return index;
    }
    *status = index == kLMPlayGenericPlugin ? kLMPlayGenericPluginFailed : kLMPlayNoHandler;
    return 0;
}

// Takes a sole location as it is, and asks for the preferred one and then for a playback choice
// only when the track has several or none. Null makes the preparation fail.
LMTrackLocation* entryLocation(LMPlaylistEntry* entry) {
    if (!entry->playlist || entry->playlist->tag != kLMPlaylistTag || !LMTrackIsValid(entry->track)) return nullptr;
    LMTrack* track = entry->track;
    if (track->locations && !track->locations->next) return track->locations;
    if (LMTrackLocation* preferred = LMTrackFindPreferredLocation(track)) return preferred;
    return LMTrackChoosePlaybackLocation(track);
}
}  // namespace

// Each step is guarded by what the request already holds, so calling this again on every pass is
// cheap. A failure leaves the fields filled so far in place, and the next call resumes from there.
bool LMPlayRequestPrepare(LMPlayRequest* request, bool full) {
    if (!request) return false;
    // A location set by the caller wins over the entry, which is then not looked at.
    if (request->entry && !request->location) {
        request->location = entryLocation(request->entry);
        if (!request->location) return false;
    }
    if (!request->entry && !request->location && !request->kind) return false;
    // The kind can be derived only from a location; a request made of a play spec has to bring its
    // own.
    if (!request->kind) {
        if (!request->location) return false;
        request->kind = request->location->kind;
    }
    if (full) {
        LMTrackLocation* location = request->location;
        if (!request->specReady) {
            if (!location) return false;
            // State 1 goes straight to the play spec, state 2 ends the preparation, and any other
            // state is prepared first.
            if (location->state != 1) {
                if (location->state == 2 || LMTrackLocationPrepare(location, kLMOpenForPlayback) != kLMNoErr) return false;
            }
            if (LMTrackLocationGetPlaySpec(location, &request->playSpec) != kLMNoErr) return false;
            request->specReady = 1;
        }
        if (!request->typeRecordReady) {
            OSStatus copied = location ? LMTrackLocationCopyTypeRecord(request->kind, location, &request->typeRecord)
                                       : LMPlaySpecCopyTypeRecord(request->kind, &request->playSpec, &request->typeRecord);
            if (copied != kLMNoErr) return false;
            request->typeRecordReady = 1;
        }
        // The code itself is the marker, there is no ready flag: if it is still 0 after this
        // block, the next pass asks again.
        if (request->extensionCode == 0) {
            // The track's flag overrides whatever the file is, and sets the file type and the
            // extension code alike.
            if (location && LMTrackIsValid(location->track) && (location->track->flags & kTrackPlaysAsM4A)) {
                request->fileType = request->extensionCode = LMFourCC("M4A ");
            } else if (!location) {
                // A play spec alone names its type by what it points at.
                request->fileType = LMPlaySpecGetTypeInfo(request->kind, &request->playSpec, &request->typeRecord,
                                                          &request->extensionCode);
            } else {
                request->fileType =
                    LMTrackLocationGetTypeInfo(request->kind, location, &request->typeRecord, &request->extensionCode);
                if (request->extensionCode == 0 && location) request->extensionCode = location->fileType;
            }
        }
    }
    // Since 0 is replaced by all bits, a request cannot ask for no capabilities at all.
    if (request->capabilities == 0) request->capabilities = kAllCapabilities;
    return true;
}

// When a handler is wanted it can come only from the two creation passes, as the remembered pass
// answers 0 then. With a null handler the first pass may settle it: pluginIndex 18 returns 4 at
// once.
uint8_t LMPlayRequestRun(LMPlayRequest* request, std::shared_ptr<PlayerHandler>* handler, OSStatus* status) {
    // -50 and 9031 only say that a pass made nothing; the first other failure is the answer.
    OSStatus first = kLMNoErr;
    auto note = [&first](OSStatus s) {
        if (!meaningful(first) && meaningful(s)) first = s;
    };
    OSStatus passStatus = kLMNoErr;
    uint8_t index = rememberedPluginPass(request, handler, &passStatus);
    note(passStatus);
    if (!index) {
        index = LMPlayRequestCreateHandler(request, 2, handler, &passStatus);
        note(passStatus);
    }
    if (!index) {
        index = rememberedPluginPass(request, handler, &passStatus);
        note(passStatus);
    }
    // 9027 means the remembered plug-in is the generic one; class 4 is then not tried and 9027
    // becomes the answer. Class 2 has had its turn before this, and a success there still wins.
    if (!index && first != kLMPlayGenericPluginFailed) {
        index = LMPlayRequestCreateHandler(request, 4, handler, &passStatus);
        note(passStatus);
    }
    // A creation pass may end with index 0 and no error, so that case is turned into 9031 here.
    // Status 0 thus goes only with a nonzero index.
    if (status) *status = index ? kLMNoErr : (meaningful(first) ? first : kLMPlayNoHandler);
    return index;
}

uint8_t LMPlayRequestCreateHandler(LMPlayRequest* request, uint32_t mediaClass, std::shared_ptr<PlayerHandler>* handler,
                                   OSStatus* status) {
    OSStatus ignored;
    if (!status) status = &ignored;
    // Cleared before any check, so each failing return leaves the caller without an old handler.
    if (handler) handler->reset();
    if (!LMPlayRequestPrepare(request, true)) {
        *status = kLMParamErr;
        return 0;
    }
    // A registered named plug-in is used without being asked whether it takes the request. An
    // index that is not registered falls back to the search, unless pluginStrict is set.
    LMPlayPluginRecord* named = request->pluginIndex ? LMPlayerPluginFindByIndex(request->pluginIndex, nullptr) : nullptr;
    if (request->pluginStrict && !named) {
        *status = kLMParamErr;
        return 0;
    }
    // With capabilities 15 class 2 gives mask 0x5 and class 4 gives 0xA; with capabilities 2 class
    // 2 gives 0 and class 4 gives 2. Another media class gives 0.
    const uint32_t classBits = mediaClass == 2 ? 0x5 : mediaClass == 4 ? 0xA : 0;
    const uint32_t mask = request->capabilities & classBits;
    // An empty mask is not an error: the status is 0 with index 0, so callers must test the index.
    if (!mask) {
        *status = kLMNoErr;
        return 0;
    }
    LMPlayPluginRecord* record = named;
    if (!record) {
        if (OSStatus found = LMPlayerPluginFind(mask, request->kind, &request->playSpec, request->requiredCapabilities,
                                                request->requiredSpec, request->openOptions, request->extensionCode,
                                                &record)) {
            *status = found;
            return 0;
        }
    }
    if (handler) {
        std::shared_ptr<PlayerPluginHandler> made = PlayerPluginHandlerCreate(request, record);
        if (!made) {
            *status = kLMParamErr;
            return 0;
        }
        *handler = made;
    }
    *status = kLMNoErr;
    return uint8_t(record->pluginIndex);
}

std::shared_ptr<PlayerHandler> LMTrackLocationOpenPlayer(LMTrackLocation* location, uint32_t options,
                                                         uint32_t openOptions, uint32_t requiredCapabilities,
                                                         OSStatus* status) {
    OSStatus ignored;
    if (!status) status = &ignored;
    if (!LMTrackLocationIsValid(location)) {
        *status = kLMParamErr;
        return nullptr;
    }
    // An installed opener replaces everything below: no preparation here, no passes, and no
    // plug-in remembered. It gets neither openOptions nor requiredCapabilities.
    if (const LMPlayerHandlerOpener& opener = LMPlayerHandlerOpenerInstalled()) {
        std::shared_ptr<PlayerHandler> handler = opener(location, options);
        *status = handler ? kLMNoErr : kLMPlayNoHandler;
        return handler;
    }
    AppContext* context = location->track->database->context;
    // Must come before the preparation, the only reader of options below. The plug-ins see
    // openOptions instead.
    if (context && context->batteryOption && LMIsOnBatteryPower()) options |= kLMOpenOnBattery;
    // The skip option drops this step only; LMPlayRequestPrepare still prepares a location whose
    // state is neither 1 nor 2.
    if (!(options & kLMOpenSkipPrepare)) {
        if (OSStatus prepared = LMTrackLocationPrepare(location, options)) {
            *status = prepared;
            return nullptr;
        }
    }
    LMPlayRequest request{};
    request.context = context;
    request.location = location;
    // A preference, as pluginStrict stays 0: if the remembered plug-in is gone, the others are
    // searched.
    request.pluginIndex = location->playPlugin;
    request.openOptions = openOptions;
    if (requiredCapabilities) {
        request.requiredCapabilities = requiredCapabilities;
        // Points into this same request, whose spec is still empty and gets filled by
        // LMPlayRequestPrepare before a plug-in reads it. The request must not be copied or moved
        // after this. LMPlayerPluginFind wants both required fields or neither.
        request.requiredSpec = &request.playSpec;
    }
    std::shared_ptr<PlayerHandler> handler;
    OSStatus ran = kLMNoErr;
    uint8_t index = LMPlayRequestRun(&request, &handler, &ran);
    // Storing the index is a convenience for the next opening; a failure to store it does not fail
    // this one.
    if (index) (void)LMTrackLocationSetPlayPlugin(location, index);
    *status = (!index && ran == kLMNoErr) ? kLMPlayNoHandler : ran;
    return handler;
}

std::shared_ptr<PlayerHandler> LMTrackLocationOpenPlayerSimple(LMTrackLocation* location, uint32_t options,
                                                               OSStatus* status) {
    return LMTrackLocationOpenPlayer(location, options, 0, 0, status);
}

// 66 is 0x42, so it already holds the 0x2 of kLMOpenOnBattery and lacks the 0x10 that skips the
// preparation.
std::shared_ptr<PlayerHandler> LMTrackLocationOpenPlayerForPlayback(LMTrackLocation* location, OSStatus* status) {
    return LMTrackLocationOpenPlayer(location, kLMOpenForPlayback, 0, 0, status);
}

std::shared_ptr<PlayerHandler> LMPlaySpecOpenPlayer(AppContext* context, LMFourCharCode kind, const LMPlaySpec* spec,
                                                    uint32_t requiredCapabilities, OSStatus* status,
                                                    uint32_t valueB) {
    OSStatus ignored;
    if (!status) status = &ignored;
    // Without a location nothing could supply the kind later, so it is required here.
    if (!spec || !kind) {
        *status = kLMParamErr;
        return nullptr;
    }
    LMPlayRequest request{};
    request.context = context;
    request.kind = kind;
    request.playSpec = *spec;
    // Lets LMPlayRequestPrepare go on without a location; the type record is then made from the
    // play spec.
    request.specReady = 1;
    request.valueB = valueB;
    if (requiredCapabilities) {
        request.requiredCapabilities = requiredCapabilities;
        request.requiredSpec = &request.playSpec;
    }
    std::shared_ptr<PlayerHandler> handler;
    (void)LMPlayRequestRun(&request, &handler, status);
    return handler;
}

// Fills in by hand what a location would supply and runs the passes with a null handler. No
// plug-in is remembered, so the answer comes from the creation passes.
bool LMFileCanBePlayed(AppContext* context, const LMFileRef* file, LMFourCharCode fileType) {
    if (!file) return false;
    LMPlayRequest request{};
    request.context = context;
    request.kind = kLMLocationFILE;
    request.specReady = 1;
    request.typeRecordReady = 1;
    request.playSpec.kind = kLMLocationFILE;
    request.playSpec.file.file = *file;
    if (!fileType) (void)LMFileRefGetTypeFromExtension(file, &fileType);  // stays 0 for an unknown one
    request.playSpec.file.codec = fileType;
    request.typeRecord.kind = kLMLocationFILE;
    request.typeRecord.file = request.playSpec.file;
    request.typeRecord.fileType = fileType;
    UStr255 name{};
    // If the name cannot be read the extension code stays 0, and LMPlayRequestPrepare works out
    // the type from the play spec.
    if (LMFileRefGetName(file, name) == kLMNoErr) {
        LMUStrGetExtension(name, request.typeRecord.extension);
        request.typeRecord.extensionCode = LMFourCharCodeFromUStr(request.typeRecord.extension);
    }
    request.fileType = fileType;
    request.extensionCode = request.typeRecord.extensionCode;
    OSStatus status = kLMNoErr;
    return LMPlayRequestRun(&request, nullptr, &status) != 0;
}

LMTrackLocation* LMContextFindLocationForPlaySpec(AppContext* context, const void* reference, LMFourCharCode kind,
                                                  const LMPlaySpec* spec) {
    if (!context || !reference) return nullptr;
    uint32_t trackID = 0;
    // The track ID sits 4 bytes into the reference; memcpy reads it whatever the alignment.
    std::memcpy(&trackID, static_cast<const uint8_t*>(reference) + 4, sizeof trackID);
    // With a track ID this lookup is final: a null answer does not fall back to the spec.
    if (trackID) return LMContextFindLocationByRef(context, reference);
    if (!spec) return nullptr;
    // Without a track, the location naming the same media in any database.
    LMLocationSpecFile file{spec->file, {0, 0}};
    LMLocationURLPayload url{};
    const void* payload = nullptr;
    switch (kind) {
    case kLMLocationFILE: case kLMLocationMFIL: payload = &file; break;
    case kLMLocationCD: payload = &spec->disc; break;
    case kLMLocationDWNL: payload = &spec->download; break;
    case kLMLocationMBUF: payload = &spec->buffer; break;
    case kLMLocationHTTP: case kLMLocationSHRD:
        // The length excludes the terminator and is capped at kLMLocationURLMax, so an
        // unterminated URL is not read past that.
        url.length = uint32_t(strnlen(spec->url, kLMLocationURLMax));
        std::memcpy(url.url, spec->url, url.length);
        payload = &url;
        break;
    default: return nullptr;
    }
    // 'FILE' reads its record as a file payload, the start of `file`.
    LMTrackLocationSpec locationSpec{};
    if (LMTrackLocationSpecMake(kind, payload, &locationSpec) != kLMNoErr) return nullptr;
    // LMTrackLocationSpecMake is given only the kind and payload, so the reference is added
    // afterwards.
    std::memcpy(locationSpec.reference, reference, sizeof locationSpec.reference);
    for (LMDatabase* database = LMContextGetFirstDatabase(context); database; database = LMDatabaseGetNext(database))
        if (LMTrackLocation* found = LMDatabaseFindLocationBySpec(database, kind, &locationSpec)) return found;
    return nullptr;
}
