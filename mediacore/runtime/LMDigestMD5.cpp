#include "mediacore/runtime/LMDigestMD5.h"

#include <openssl/evp.h>

#include <memory>

bool LMDigestMD5(const void* bytes, size_t length, uint8_t digest[16]) {
    if ((!bytes && length) || !digest) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned int size = 0;
    return context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) == 1 &&
           EVP_DigestUpdate(context.get(), bytes, length) == 1 &&
           EVP_DigestFinal_ex(context.get(), digest, &size) == 1 && size == 16;
}
