/*
 * Declares RSA key holders, signatures and certificates on top of OpenSSL handles. Key text is
 * loaded into a PrivKey, which like PubKey wraps a shared OpenSSLPKey. A PKSignatureProcessor is
 * set up with one of the two, fed data through update, and then produces or checks a PKSignature.
 * A signature carries its version and algorithm with it, so its encoded form starts with the
 * version octet.
 */
#pragma once

#include "vaz/vurozu-core/src/RODO/Asn1.h"

#include <memory>
#include <string>
#include <vector>

// These repeat OpenSSL's own typedefs, so users of this header need not include OpenSSL. C++
// accepts the repetition only while the struct tags match exactly.
typedef struct evp_pkey_st EVP_PKEY;
typedef struct bio_st BIO;
typedef struct x509_st X509;

namespace rodo {

// Incomplete here, which suffices for the smart pointers below.
class Digester;
struct DigestAlgo;

// Names a key algorithm. The name is const, so holders that share one instance cannot change it
// for each other.
class PKAlgo {
public:
    explicit PKAlgo(std::string name) : name(std::move(name)) {}
    static std::shared_ptr<const PKAlgo> RSA();
    const std::string name;
};

// SHA-1 with RSA is what the service's wire fixes for request signatures; nothing else uses it.
class PKSignatureAlgo {
public:
    PKSignatureAlgo(std::shared_ptr<const DigestAlgo> digest, std::shared_ptr<const PKAlgo> pkAlgo);
    static std::shared_ptr<const PKSignatureAlgo> SHA1withRSA();
    std::string name() const;
    const std::shared_ptr<const DigestAlgo> digest;
    const std::shared_ptr<const PKAlgo> pkAlgo;
};

// Owns one OpenSSL key; copies of the holder share it.
class OpenSSLPKey : public FormatPrintable {
public:
    explicit OpenSSLPKey(std::shared_ptr<EVP_PKEY> key) : mKey(std::move(key)) {}
    static std::shared_ptr<OpenSSLPKey> create(EVP_PKEY* key);
    static std::shared_ptr<const PKAlgo> algo(const EVP_PKEY* key);
    // Passes the held key to the static overload, which also serves callers that have just a raw
    // key.
    std::shared_ptr<const PKAlgo> algo() const { return algo(mKey.get()); }
    // The public components only: a private key is never printed.
    static std::string print(EVP_PKEY* key, int indent);
    std::string toFormatString(const std::string& title, int width, int level, const std::string& separator,
                               int size) const override;
    std::string toString() const override;
    // A borrowed pointer: it stays valid only while a holder of the shared key is alive, and the
    // caller must not free it.
    EVP_PKEY* get() const { return mKey.get(); }

private:
    std::shared_ptr<EVP_PKEY> mKey;
};

// Kept as a type apart from PubKey, though both wrap the same holder, so that the compiler rejects
// a public key passed to initSign or a private one passed to initVerify.
class PrivKey : public FormatPrintable {
public:
    explicit PrivKey(std::shared_ptr<OpenSSLPKey> key) : mKey(std::move(key)) {}
    // An unencrypted PEM private key; a text without one throws, a key other than RSA gives none.
    static std::unique_ptr<PrivKey> loadFromPEMStr(const std::string& pem);
    static std::unique_ptr<PrivKey> loadFromPEMBIO(const std::shared_ptr<BIO>& bio);
    // Dereferences mKey without a check, so the object must be built around a non-null holder.
    std::shared_ptr<const PKAlgo> algo() const { return mKey->algo(); }
    const std::shared_ptr<OpenSSLPKey>& key() const { return mKey; }
    std::string toFormatString(const std::string& title, int width, int level, const std::string& separator,
                               int size) const override;
    std::string toString() const override;

private:
    std::shared_ptr<OpenSSLPKey> mKey;
};

class PubKey : public FormatPrintable {
public:
    explicit PubKey(std::shared_ptr<OpenSSLPKey> key) : mKey(std::move(key)) {}
    std::shared_ptr<const PKAlgo> algo() const { return mKey->algo(); }
    const std::shared_ptr<OpenSSLPKey>& key() const { return mKey; }
    std::string toFormatString(const std::string& title, int width, int level, const std::string& separator,
                               int size) const override;
    std::string toString() const override;

private:
    std::shared_ptr<OpenSSLPKey> mKey;
};

// The base writes just the version octet. A concrete version overrides encode(Buffer&) to add its
// own fields, and gives its algorithm and raw bytes through the other virtual methods.
class PKSignature : public FormatPrintable {
public:
    static std::unique_ptr<PKSignature> create(const Bytes& signature, const std::shared_ptr<const PKSignatureAlgo>& algo);
    std::string toString() const override;
    virtual UInt8 version() const = 0;
    virtual std::shared_ptr<const PKSignatureAlgo> algo() const = 0;
    virtual Bytes toByteArray() const = 0;
    virtual bool encode(Buffer& buffer) const { return buffer.put(version()); }
    Bytes encode() const;
    Bytes encodeB64() const;
};

// Version 01: the version octet, then the RSA signature as an octet-string block.
class PKSignature01 final : public PKSignature {
public:
    explicit PKSignature01(Bytes signature) : mSignature(std::move(signature)) {}
    static std::unique_ptr<PKSignature01> create(const Bytes& signature);
    std::string toFormatString(const std::string& title, int width, int level, const std::string& separator,
                               int size) const override;
    UInt8 version() const override { return UInt8(1); }
    // Derived from the version, not stored: version 1 implies this algorithm.
    std::shared_ptr<const PKSignatureAlgo> algo() const override { return PKSignatureAlgo::SHA1withRSA(); }
    // The bare signature bytes, without the version octet or the block framing that encode adds.
    Bytes toByteArray() const override { return mSignature; }
    // Overriding this overload hides the base's encode without arguments; the using declaration
    // below makes it callable again on this type.
    bool encode(Buffer& buffer) const override;
    using PKSignature::encode;

private:
    Bytes mSignature;
};

class PKSignatureProcessor {
public:
    // SIGN is 0, so a zeroed Mode would read as ready to sign. This is why mMode has an explicit
    // initializer.
    enum Mode { SIGN = 0, VERIFY = 1, UNINITIALIZED = 2 };

    explicit PKSignatureProcessor(std::shared_ptr<const PKSignatureAlgo> algo);
    // Must be defined where Digester is a complete type, because destroying the unique_ptr to it
    // needs the full definition.
    virtual ~PKSignatureProcessor();
    static std::unique_ptr<PKSignatureProcessor> create(const std::shared_ptr<const PKSignatureAlgo>& algo);

    virtual bool initSign(const std::shared_ptr<PrivKey>& key);
    virtual bool initVerify(const std::shared_ptr<PubKey>& key);
    virtual void update(const Bytes& data);
    virtual std::unique_ptr<PKSignature> sign();
    virtual bool verify(const std::shared_ptr<PKSignature>& signature);

    static std::unique_ptr<PKSignature> sign(const std::shared_ptr<PrivKey>& key, const Bytes& data);
    // Takes an int, so a value outside the enumeration can be passed too.
    static std::string modeToString(int mode);
    Mode mode() const { return mMode; }

private:
    std::shared_ptr<const PKSignatureAlgo> mAlgo;
    std::unique_ptr<Digester> mDigester;
    Mode mMode = UNINITIALIZED;
    std::shared_ptr<PubKey> mPubKey;
    std::shared_ptr<PrivKey> mPrivKey;
};

// The device certificate from PEM text, in the DER and Base64 forms in which it travels.
class X509Cert {
public:
    static std::unique_ptr<X509Cert> loadFromPEMStr(const std::string& pem);
    static std::unique_ptr<X509Cert> loadFromPEMBIO(const std::shared_ptr<BIO>& bio);
    Bytes encode() const;
    Bytes encodeB64() const;

private:
    // Private, so instances come from the two loaders. Copies of an X509Cert share one
    // certificate.
    explicit X509Cert(std::shared_ptr<X509> certificate) : mCertificate(std::move(certificate)) {}
    std::shared_ptr<X509> mCertificate;
};

}  // namespace rodo
