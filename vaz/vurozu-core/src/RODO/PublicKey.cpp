#include "vaz/vurozu-core/src/RODO/PublicKey.h"

#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/RODO/Digest.h"
#include "vaz/vurozu-core/src/RODO/RodoSupport.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace rodo {

namespace {
std::shared_ptr<BIO> memoryBio(const std::string& text) {
    BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
    if (!bio) RODO_THROW("BIO_new_mem_buf()");
    return std::shared_ptr<BIO>(bio, BIO_free);
}

std::string keyFormat(const OpenSSLPKey& key, const std::string& title, int width, int level, int size) {
    return Util::toFormatString(title, width, level, size) + OpenSSLPKey::print(key.get(), size * (level + 1));
}

std::string withDefaults(const FormatPrintable& value, const std::string& title) {
    const Env& env = Env::instance();
    return value.toFormatString(title, env.lineWidth, env.indentLevel, env.separator, env.indentSize);
}

std::string algoName(const std::shared_ptr<const PKAlgo>& algo) { return algo ? algo->name : std::string(); }
}  // namespace

std::shared_ptr<const PKAlgo> PKAlgo::RSA() {
    static const auto instance = std::make_shared<const PKAlgo>("RSA");
    return instance;
}

PKSignatureAlgo::PKSignatureAlgo(std::shared_ptr<const DigestAlgo> digest, std::shared_ptr<const PKAlgo> pkAlgo)
    : digest(std::move(digest)), pkAlgo(std::move(pkAlgo)) {}

std::shared_ptr<const PKSignatureAlgo> PKSignatureAlgo::SHA1withRSA() {
    static const auto instance = std::make_shared<const PKSignatureAlgo>(DigestAlgo::SHA1(), PKAlgo::RSA());
    return instance;
}

std::string PKSignatureAlgo::name() const { return digest->name + "with" + pkAlgo->name; }

std::shared_ptr<OpenSSLPKey> OpenSSLPKey::create(EVP_PKEY* key) {
    if (!key || !algo(key)) return nullptr;
    // The holder shares the key through OpenSSL's reference count.
    if (EVP_PKEY_up_ref(key) != 1) RODO_THROW("EVP_PKEY_up_ref() in OpenSSLPKey::create()");
    return std::make_shared<OpenSSLPKey>(std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free));
}

std::shared_ptr<const PKAlgo> OpenSSLPKey::algo(const EVP_PKEY* key) {
    if (key && EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA) return PKAlgo::RSA();
    return nullptr;
}

std::string OpenSSLPKey::print(EVP_PKEY* key, int indent) {
    if (!key) return "Unknown algo, bad pkey";
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) return "Unknown PKAlgo";
    std::shared_ptr<BIO> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio) RODO_THROW("BIO_new() in OpenSSLPKey::print(pkey)");
    if (EVP_PKEY_print_public(bio.get(), key, indent, nullptr) != 1) RODO_THROW("RSA_print() in OpenSSLPKey::print(pkey)");
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    if (length < 0) RODO_THROW("BIO_read() in OpenSSLPKey::print(pkey)");
    return std::string(data ? data : "", static_cast<size_t>(length));
}

std::string OpenSSLPKey::toFormatString(const std::string& title, int width, int level, const std::string&,
                                        int size) const {
    return keyFormat(*this, title, width, level, size);
}
std::string OpenSSLPKey::toString() const { return withDefaults(*this, "OpenSSL-PKEY (" + algoName(algo()) + ")"); }

std::unique_ptr<PrivKey> PrivKey::loadFromPEMStr(const std::string& pem) { return loadFromPEMBIO(memoryBio(pem)); }

std::unique_ptr<PrivKey> PrivKey::loadFromPEMBIO(const std::shared_ptr<BIO>& bio) {
    // No password callback: OpenSSL must not prompt for an encrypted key.
    static pem_password_cb* const kNoPrompt = [](char*, int, int, void*) { return 0; };
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, kNoPrompt, nullptr);
    if (!key) RODO_THROW("PEM_read_bio_PrivateKey()");
    std::shared_ptr<EVP_PKEY> owner(key, EVP_PKEY_free);
    auto holder = OpenSSLPKey::create(key);
    if (!holder) return nullptr;
    return std::make_unique<PrivKey>(holder);
}

std::string PrivKey::toFormatString(const std::string& title, int width, int level, const std::string& separator,
                                    int size) const {
    return mKey->toFormatString(title, width, level, separator, size);
}
std::string PrivKey::toString() const { return withDefaults(*this, "Private-Key (" + algoName(algo()) + ")"); }

std::string PubKey::toFormatString(const std::string& title, int width, int level, const std::string& separator,
                                   int size) const {
    return mKey->toFormatString(title, width, level, separator, size);
}
std::string PubKey::toString() const { return withDefaults(*this, "Public-Key (" + algoName(algo()) + ")"); }

std::unique_ptr<PKSignature> PKSignature::create(const Bytes& signature,
                                                 const std::shared_ptr<const PKSignatureAlgo>& algo) {
    if (algo != PKSignatureAlgo::SHA1withRSA()) return nullptr;
    return PKSignature01::create(signature);
}

std::string PKSignature::toString() const {
    return withDefaults(*this, "Public-Key-Signature (Version 0x" + Util::toHexString(version().value()) + ", " +
                                   algo()->name() + ")");
}

Bytes PKSignature::encode() const {
    Buffer buffer;
    if (!encode(buffer)) return {};
    return buffer.toByteArray();
}

Bytes PKSignature::encodeB64() const { return duzuraz::DURAdiroz::Base64::encode(encode()); }

std::unique_ptr<PKSignature01> PKSignature01::create(const Bytes& signature) {
    return std::make_unique<PKSignature01>(signature);
}

std::string PKSignature01::toFormatString(const std::string& title, int width, int level,
                                          const std::string& separator, int size) const {
    return Util::toFormatHexString(mSignature, title, width, level, separator, size);
}

bool PKSignature01::encode(Buffer& buffer) const {
    return PKSignature::encode(buffer) && buffer.put(OctetString(mSignature));
}

PKSignatureProcessor::PKSignatureProcessor(std::shared_ptr<const PKSignatureAlgo> algo)
    : mAlgo(std::move(algo)), mDigester(std::make_unique<Digester>(mAlgo->digest)) {
    mDigester->init();
}

PKSignatureProcessor::~PKSignatureProcessor() = default;

std::unique_ptr<PKSignatureProcessor> PKSignatureProcessor::create(const std::shared_ptr<const PKSignatureAlgo>& algo) {
    return std::make_unique<PKSignatureProcessor>(algo);
}

bool PKSignatureProcessor::initSign(const std::shared_ptr<PrivKey>& key) {
    if (!key) return false;
    mMode = SIGN;
    if (!key->algo() || key->algo() != mAlgo->pkAlgo) return false;
    mPrivKey = std::make_shared<PrivKey>(key->key());
    mPubKey.reset();
    return true;
}

bool PKSignatureProcessor::initVerify(const std::shared_ptr<PubKey>& key) {
    mMode = VERIFY;
    if (!key) return false;
    if (!key->algo() || key->algo() != mAlgo->pkAlgo) return false;
    mPrivKey.reset();
    mPubKey = std::make_shared<PubKey>(key->key());
    return true;
}

void PKSignatureProcessor::update(const Bytes& data) { mDigester->update(data); }

namespace {
// PKCS #1 v1.5 over a finished digest: the bytes RSA_sign gives.
std::shared_ptr<EVP_PKEY_CTX> rsaContext(EVP_PKEY* key, const DigestAlgo& digest, bool signing) {
    std::shared_ptr<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new(key, nullptr), EVP_PKEY_CTX_free);
    if (!context) RODO_THROW("EVP_PKEY_CTX_new()");
    if ((signing ? EVP_PKEY_sign_init(context.get()) : EVP_PKEY_verify_init(context.get())) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_CTX_set_signature_md(context.get(), digest.md) != 1)
        RODO_THROW(signing ? "RSA_sign() in PKSignatureProcessor::sign()" : "RSA_verify()");
    return context;
}
}  // namespace

std::unique_ptr<PKSignature> PKSignatureProcessor::sign() {
    if (mMode != SIGN || !mPrivKey) return nullptr;
    const Bytes digest = mDigester->final();
    if (mAlgo->pkAlgo != PKAlgo::RSA()) return nullptr;
    EVP_PKEY* key = mPrivKey->key()->get();
    auto context = rsaContext(key, *mAlgo->digest, true);
    size_t length = static_cast<size_t>(EVP_PKEY_get_size(key));
    Bytes signature(length);
    if (EVP_PKEY_sign(context.get(), signature.data(), &length, digest.data(), digest.size()) != 1)
        RODO_THROW("RSA_sign() in PKSignatureProcessor::sign()");
    signature.resize(length);
    return PKSignature::create(signature, mAlgo);
}

bool PKSignatureProcessor::verify(const std::shared_ptr<PKSignature>& signature) {
    if (mMode != VERIFY || !mPubKey || !signature) return false;
    const Bytes bytes = signature->toByteArray();
    const Bytes digest = mDigester->final();
    if (mAlgo->pkAlgo != PKAlgo::RSA()) return false;
    auto context = rsaContext(mPubKey->key()->get(), *mAlgo->digest, false);
    const bool ok = EVP_PKEY_verify(context.get(), bytes.data(), bytes.size(), digest.data(), digest.size()) == 1;
    ERR_clear_error();
    return ok;
}

std::unique_ptr<PKSignature> PKSignatureProcessor::sign(const std::shared_ptr<PrivKey>& key, const Bytes& data) {
    if (!key || key->algo() != PKAlgo::RSA()) return nullptr;
    auto processor = create(PKSignatureAlgo::SHA1withRSA());
    if (!processor->initSign(key)) return nullptr;
    processor->update(data);
    return processor->sign();
}

std::string PKSignatureProcessor::modeToString(int mode) {
    switch (mode) {
    case SIGN: return "Signature Creation";
    case VERIFY: return "Signature Verification";
    case UNINITIALIZED: return "Uninitialized";
    default: return "Unknown signature mode";
    }
}

std::unique_ptr<X509Cert> X509Cert::loadFromPEMStr(const std::string& pem) { return loadFromPEMBIO(memoryBio(pem)); }

std::unique_ptr<X509Cert> X509Cert::loadFromPEMBIO(const std::shared_ptr<BIO>& bio) {
    static pem_password_cb* const kNoPrompt = [](char*, int, int, void*) { return 0; };
    X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, kNoPrompt, nullptr);
    if (!certificate) RODO_THROW("PEM_read_bio_X509()");
    return std::unique_ptr<X509Cert>(new X509Cert(std::shared_ptr<X509>(certificate, X509_free)));
}

Bytes X509Cert::encode() const {
    const int expected = i2d_X509(mCertificate.get(), nullptr);
    if (expected < 0) RODO_THROW("i2d_X509()");
    Bytes der(static_cast<size_t>(expected));
    unsigned char* out = der.data();
    const int actual = i2d_X509(mCertificate.get(), &out);
    if (actual != expected)
        throw OpenSSLException("mismatch of encode length returned by i2d_X509; expected: " + std::to_string(expected) +
                               ", actual: " + std::to_string(actual));
    return der;
}

Bytes X509Cert::encodeB64() const { return duzuraz::DURAdiroz::Base64::encode(encode()); }

}  // namespace rodo
