#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct evp_md_st EVP_MD;
typedef struct evp_md_ctx_st EVP_MD_CTX;
typedef struct evp_mac_ctx_st EVP_MAC_CTX;

namespace rodo {

using Bytes = std::vector<uint8_t>;

struct DigestAlgo {
    std::string name;
    int32_t nid;
    const EVP_MD* md;

    // Each call makes a new descriptor.
    static std::shared_ptr<const DigestAlgo> SHA1();
    static std::shared_ptr<const DigestAlgo> SHA256();
    static std::shared_ptr<const DigestAlgo> SHA384();
};

class Digester {
public:
    explicit Digester(std::shared_ptr<const DigestAlgo> algo);
    ~Digester();
    Digester(const Digester&) = delete;
    Digester& operator=(const Digester&) = delete;

    void init();
    void update(const Bytes& data) { update(data.data(), data.size()); }
    void update(const uint8_t* data, unsigned long length);
    void update(const std::string& text) { update(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }
    Bytes final();

private:
    std::shared_ptr<const DigestAlgo> mAlgo;
    EVP_MD_CTX* mContext;
};

// HMAC-SHA-256 under one key; hmac() gives the MAC as Base64 text.
class HMAC {
public:
    explicit HMAC(const Bytes& key);
    ~HMAC();
    HMAC(const HMAC&) = delete;
    HMAC& operator=(const HMAC&) = delete;

    Bytes hmac(const Bytes& message) { return hmac(message.data(), message.size()); }
    Bytes hmac(const uint8_t* message, unsigned long length);
    Bytes final();

private:
    Bytes mKey;
    std::shared_ptr<const DigestAlgo> mAlgo;
    EVP_MAC_CTX* mContext = nullptr;
};

}  // namespace rodo
