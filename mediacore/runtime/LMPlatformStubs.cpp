#include "mediacore/runtime/LMPlatformStubs.h"

int32_t LMPlayPluginAllowStub(const void*, int32_t) { return 0; }
int32_t LMLibraryFileFlagStub(const void*) { return 0; }
int32_t LMLibraryFileUpdateStub(const void*, const void*) { return 0; }
int32_t LMLibraryZeroStub(const void*) { return 0; }
void* LMLibraryNullRecordStub(const void*) { return nullptr; }
bool LMTrackBoolFlagStub(const void*) { return false; }
void* LMTrackCopyPropertyStub(const void*, LMFourCharCode) { return nullptr; }
int32_t LMDAAPConverterCheckStub(const void*, const void*) { return 0; }
int32_t LMDAAPZeroValueStub(const void*) { return 0; }
int32_t LMMediaLocationZeroStub(const void*) { return 0; }
int32_t LMMediaLocationZeroStub2(const void*, const void*) { return 0; }
int32_t LMMediaLocationZeroStub3(const void*, const void*, const void*) { return 0; }
int32_t LMMediaLocationZeroStub4(const void*) { return 0; }
OSStatus LMContentDataUnimplemented(const void*, void*) { return kLMUnimplementedErr; }
int32_t LMIdentityInt32(int32_t value) { return value; }
int32_t LMIdentityInt32B(int32_t value) { return value; }
void* LMIdentityPointer(void* value) { return value; }
intptr_t LMPlayPluginRefconStub(const void*, intptr_t refcon) { return refcon; }
intptr_t LMPlayPluginRefconStub2(const void*, intptr_t refcon) { return refcon; }
void LMUniHostByteOrderNoOp(UniChar*, int64_t) {}
void LMBytesHostByteOrderNoOp(void*, int64_t) {}
