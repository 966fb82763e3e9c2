#pragma once

#include "vaz/vurozu-core/src/RODO/Asn1.h"

#include <memory>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct bio_st BIO;

namespace rodo {

// The group fixed by the service's wire: a 1024-bit prime with generator 5. It is weak by
// today's measure and used for this agreement only.
class DiffieHellmanParams {
public:
    explicit DiffieHellmanParams(const std::string& pem);
    static std::shared_ptr<EVP_PKEY> loadFromPEM(const std::shared_ptr<BIO>& bio);
    EVP_PKEY* get() const { return mParams.get(); }

private:
    std::shared_ptr<EVP_PKEY> mParams;
};

// The client's public value: version 1 is the raw key bytes, version 2 a 32-bit version and
// the bytes as an octet-string block.
class DHPubKey final : public ASN1Primitive {
public:
    static constexpr uint32_t kCurrentVersion = 2;

    DHPubKey() = default;
    static std::unique_ptr<DHPubKey> create(const Bytes& key);
    static std::unique_ptr<DHPubKey> decodeB64(const Bytes& text);

    std::string toFormatString(const std::string& title, int width, int level, const std::string& separator,
                               int size) const override;
    std::string toString() const override;
    bool encode(Buffer& buffer) const override;
    bool decode(Buffer& buffer) override;

    const Bytes& key() const { return mKey; }
    uint32_t version() const { return mVersion.value(); }

private:
    Bytes mKey;
    UInt32 mVersion{0};
};

class DiffieHellman {
public:
    static std::unique_ptr<DiffieHellman> generate(const DiffieHellmanParams& params);
    // Base64 of the version-2 public key; empty when the group is not 1024 bits.
    Bytes getPubKey() const;
    // 128 bytes, the shared value left-aligned with byte 127 cleared, as the service derives it.
    Bytes computeSharedSecret(const Bytes& serviceKeyB64) const;

private:
    explicit DiffieHellman(std::shared_ptr<EVP_PKEY> key) : mKey(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> mKey;
};

// The client's AES-128 and HMAC-SHA-256 keys: the two slices of SHA-384 of the shared secret.
class ClientKeys {
public:
    static std::shared_ptr<ClientKeys> create(const Bytes& secret);
    bool derive(const Bytes& secret);
    ~ClientKeys();

    Bytes encryptionKey;
    Bytes hmacKey;
};

}  // namespace rodo
