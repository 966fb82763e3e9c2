/*
 * Hashes one block of bytes with the platform's MD5 in a single call; on false, nothing has been
 * written to the output.
 */
#include "mediacore/runtime/LMDigestMD5.h"

#include "platform/base/Digest.h"

#include <cstring>

bool LMDigestMD5(const void* bytes, size_t length, uint8_t digest[16]) {
    if ((!bytes && length) || !digest) return false;
    pf::Digest md5(pf::DigestAlgorithm::MD5);
    md5.update(bytes, length);
    pf::Bytes result = md5.finish();
    if (result.size() != 16) return false;
    std::memcpy(digest, result.data(), 16);
    return true;
}
