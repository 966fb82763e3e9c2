#include "vaz/vurozu-core/src/RODO/DiffieHellman.h"

#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/RODO/Digest.h"
#include "vaz/vurozu-core/src/RODO/RodoSupport.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/dh.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>

namespace rodo {

namespace {
constexpr size_t kKeyBytes = 128;
constexpr size_t kSmallestKey = 125;
constexpr size_t kLargestKey = 129;

BigNum component(EVP_PKEY* key, const char* name) {
    BIGNUM* number = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &number) != 1) return BigNum();
    BigNum result(number);
    BN_clear_free(number);
    return result;
}

bool hasComponent(EVP_PKEY* key, const char* name) {
    BIGNUM* number = nullptr;
    const bool present = EVP_PKEY_get_bn_param(key, name, &number) == 1 && number;
    BN_clear_free(number);
    return present;
}

// The service's public value in our group.
std::shared_ptr<EVP_PKEY> peerKey(EVP_PKEY* ours, const Bytes& value) {
    const BigNum p = component(ours, OSSL_PKEY_PARAM_FFC_P), g = component(ours, OSSL_PKEY_PARAM_FFC_G);
    const BigNum pub(value);
    std::shared_ptr<OSSL_PARAM_BLD> builder(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
    if (!builder || OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_FFC_P, p.getBIGNUM()) != 1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_FFC_G, g.getBIGNUM()) != 1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, pub.getBIGNUM()) != 1)
        RODO_THROW("DH_compute_key()");
    std::shared_ptr<OSSL_PARAM> params(OSSL_PARAM_BLD_to_param(builder.get()), OSSL_PARAM_free);
    std::shared_ptr<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY* peer = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &peer, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        RODO_THROW("DH_compute_key()");
    return std::shared_ptr<EVP_PKEY>(peer, EVP_PKEY_free);
}
}  // namespace

DiffieHellmanParams::DiffieHellmanParams(const std::string& pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) RODO_THROW("BIO_new_mem_buf()");
    mParams = loadFromPEM(std::shared_ptr<BIO>(bio, BIO_free));
    // The only text ever given is the built-in group: without it nothing can be agreed.
    PF_CHECK(mParams && "Diffie-Hellman parameters");
}

std::shared_ptr<EVP_PKEY> DiffieHellmanParams::loadFromPEM(const std::shared_ptr<BIO>& bio) {
    if (!bio) return nullptr;
    EVP_PKEY* params = PEM_read_bio_Parameters(bio.get(), nullptr);
    if (!params) return nullptr;
    std::shared_ptr<EVP_PKEY> owner(params, EVP_PKEY_free);
    if (EVP_PKEY_get_base_id(params) != EVP_PKEY_DH) return nullptr;
    return owner;
}

std::unique_ptr<DHPubKey> DHPubKey::create(const Bytes& key) {
    if (key.size() < kSmallestKey || key.size() > kLargestKey) return nullptr;
    auto result = std::make_unique<DHPubKey>();
    result->mKey = key;
    result->mVersion = UInt32(kCurrentVersion);
    return result;
}

std::unique_ptr<DHPubKey> DHPubKey::decodeB64(const Bytes& text) {
    const Bytes bytes = duzuraz::DURAdiroz::Base64::decode(text);
    if (bytes.empty()) return nullptr;
    Buffer buffer(bytes);
    auto key = std::make_unique<DHPubKey>();
    if (!key->decode(buffer)) return nullptr;
    return key;
}

std::string DHPubKey::toFormatString(const std::string& title, int width, int level, const std::string& separator,
                                     int size) const {
    return Util::toFormatHexString(mKey, title, width, level, separator, size);
}

std::string DHPubKey::toString() const {
    const Env& env = Env::instance();
    return toFormatString("Diffie-Hellman-Public-Key (Version 0x" + Util::toHexString(mVersion.value()) + ")",
                          env.lineWidth, env.indentLevel, env.separator, env.indentSize);
}

bool DHPubKey::encode(Buffer& buffer) const {
    if (mVersion.value() == 1) return buffer.put(mKey);
    if (mVersion.value() == kCurrentVersion) return buffer.put(mVersion) && buffer.put(OctetString(mKey));
    return false;
}

bool DHPubKey::decode(Buffer& buffer) {
    const unsigned long length = buffer.unread();
    if (length < kSmallestKey) return false;
    if (length <= kLargestKey) {
        mKey.resize(length);
        buffer.get(mKey.data(), length);
        mVersion = UInt32(1);
        return true;
    }
    UInt32 version;
    if (!buffer.nextUInt32(version) || version.value() != kCurrentVersion) return false;
    OctetString key;
    if (!buffer.nextOctetString(key)) return false;
    mKey = key.toByteArray();
    mVersion = version;
    return true;
}

std::unique_ptr<DiffieHellman> DiffieHellman::generate(const DiffieHellmanParams& params) {
    std::shared_ptr<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new_from_pkey(nullptr, params.get(), nullptr),
                                          EVP_PKEY_CTX_free);
    if (!context) RODO_THROW("DH_new()");
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &key) != 1)
        RODO_THROW("DH_generate_key()");
    return std::unique_ptr<DiffieHellman>(new DiffieHellman(std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free)));
}

Bytes DiffieHellman::getPubKey() const {
    Bytes value = component(mKey.get(), OSSL_PKEY_PARAM_PUB_KEY).encode();
    if (!value.empty() && value.front() >= 0x80) value.insert(value.begin(), 0);
    if (value.size() < kKeyBytes) value.insert(value.begin(), kKeyBytes - value.size(), 0);
    auto key = DHPubKey::create(value);
    if (!key) return {};
    Buffer buffer;
    if (!key->encode(buffer)) return {};
    return duzuraz::DURAdiroz::Base64::encode(buffer.toByteArray());
}

Bytes DiffieHellman::computeSharedSecret(const Bytes& serviceKeyB64) const {
    if (!hasComponent(mKey.get(), OSSL_PKEY_PARAM_PUB_KEY) || !hasComponent(mKey.get(), OSSL_PKEY_PARAM_PRIV_KEY))
        return {};
    auto serviceKey = DHPubKey::decodeB64(serviceKeyB64);
    if (!serviceKey || serviceKey->key().size() < 120 || serviceKey->key().size() > kLargestKey) return {};
    if (EVP_PKEY_get_size(mKey.get()) != static_cast<int>(kKeyBytes)) return {};

    const auto peer = peerKey(mKey.get(), serviceKey->key());
    std::shared_ptr<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new_from_pkey(nullptr, mKey.get(), nullptr), EVP_PKEY_CTX_free);
    Bytes secret(kKeyBytes, 0);
    size_t length = secret.size();
    // Unpadded: the shared value starts at the first byte, as the service expects it.
    if (!context || EVP_PKEY_derive_init(context.get()) != 1 || EVP_PKEY_CTX_set_dh_pad(context.get(), 0) != 1 ||
        EVP_PKEY_derive_set_peer(context.get(), peer.get()) != 1 ||
        EVP_PKEY_derive(context.get(), secret.data(), &length) != 1 || length == 0)
        RODO_THROW("DH_compute_key()");
    // The service clears the last byte whatever it holds; a known weakness of the wire.
    secret[kKeyBytes - 1] = 0;
    return secret;
}

std::shared_ptr<ClientKeys> ClientKeys::create(const Bytes& secret) {
    if (secret.size() < 48) return nullptr;
    auto keys = std::make_shared<ClientKeys>();
    if (!keys->derive(secret)) return nullptr;
    return keys;
}

bool ClientKeys::derive(const Bytes& secret) {
    Digester digester(DigestAlgo::SHA384());
    digester.init();
    digester.update(secret);
    Bytes digest = digester.final();
    if (digest.size() != 48) return false;
    encryptionKey.assign(digest.begin(), digest.begin() + 16);
    hmacKey.assign(digest.begin() + 16, digest.end());
    OPENSSL_cleanse(digest.data(), digest.size());
    return true;
}

ClientKeys::~ClientKeys() {
    OPENSSL_cleanse(encryptionKey.data(), encryptionKey.size());
    OPENSSL_cleanse(hmacKey.data(), hmacKey.size());
}

}  // namespace rodo
