#pragma once

#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/players/LMPlaySpec.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>
#include <memory>

struct AppContext;
struct LMFileRef;
struct LMPlaylistEntry;
class PlayerHandler;

inline constexpr OSStatus kLMPlayLocationNotUsable = 9044;
inline constexpr OSStatus kLMPlayGenericPluginFailed = 9027;
inline constexpr OSStatus kLMPlayNoHandler = 9031;
// The generic plug-in's index; 18 is remembered as it.
inline constexpr uint8_t kLMPlayGenericPlugin = 4;
// Options of an opening.
inline constexpr uint32_t kLMOpenOnBattery = 0x2;
inline constexpr uint32_t kLMOpenSkipPrepare = 0x10;
inline constexpr uint32_t kLMOpenForPlayback = 66;

// What the library asks a play plug-in for: a location (or a playlist entry, a ready play
// spec, a file) with what the passes learn of it. Zero it before use.
struct LMPlayRequest {
    AppContext* context;
    uint32_t capabilities;  // 15 when left 0
    uint8_t pluginIndex;  // the plug-in to try first, 0 none
    uint8_t pluginStrict;  // pluginIndex is a requirement
    LMPlaylistEntry* entry;
    LMTrackLocation* location;
    LMFourCharCode kind;
    uint8_t typeRecordReady;
    LMTrackLocationTypeRecord typeRecord;
    uint8_t specReady;
    LMPlaySpec playSpec;
    LMFourCharCode fileType;
    LMFourCharCode extensionCode;  // 0 not yet determined
    uint32_t valueA;
    uint32_t valueB;
    uint32_t requiredCapabilities;
    const LMPlaySpec* requiredSpec;
    uint32_t openOptions;
};

// Opens a handler for a location. `status` (optional) gets 0, -50 for an invalid location, the
// preparation's failure, 9027, 9031 or a plug-in's status; the location remembers the plug-in
// that made the handler.
std::shared_ptr<PlayerHandler> LMTrackLocationOpenPlayer(LMTrackLocation* location, uint32_t options,
                                                         uint32_t openOptions, uint32_t requiredCapabilities,
                                                         OSStatus* status = nullptr);
std::shared_ptr<PlayerHandler> LMTrackLocationOpenPlayerSimple(LMTrackLocation* location, uint32_t options,
                                                               OSStatus* status = nullptr);
std::shared_ptr<PlayerHandler> LMTrackLocationOpenPlayerForPlayback(LMTrackLocation* location,
                                                                    OSStatus* status = nullptr);
// A handler for a ready play spec without a location. `valueB` is the request's second value,
// which the handler hands its plug-in with every question about the track.
std::shared_ptr<PlayerHandler> LMPlaySpecOpenPlayer(AppContext* context, LMFourCharCode kind, const LMPlaySpec* spec,
                                                    uint32_t requiredCapabilities, OSStatus* status = nullptr,
                                                    uint32_t valueB = 0);
// Whether some plug-in takes the file; no handler is kept. A type of 0 is read from the file.
bool LMFileCanBePlayed(AppContext* context, const LMFileRef* file, LMFourCharCode fileType);

// The library location of a play spec: the one its reference names, else the first a
// database finds for the kind and spec.
LMTrackLocation* LMContextFindLocationForPlaySpec(AppContext* context, const void* reference, LMFourCharCode kind,
                                                  const LMPlaySpec* spec);

// Fills in what the passes need; with `full` also the play spec, type record and file
// type. False when the request names nothing usable.
bool LMPlayRequestPrepare(LMPlayRequest* request, bool full);
// The four passes; `handler` null asks only which plug-in would take the request. Answers the
// index of the plug-in that did, or 0.
uint8_t LMPlayRequestRun(LMPlayRequest* request, std::shared_ptr<PlayerHandler>* handler, OSStatus* status);
// A creation pass: media class 2 asks with capability bits 1 and 4 of the request, class 4 with
// bits 2 and 8. Answers the chosen plug-in's index, 0 when none.
uint8_t LMPlayRequestCreateHandler(LMPlayRequest* request, uint32_t mediaClass, std::shared_ptr<PlayerHandler>* handler,
                                   OSStatus* status);
