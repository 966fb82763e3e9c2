#include "vaz/vurozu-core/src/RODO/Digest.h"

#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/RODO/RodoSupport.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace rodo {

std::shared_ptr<const DigestAlgo> DigestAlgo::SHA1() {
    return std::make_shared<const DigestAlgo>(DigestAlgo{"SHA1", 64, EVP_sha1()});
}
std::shared_ptr<const DigestAlgo> DigestAlgo::SHA256() {
    return std::make_shared<const DigestAlgo>(DigestAlgo{"SHA256", 672, EVP_sha256()});
}
std::shared_ptr<const DigestAlgo> DigestAlgo::SHA384() {
    return std::make_shared<const DigestAlgo>(DigestAlgo{"SHA384", 673, EVP_sha384()});
}

Digester::Digester(std::shared_ptr<const DigestAlgo> algo) : mAlgo(std::move(algo)), mContext(EVP_MD_CTX_new()) {
    if (!mContext) RODO_THROW("EVP_MD_CTX_new()");
}

Digester::~Digester() { EVP_MD_CTX_free(mContext); }

void Digester::init() {
    if (EVP_DigestInit_ex(mContext, mAlgo->md, nullptr) != 1) RODO_THROW("EVP_DigestInit_ex()");
}

void Digester::update(const uint8_t* data, unsigned long length) {
    if (EVP_DigestUpdate(mContext, data, length) != 1) RODO_THROW("EVP_DigestUpdate()");
}

Bytes Digester::final() {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(mContext, out.data(), &length) != 1) RODO_THROW("EVP_DigestFinal_ex()");
    out.resize(length);
    return out;
}

HMAC::HMAC(const Bytes& key) : mKey(key), mAlgo(DigestAlgo::SHA256()) {
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (!mac) RODO_THROW("EVP_MAC_fetch()");
    mContext = EVP_MAC_CTX_new(mac);
    EVP_MAC_free(mac);
    if (!mContext) RODO_THROW("EVP_MAC_CTX_new()");
}

HMAC::~HMAC() {
    OPENSSL_cleanse(mKey.data(), mKey.size());
    EVP_MAC_CTX_free(mContext);
}

Bytes HMAC::hmac(const uint8_t* message, unsigned long length) {
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    // An empty key is a valid HMAC key; OpenSSL wants a pointer all the same.
    static const uint8_t kNoKey = 0;
    if (EVP_MAC_init(mContext, mKey.empty() ? &kNoKey : mKey.data(), mKey.size(), params) != 1)
        RODO_THROW("EVP_MAC_init()");
    if (EVP_MAC_update(mContext, message, length) != 1) RODO_THROW("EVP_MAC_update()");
    return duzuraz::DURAdiroz::Base64::encode(final());
}

Bytes HMAC::final() {
    Bytes out(EVP_MAX_MD_SIZE);
    size_t length = 0;
    if (EVP_MAC_final(mContext, out.data(), &length, out.size()) != 1) RODO_THROW("EVP_MAC_final()");
    out.resize(length);
    return out;
}

}  // namespace rodo
