#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Forward.h"

#include <cstdint>

struct LMFileRef;

// Facts about the box and the process-wide counters and identifiers of the media core.

// A status code for a host errno value (-3201 for values without their own code).
OSStatus LMErrnoToOSStatus(int errnoValue);

// New platform strings (null Values on failure).
pf::Value LMCopyHostName();
// The build of the box's system version file ("ProductBuildVersion").
pf::Value LMCopySystemBuildVersion();
// The machine's hardware name.
pf::Value LMCopyHardwareModel();
bool LMIsOnBatteryPower();
// The reference of the main bundle's resource `name` (with its extension); -43 when it has none,
// -37 for a name that would leave the bundle (a '/', "." or "..", or empty).
OSStatus LMMainBundleReadResource(const char* name, LMFileRef* ref);
// Always 0 here: the sharing server then leaves out the key that would carry it.
uint64_t LMGetOSIdentifier();

uint32_t LMRandom();
// Atomically counts up; returns the value before.
uint32_t LMNextSerialNumber();
// Fills 16 bytes (when given) with a new identifier; returns their second half.
uint64_t LMGenerateUniqueID(uint8_t* identifier);

OSStatus LMUStrToSInt64(const UniChar* ustr, int64_t* value);

// Bit n is the mask 0x80 >> (n mod 8) of byte n / 8.
bool LMBitTest(const uint8_t* bytes, int64_t n);
bool LMBitIsClear(const uint8_t* bytes, int64_t n);
void LMBitSet(uint8_t* bytes, int64_t n);
void LMBitClear(uint8_t* bytes, int64_t n);
void LMBitClearRange(uint8_t* bytes, int64_t first, int64_t last);

// A classic version record: major, minor and fix (as two nibbles), stage, non-release.
void LMNumVersionMake(uint32_t* version, uint8_t major, uint8_t minorAndFix, uint8_t stage, uint8_t nonRelease);
uint32_t LMSwapInt32(uint32_t value);
uint64_t LMSwapInt64(uint64_t value);
