#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

// Entry points the shared library code calls for features this platform lacks; each answers a
// fixed value and ignores its arguments unless noted.
int32_t LMPlayPluginAllowStub(const void* plugin, int32_t selector);
int32_t LMLibraryFileFlagStub(const void* file);
int32_t LMLibraryFileUpdateStub(const void* file, const void* record);
int32_t LMLibraryZeroStub(const void* record);
void* LMLibraryNullRecordStub(const void* record);
bool LMTrackBoolFlagStub(const void* track);
void* LMTrackCopyPropertyStub(const void* track, LMFourCharCode property);
int32_t LMDAAPConverterCheckStub(const void* converter, const void* value);
int32_t LMDAAPZeroValueStub(const void* converter);
int32_t LMMediaLocationZeroStub(const void* location);
int32_t LMMediaLocationZeroStub2(const void* location, const void* argument);
int32_t LMMediaLocationZeroStub3(const void* location, const void* argument, const void* other);
int32_t LMMediaLocationZeroStub4(const void* location);
OSStatus LMContentDataUnimplemented(const void* track, void* out);
int32_t LMIdentityInt32(int32_t value);
int32_t LMIdentityInt32B(int32_t value);
void* LMIdentityPointer(void* value);
// Answer their second argument.
intptr_t LMPlayPluginRefconStub(const void* plugin, intptr_t refcon);
intptr_t LMPlayPluginRefconStub2(const void* plugin, intptr_t refcon);
// Text read from little-endian files is already in host order.
void LMUniHostByteOrderNoOp(UniChar* units, int64_t count);
void LMBytesHostByteOrderNoOp(void* bytes, int64_t count);
