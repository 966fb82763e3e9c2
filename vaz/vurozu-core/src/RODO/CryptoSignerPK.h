#pragma once

#include "vaz/vurozu-core/src/RODO/ICryptoSigner.h"

namespace duzuraz::crypto {

// Signs with "X-PKSignature: " and the device key's Base64 signature of the message. The
// service's replies to such requests carry no signature, so only a pinned TLS connection
// (isPinnedServiceURL) vouches for them.
class CryptoSignerPK final : public ICryptoSigner {
public:
    CryptoSignerPK(HeaderPairs headers, std::string privateKeyPem);
    ~CryptoSignerPK() override;

    // A key text that does not parse throws rodo::OpenSSLException.
    bool sign(const std::string& data, http::IHttpStream::Request& request) override;
    bool verify(const std::string& body, http::IHttpStream& stream) override;

    const HeaderPairs& headers() const { return mHeaders; }

private:
    HeaderPairs mHeaders;
    std::string mPrivateKeyPem;
};

}  // namespace duzuraz::crypto
