#pragma once

#include "vaz/vurozu-core/src/Base/Noncopyable.h"
#include "vaz/vurozu-core/src/RODO/ICipherContext.h"

#include <memory>
#include <string>

typedef struct evp_cipher_st EVP_CIPHER;
typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace rodo {

using Bytes = std::vector<uint8_t>;

// Descriptors are process-wide instances and are told apart by identity.
class CipherAlgo {
public:
    explicit CipherAlgo(std::string name) : name(std::move(name)) {}
    static std::shared_ptr<const CipherAlgo> AES();
    static std::shared_ptr<const CipherAlgo> NULL_CIPHER();
    const std::string name;
};

class CipherMode {
public:
    explicit CipherMode(std::string name) : name(std::move(name)) {}
    static std::shared_ptr<const CipherMode> NONE();
    static std::shared_ptr<const CipherMode> ECB();
    static std::shared_ptr<const CipherMode> CBC();
    std::string toString() const { return "[CipherMode:" + name + "]"; }
    const std::string name;
};

class PaddingType {
public:
    explicit PaddingType(std::string name) : name(std::move(name)) {}
    static std::shared_ptr<const PaddingType> NONE();
    static std::shared_ptr<const PaddingType> PKCS5Padding();
    const std::string name;
};

struct CipherSpec {
    duzuraz::crypto::ICipherContext::Spec id;
    std::shared_ptr<const CipherAlgo> algo;
    std::shared_ptr<const CipherMode> mode;
    std::shared_ptr<const PaddingType> padding;
    uint32_t keySize;
    uint32_t blockSize;
    uint32_t ivSize;
    const EVP_CIPHER* evpCipher;

    static std::shared_ptr<const CipherSpec> NULL_CIPHER();
    static std::shared_ptr<const CipherSpec> AES_128_ECB_PKCS5();
    static std::shared_ptr<const CipherSpec> AES_128_CBC_PKCS5();
};

class Cipher : public duzuraz::crypto::ICipherContext, private duzuraz::Noncopyable {
public:
    explicit Cipher(std::shared_ptr<const CipherSpec> spec) : mSpec(std::move(spec)) {}
    Spec spec() const override { return mSpec->id; }

protected:
    std::shared_ptr<const CipherSpec> mSpec;
};

// Passes every message through unchanged.
class NullCipher final : public Cipher {
public:
    NullCipher() : Cipher(CipherSpec::NULL_CIPHER()) {}
    bool encryptInit(const Bytes&) override { return true; }
    void decryptInit(const Bytes&) override {}
    Bytes update(const Bytes& in) override { return in; }
    Bytes final() override { return {}; }
};

// AES through OpenSSL's EVP interface, under a key of the specification's size.
class SoftwareKeyCipher final : public Cipher {
public:
    SoftwareKeyCipher(std::shared_ptr<const CipherSpec> spec, const Bytes& key);
    ~SoftwareKeyCipher() override;

    bool encryptInit(const Bytes& iv) override;
    bool encryptInit(const uint8_t* iv);
    // A key of the wrong size never reaches OpenSSL: the context then refuses the message and
    // update and final throw.
    void decryptInit(const Bytes& iv) override;
    Bytes update(const Bytes& in) override;
    Bytes final() override;

private:
    Bytes mKey;
    bool mDecrypting = false;
    bool mReady = false;
    EVP_CIPHER_CTX* mContext;
};

}  // namespace rodo
