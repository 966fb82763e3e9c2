/*
 * Computes message digests through one context type, either with the MD5 written out here or with
 * the platform's digest class. Setting up a context stores three function pointers for its type,
 * and update and final call through them without knowing which kind they serve. The tag written at
 * set-up is what the public calls check before touching a context. After final the context is
 * ready for a new message, and the one-shot call runs the same sequence on a stack context.
 */
#include "mediacore/runtime/LMDigest.h"

#include "platform/base/Digest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kDigestTag = LMFourCC("Hash");

// ---- The library's own MD5 (RFC 1321) ----

inline uint32_t rotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void md5Transform(uint32_t state[4], const uint8_t block[64]) {
    static const uint32_t k[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static const int shifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                   5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                   4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                   6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        // MD5 words are little-endian. Building them byte by byte gives the same result on any
        // host: 01 02 03 04 becomes 0x04030201.
        m[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        // Each of the four rounds reads all sixteen words in its own order. The second starts with
        // words 1, 6, 11, the third with 5, 8, 11 and the last with 0, 7, 14.
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        uint32_t rotated = rotateLeft(a + f + k[i] + m[g], shifts[i]);
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    // The result is added to the state the block started from, which chains the blocks; the order
    // in which they are processed therefore matters.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

OSStatus ownInit(LMDigestContext* context) {
    context->byteCount = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xEFCDAB89;
    context->state[2] = 0x98BADCFE;
    context->state[3] = 0x10325476;
    std::memset(context->block, 0, sizeof context->block);
    return kLMNoErr;
}

void ownUpdate(LMDigestContext* context, const uint8_t* bytes, size_t length) {
    // The fill level is derived from the total, so it must be read before the total grows. With 70
    // bytes seen, 6 are waiting in the block, and 10 more bring it to 16.
    size_t used = size_t(context->byteCount % 64);
    context->byteCount += length;
    while (length > 0) {
        size_t take = std::min(length, 64 - used);
        std::memcpy(context->block + used, bytes, take);
        used += take;
        bytes += take;
        length -= take;
        // A full block is consumed at once, so fewer than 64 bytes wait between calls and final
        // has room for its marker byte.
        if (used == 64) {
            md5Transform(context->state, context->block);
            used = 0;
        }
    }
}

void ownFinal(LMDigestContext* context, LMDigest* digest) {
    // Taken before padding, because the trailer holds the length of the message alone, in bits.
    uint64_t bits = context->byteCount * 8;
    size_t used = size_t(context->byteCount % 64);
    context->block[used++] = 0x80;
    // The last 8 bytes are reserved for the length. A 55-byte message plus marker fills 56 and
    // ends in one block; with 56 bytes the marker makes 57, so this block is zero-filled and
    // processed and the length goes into another.
    if (used > 56) {
        std::memset(context->block + used, 0, 64 - used);
        md5Transform(context->state, context->block);
        used = 0;
    }
    std::memset(context->block + used, 0, 56 - used);
    for (int i = 0; i < 8; ++i) context->block[56 + i] = uint8_t(bits >> (8 * i));
    md5Transform(context->state, context->block);
    digest->length = 16;
    for (int i = 0; i < 4; ++i) {
        // The state is written low byte first: 0x67452301 comes out as 01 23 45 67.
        for (int j = 0; j < 4; ++j) digest->bytes[i * 4 + j] = uint8_t(context->state[i] >> (8 * j));
    }
}

// ---- Platform types ----

pf::DigestAlgorithm algorithmFor(uint32_t type) {
    if (type == kLMDigestSHA1) return pf::DigestAlgorithm::SHA1;
    if (type == kLMDigestSHA256) return pf::DigestAlgorithm::SHA256;
    return pf::DigestAlgorithm::MD5;
}

OSStatus platformInit(LMDigestContext* context) {
    // The pointer must be null or owned here. setUp clears the context before calling this, so the
    // delete does nothing on first use.
    delete context->platform;
    context->platform = new (std::nothrow) pf::Digest(algorithmFor(context->type));
    return context->platform ? kLMNoErr : kLMMemFullErr;
}

void platformUpdate(LMDigestContext* context, const uint8_t* bytes, size_t length) {
    context->platform->update(bytes, length);
}

void platformFinal(LMDigestContext* context, LMDigest* digest) {
    pf::Bytes result = context->platform->finish();  // finish() starts the digest over
    digest->length = uint32_t(result.size());
    std::memcpy(digest->bytes, result.data(), result.size());
}

// Overwrites the context without releasing anything, so it is meant for raw or torn-down memory;
// on a live platform context the digest object would leak.
OSStatus setUp(LMDigestContext* context, uint32_t type) {
    std::memset(static_cast<void*>(context), 0, sizeof *context);
    context->tag = kDigestTag;
    context->type = type;
    if (type == kLMDigestOwnMD5) {
        context->init = ownInit;
        context->update = ownUpdate;
        context->final = ownFinal;
    } else {
        context->init = platformInit;
        context->update = platformUpdate;
        context->final = platformFinal;
    }
    return context->init(context);
}

// Works for both kinds, as the own MD5 leaves platform null. Wiping also removes the tag, so the
// context no longer passes validContext.
void tearDown(LMDigestContext* context) {
    delete context->platform;
    std::memset(static_cast<void*>(context), 0, sizeof *context);
}

bool validType(uint32_t type) { return type >= kLMDigestMD5 && type <= kLMDigestSHA256; }
bool validContext(const LMDigestContext* context) { return context && context->tag == kDigestTag; }

}  // namespace

OSStatus LMDigestCreate(uint32_t type, LMDigestContext** context) {
    if (!validType(type) || !context) return kLMParamErr;
    *context = static_cast<LMDigestContext*>(std::calloc(1, sizeof(LMDigestContext)));
    if (!*context) return kLMMemFullErr;
    OSStatus status = setUp(*context, type);
    // A failed set-up releases the memory and hands back null, so the caller has nothing to
    // dispose of.
    if (status != kLMNoErr) {
        tearDown(*context);
        std::free(*context);
        *context = nullptr;
    }
    return status;
}

OSStatus LMDigestUpdate(LMDigestContext* context, const void* bytes, size_t length) {
    // A null pointer is accepted with length 0, which leaves the digest unchanged.
    if (!validContext(context) || (!bytes && length > 0)) return kLMParamErr;
    if (length > 0) context->update(context, static_cast<const uint8_t*>(bytes), length);
    return kLMNoErr;
}

OSStatus LMDigestFinal(LMDigestContext* context, LMDigest* digest) {
    if (!validContext(context) || !digest) return kLMParamErr;
    // Clears the bytes beyond a shorter digest too, so the unused tail is zero and not left over
    // from earlier use.
    std::memset(digest, 0, sizeof *digest);
    digest->type = context->type;
    context->final(context, digest);
    // The own MD5 has to be restarted explicitly; the platform digest already did so in finish().
    if (context->type == kLMDigestOwnMD5) return context->init(context);
    return kLMNoErr;
}

OSStatus LMDigestDispose(LMDigestContext* context) {
    if (!validContext(context)) return kLMParamErr;
    tearDown(context);
    std::free(context);
    return kLMNoErr;
}

OSStatus LMDigestBytes(uint32_t type, const void* bytes, size_t length, LMDigest* digest) {
    if (!validType(type) || !digest || (!bytes && length > 0)) return kLMParamErr;
    LMDigestContext context;
    OSStatus status = setUp(&context, type);
    if (status == kLMNoErr) status = LMDigestUpdate(&context, bytes, length);
    if (status == kLMNoErr) status = LMDigestFinal(&context, digest);
    // Reached whether or not the steps above succeeded, so the platform object is released on
    // failure as well.
    tearDown(&context);
    return status;
}

OSStatus LMDigestPFData(uint32_t type, const pf::Value& data, LMDigest* digest) {
    if (!data.isData()) return kLMParamErr;
    const pf::Bytes& bytes = data.dataValue();
    return LMDigestBytes(type, bytes.data(), bytes.size(), digest);
}

// The text needs two characters per byte plus the terminator: 33 for a 16-byte digest, 65 for a
// 32-byte one. With a null argument or a longer length it is left untouched.
void LMDigestToHexString(const LMDigest* digest, char* text, bool lowerCase) {
    if (!digest || !text || digest->length > 32) return;
    const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    for (uint32_t i = 0; i < digest->length; ++i) {
        text[2 * i] = digits[digest->bytes[i] >> 4];
        text[2 * i + 1] = digits[digest->bytes[i] & 15];
    }
    text[2 * digest->length] = '\0';
}

uint64_t LMDigestGetUInt64(const LMDigest* digest) {
    if (!digest) return 0;
    uint64_t value = 0;
    // The first eight bytes are read most significant first: six zero bytes followed by 01 02 give
    // 0x0102.
    for (int i = 0; i < 8; ++i) value = (value << 8) | digest->bytes[i];
    return value;
}

bool LMDigestEqual(const LMDigest* a, const LMDigest* b) {
    // Two null digests are equal, while one null and one present are not.
    if (!a || !b) return a == b;
    // The type counts as well, so equal bytes under different types are unequal. The length limit
    // is tested before memcmp reads the bytes.
    return a->type == b->type && a->length == b->length && a->length <= 32 &&
           std::memcmp(a->bytes, b->bytes, a->length) == 0;
}
