#include "vaz/vurozu-core/src/RODO/CryptoSignerPK.h"

#include "vaz/vurozu-core/src/RODO/PublicKey.h"

#include <openssl/crypto.h>

namespace duzuraz::crypto {

CryptoSignerPK::CryptoSignerPK(HeaderPairs headers, std::string privateKeyPem)
    : mHeaders(std::move(headers)), mPrivateKeyPem(std::move(privateKeyPem)) {}

CryptoSignerPK::~CryptoSignerPK() {
    if (!mPrivateKeyPem.empty()) OPENSSL_cleanse(mPrivateKeyPem.data(), mPrivateKeyPem.size());
}

bool CryptoSignerPK::sign(const std::string& data, http::IHttpStream::Request& request) {
    if (!addSignerHeaders(mHeaders, request)) return false;
    std::shared_ptr<rodo::PrivKey> key = rodo::PrivKey::loadFromPEMStr(mPrivateKeyPem);
    if (!key) return false;
    std::unique_ptr<rodo::PKSignature> signature =
        rodo::PKSignatureProcessor::sign(key, std::vector<uint8_t>(data.begin(), data.end()));
    if (!signature) return false;
    const std::vector<uint8_t> encoded = signature->encodeB64();
    if (encoded.empty()) return false;
    request.headers.push_back("X-PKSignature: " + std::string(encoded.begin(), encoded.end()));
    return true;
}

bool CryptoSignerPK::verify(const std::string&, http::IHttpStream& stream) {
    return isPinnedServiceURL(stream.getEffectiveUrl());
}

}  // namespace duzuraz::crypto
