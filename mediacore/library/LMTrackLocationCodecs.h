#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstdint>

struct LMTrackLocation;
struct LMTrackLocationTypeRecord;
struct LMPlaySpec;
class LMString;

// Audio codings by number: 0 not determined, 1 not identified; 101..303 MPEG layers 1 to 3,
// 401..406 'audb', 501..510 'mp4a', 601 'alac', 701 'lpcm'.
using LMCodecCode = uint32_t;
void LMCodecCodeToFourCC(LMCodecCode code, LMFourCharCode* fourCC, uint32_t* subtype);
void LMCodecCodeFromFourCC(LMFourCharCode fourCC, uint32_t subtype, LMCodecCode* code);

// The cached code; with `probe`, an undetermined one is probed once (1 when nothing names it).
OSStatus LMTrackLocationGetCodecCode(LMTrackLocation* location, LMCodecCode* code, bool probe);
// The 568-byte track information of a video location, read through a player handler once.
OSStatus LMTrackLocationGetTrackInfo(LMTrackLocation* location, uint8_t* block);
// The codec of the largest video entry (the later of equal ones), or 0.
LMFourCharCode LMTrackLocationGetVideoCodec(LMTrackLocation* location);

// The location string ('SHRD' item address, 'HTTP' URL, 'FILE' path) in three forms.
OSStatus LMTrackLocationCopyURLString(LMTrackLocation* location, pf::Value* string);
OSStatus LMTrackLocationGetURLUStr(LMTrackLocation* location, UniChar* ustr);
// Allocated with LMMemAlloc.
OSStatus LMTrackLocationCopyURLCString(LMTrackLocation* location, char** text);

// Whether two locations' records name the same media (fields are compared, never padding).
bool LMTrackLocationPayloadEqual(LMFourCharCode kindA, const LMTrackLocationTypeRecord* a, LMFourCharCode kindB,
                                 const LMTrackLocationTypeRecord* b);
const struct LMFileRef* LMTrackLocationGetFilePayload(LMFourCharCode kind, const LMTrackLocation* location);
bool LMTrackLocationIsRemote(LMFourCharCode kind);
// The file type, and the extension as a four-character code; a given type record is used as it is.
uint32_t LMTrackLocationGetTypeInfo(LMFourCharCode kind, LMTrackLocation* location,
                                    const LMTrackLocationTypeRecord* record, LMFourCharCode* extensionCode);
OSStatus LMTrackLocationCopyTypeRecord(LMFourCharCode kind, LMTrackLocation* location, LMTrackLocationTypeRecord* record);
// The same for a play spec (`LMPlaySpec`) that came without its location.
uint32_t LMPlaySpecGetTypeInfo(LMFourCharCode kind, const LMPlaySpec* spec, const LMTrackLocationTypeRecord* record,
                               LMFourCharCode* extensionCode);
OSStatus LMPlaySpecCopyTypeRecord(LMFourCharCode kind, const LMPlaySpec* spec, LMTrackLocationTypeRecord* record);

// A 32-bit digest of a text, 0 only for an empty one.
uint32_t LMTextHash32(const UniChar* characters, int64_t count);
uint32_t LMPFStringHash32(const pf::Value& string);
