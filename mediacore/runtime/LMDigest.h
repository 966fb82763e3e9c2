#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstddef>
#include <cstdint>

// Message digests behind one record type: 1 MD5, 2 SHA-1, 4 SHA-256 through the platform's
// digest library, and 3 MD5 by the library's own transform (same output as 1).
inline constexpr uint32_t kLMDigestMD5 = 1;
inline constexpr uint32_t kLMDigestSHA1 = 2;
inline constexpr uint32_t kLMDigestOwnMD5 = 3;
inline constexpr uint32_t kLMDigestSHA256 = 4;

struct LMDigest {
    uint32_t type;
    uint32_t length;  // 16, 20 or 32
    uint8_t bytes[32];  // zero beyond the length
};

struct LMDigestContext;
using LMDigestInitProc = OSStatus (*)(LMDigestContext* context);
using LMDigestUpdateProc = void (*)(LMDigestContext* context, const uint8_t* bytes, size_t length);
using LMDigestFinalProc = void (*)(LMDigestContext* context, LMDigest* digest);

namespace pf {
class Digest;
}

struct LMDigestContext {
    uint32_t tag;  // 'Hash'
    uint32_t type;
    LMDigestInitProc init;
    LMDigestFinalProc final;
    LMDigestUpdateProc update;
    // Platform types.
    pf::Digest* platform;
    // The own MD5.
    uint64_t byteCount;
    uint32_t state[4];
    uint8_t block[64];
};

OSStatus LMDigestCreate(uint32_t type, LMDigestContext** context);
OSStatus LMDigestUpdate(LMDigestContext* context, const void* bytes, size_t length);
// Writes the digest and starts the context over with the same type.
OSStatus LMDigestFinal(LMDigestContext* context, LMDigest* digest);
OSStatus LMDigestDispose(LMDigestContext* context);

OSStatus LMDigestBytes(uint32_t type, const void* bytes, size_t length, LMDigest* digest);
OSStatus LMDigestPFData(uint32_t type, const pf::Value& data, LMDigest* digest);

// 2 x length hex digits and a NUL (`text` holds at least 65 bytes); upper case when `lowerCase`
// is false. Nothing is written for a length above 32.
void LMDigestToHexString(const LMDigest* digest, char* text, bool lowerCase);
// The first 8 bytes as a big-endian number; 0 for null.
uint64_t LMDigestGetUInt64(const LMDigest* digest);
bool LMDigestEqual(const LMDigest* a, const LMDigest* b);
