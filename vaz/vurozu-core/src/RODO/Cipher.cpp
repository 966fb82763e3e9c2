#include "vaz/vurozu-core/src/RODO/Cipher.h"

#include "vaz/vurozu-core/src/RODO/RodoSupport.h"

#include <openssl/evp.h>

#include <algorithm>

namespace rodo {

std::shared_ptr<const CipherAlgo> CipherAlgo::AES() {
    static const auto instance = std::make_shared<const CipherAlgo>("AES");
    return instance;
}
std::shared_ptr<const CipherAlgo> CipherAlgo::NULL_CIPHER() {
    static const auto instance = std::make_shared<const CipherAlgo>("NULL_CIPHER");
    return instance;
}
std::shared_ptr<const CipherMode> CipherMode::NONE() {
    static const auto instance = std::make_shared<const CipherMode>("NONE");
    return instance;
}
std::shared_ptr<const CipherMode> CipherMode::ECB() {
    static const auto instance = std::make_shared<const CipherMode>("ECB");
    return instance;
}
std::shared_ptr<const CipherMode> CipherMode::CBC() {
    static const auto instance = std::make_shared<const CipherMode>("CBC");
    return instance;
}
std::shared_ptr<const PaddingType> PaddingType::NONE() {
    static const auto instance = std::make_shared<const PaddingType>("NONE");
    return instance;
}
std::shared_ptr<const PaddingType> PaddingType::PKCS5Padding() {
    static const auto instance = std::make_shared<const PaddingType>("PKCS5Padding");
    return instance;
}

std::shared_ptr<const CipherSpec> CipherSpec::NULL_CIPHER() {
    static const auto instance = std::make_shared<const CipherSpec>(CipherSpec{
        0, CipherAlgo::NULL_CIPHER(), CipherMode::NONE(), PaddingType::NONE(), 0, 0, 0, nullptr});
    return instance;
}
std::shared_ptr<const CipherSpec> CipherSpec::AES_128_ECB_PKCS5() {
    static const auto instance = std::make_shared<const CipherSpec>(CipherSpec{
        1, CipherAlgo::AES(), CipherMode::ECB(), PaddingType::PKCS5Padding(), 16, 16, 0, EVP_aes_128_ecb()});
    return instance;
}
std::shared_ptr<const CipherSpec> CipherSpec::AES_128_CBC_PKCS5() {
    static const auto instance = std::make_shared<const CipherSpec>(CipherSpec{
        2, CipherAlgo::AES(), CipherMode::CBC(), PaddingType::PKCS5Padding(), 16, 16, 16, EVP_aes_128_cbc()});
    return instance;
}

namespace {
bool takesNoIv(const CipherSpec& spec) { return spec.mode == CipherMode::ECB() || spec.mode == CipherMode::NONE(); }
}  // namespace

SoftwareKeyCipher::SoftwareKeyCipher(std::shared_ptr<const CipherSpec> spec, const Bytes& key)
    : Cipher(std::move(spec)), mKey(key), mContext(EVP_CIPHER_CTX_new()) {
    if (!mContext) RODO_THROW("EVP_CIPHER_CTX_new()");
}

SoftwareKeyCipher::~SoftwareKeyCipher() {
    OPENSSL_cleanse(mKey.data(), mKey.size());
    EVP_CIPHER_CTX_free(mContext);
}

bool SoftwareKeyCipher::encryptInit(const Bytes& iv) {
    if (takesNoIv(*mSpec)) return encryptInit(static_cast<const uint8_t*>(nullptr));
    if (iv.empty() || iv.size() != mSpec->ivSize) {
        mReady = false;
        return false;
    }
    const Bytes copy = iv;
    return encryptInit(copy.data());
}

bool SoftwareKeyCipher::encryptInit(const uint8_t* iv) {
    mDecrypting = false;
    mReady = false;
    if (mKey.size() != mSpec->keySize || !mSpec->evpCipher) return false;
    if (EVP_EncryptInit_ex(mContext, mSpec->evpCipher, nullptr, mKey.data(), iv) != 1) RODO_THROW("EVP_EncryptInit_ex()");
    mReady = true;
    return true;
}

void SoftwareKeyCipher::decryptInit(const Bytes& iv) {
    mDecrypting = true;
    mReady = false;
    if (mKey.size() != mSpec->keySize || !mSpec->evpCipher) return;
    const bool noIv = takesNoIv(*mSpec);
    // A short IV must not let OpenSSL read past it.
    if (!noIv && iv.size() < mSpec->ivSize) return;
    if (EVP_DecryptInit_ex(mContext, mSpec->evpCipher, nullptr, mKey.data(), noIv ? nullptr : iv.data()) != 1)
        RODO_THROW("EVP_DecryptInit_ex()");
    mReady = true;
}

Bytes SoftwareKeyCipher::update(const Bytes& in) {
    if (!mReady) throw OpenSSLException("failed EVP update operation");
    Bytes out(in.size() + mSpec->blockSize);
    int outl = 0;
    const int ok = mDecrypting
                       ? EVP_DecryptUpdate(mContext, out.data(), &outl, in.data(), static_cast<int>(in.size()))
                       : EVP_EncryptUpdate(mContext, out.data(), &outl, in.data(), static_cast<int>(in.size()));
    if (ok != 1) {
        if (outl > 0) RODO_THROW("failed EVP update operation");
        if (in.size() >= mSpec->blockSize) RODO_THROW("failed EVP update, no output with input >= blocksize");
        outl = 0;
    }
    out.resize(static_cast<size_t>(std::max(outl, 0)));
    return out;
}

Bytes SoftwareKeyCipher::final() {
    if (!mReady) throw OpenSSLException("failed EVP final operation");
    Bytes out(std::max<uint32_t>(mSpec->blockSize, 1));
    int outl = 0;
    const int ok = mDecrypting ? EVP_DecryptFinal_ex(mContext, out.data(), &outl)
                               : EVP_EncryptFinal_ex(mContext, out.data(), &outl);
    if (ok != 1) RODO_THROW("failed EVP final operation");
    out.resize(static_cast<size_t>(outl));
    return out;
}

}  // namespace rodo
