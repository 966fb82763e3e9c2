#pragma once

#include "vaz/vurozu-core/src/RODO/ICryptoSigner.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rodo {
class HMAC;
}

namespace duzuraz::crypto {

// Signs with "X-HMAC: " and the Base64 HMAC-SHA-256 of the message, and expects the reply's
// "X-HMAC" over its body under the same key.
class CryptoSignerHmac final : public ICryptoSigner {
public:
    CryptoSignerHmac(HeaderPairs headers, const std::vector<uint8_t>& key);
    ~CryptoSignerHmac() override;

    bool sign(const std::string& data, http::IHttpStream::Request& request) override;
    // Under an empty key anyone can compute the HMAC, so the reply is believed only when it came
    // over a pinned TLS connection (isPinnedServiceURL) as well.
    bool verify(const std::string& body, http::IHttpStream& stream) override;

    const HeaderPairs& headers() const { return mHeaders; }
    bool hasKey() const { return mHasKey; }

private:
    std::vector<uint8_t> mac(const std::string& data);

    HeaderPairs mHeaders;
    bool mHasKey;
    std::unique_ptr<rodo::HMAC> mHmac;
};

}  // namespace duzuraz::crypto
