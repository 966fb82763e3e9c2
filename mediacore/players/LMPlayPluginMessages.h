#pragma once

#include "mediacore/players/LMPlayerPlugins.h"
#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstdint>

struct LMMediaInfoBasic;
struct LMMediaInfoExtended;
struct LMMediaInfoTexts;
struct LMPlaySpec;
struct LMWorkQueue;

// The messages a plug-in gets for one library operation. Each answers -50 for a missing record,
// location data or required pointer and for a record without the 'play' tag; otherwise the
// plug-in's status.

inline constexpr OSStatus kLMWriteRefusedErr = -47;
// A set-operation's mode bit that hands the plug-in an idle function.
inline constexpr uint32_t kLMPlayModeWithIdle = 0x2;
// The play flags of the operations that play only to read.
inline constexpr uint32_t kLMPlayFlagsExport = 0x10C043;
inline constexpr uint32_t kLMPlayFlagsFingerprint = 0x103;
inline constexpr uint32_t kLMPlayFlagsOffsets = 0xC101;
inline constexpr uint32_t kLMPlayFlagsDigest = 0x42C101;

// 'gtin'. Records not given are made for the call (-108 when they cannot be) and freed after.
OSStatus LMPlayPluginGetTrackInfo(LMPlayPluginRecord* record, uint32_t mode, LMFourCharCode kind,
                                  const LMPlaySpec* data, uint32_t valueB, uint32_t flags, LMMediaInfoBasic* info,
                                  LMMediaInfoExtended* extended, LMMediaInfoTexts* strings, uint32_t* capabilities);
// 'stin'; answers 0 and sends nothing while the library is read-only.
OSStatus LMPlayPluginSetTrackInfo(LMPlayPluginRecord* record, uint32_t mode, LMFourCharCode kind,
                                  const LMPlaySpec* data, LMMediaInfoBasic* info, LMMediaInfoExtended* extended, uint32_t value);
// Texts are length-prefixed byte strings.
OSStatus LMPlayPluginGetComment(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                                const uint8_t* description, uint32_t words[2]);
OSStatus LMPlayPluginSetComment(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data, uint32_t mode,
                                const uint8_t* description, void* comment, uint32_t value);
OSStatus LMPlayPluginRemoveComment(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                                   const uint8_t* description);
OSStatus LMPlayPluginGetUniqueFileId(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                                     const uint8_t* owner, uint32_t* identifier);
OSStatus LMPlayPluginSetUniqueFileId(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                                     uint32_t mode, const uint8_t* owner, void* identifier, uint32_t value);
// Sends nothing: -50.
OSStatus LMPlayPluginRemoveUniqueFileId(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                                        const uint8_t* owner);
OSStatus LMPlayPluginGetArtwork(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                                uint32_t index, uintptr_t* dataWord, uint8_t* format, uint64_t* value);
OSStatus LMPlayPluginSetArtwork(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                                uintptr_t value, uint8_t* format, uint64_t* answer);
OSStatus LMPlayPluginGetLyrics(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                               pf::Value* lyrics);
OSStatus LMPlayPluginSetLyrics(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                               const pf::Value& lyrics);
// 'play', 'esmp', 'stop' on `queue`, or on a queue made for the call.
OSStatus LMPlayPluginExportSamples(LMPlayPluginRecord* record, uint32_t mode, LMFourCharCode kind,
                                   const LMPlaySpec* data, LMWorkQueue* queue, uint32_t first, uint32_t second);
// 'play', 'cdfp', 'stop'; the 16 bytes are cleared first.
OSStatus LMPlayPluginGetFingerprint(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                                    uint8_t* bytes);
// 'play', one 'boff' per time, 'stop'.
OSStatus LMPlayPluginByteOffsets(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                                 uint32_t count, const int64_t* times, void** pointers, uint64_t* offsets);
OSStatus LMPlayPluginQueryFileType(LMPlayPluginRecord* record, uint32_t value, uint32_t* first, uint32_t* second);
OSStatus LMPlayPluginGetExtraInfo(LMPlayPluginRecord* record, uint32_t value, void** out);

// Sends 'play' with `flags` and `queue` and answers the instance the plug-in gave.
OSStatus LMPlayPluginStart(LMPlayPluginRecord* record, LMFourCharCode kind, const LMPlaySpec* data,
                           LMPlaySettings* settings, uintptr_t* instance);
// Sends 'stop' to `instance`; the plug-in's object goes into `result` when given.
OSStatus LMPlayPluginStop(LMPlayPluginRecord* record, uintptr_t instance, LMPlayStopResult* result);

struct LMTrackLocation;
// Probes a location's media through a handler of its plug-in and applies what came to its track.
// -50 unless the location belongs to a library database's track; without a handler the opening's
// status, or 1000. Records not given are made for the call.
inline constexpr OSStatus kLMProbeNoHandler = 1000;
OSStatus LMTrackLocationLoadMediaInfo(LMTrackLocation* location, uint32_t mode = 0, LMMediaInfoBasic* info = nullptr,
                                      LMMediaInfoExtended* extended = nullptr, LMMediaInfoTexts* strings = nullptr, uint32_t flags = 0);
