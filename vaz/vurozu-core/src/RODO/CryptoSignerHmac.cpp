#include "vaz/vurozu-core/src/RODO/CryptoSignerHmac.h"

#include "vaz/vurozu-core/src/RODO/Digest.h"

#include <openssl/crypto.h>

namespace duzuraz::crypto {

CryptoSignerHmac::CryptoSignerHmac(HeaderPairs headers, const std::vector<uint8_t>& key)
    : mHeaders(std::move(headers)), mHasKey(!key.empty()), mHmac(std::make_unique<rodo::HMAC>(key)) {}

CryptoSignerHmac::~CryptoSignerHmac() = default;

std::vector<uint8_t> CryptoSignerHmac::mac(const std::string& data) {
    return mHmac->hmac(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

bool CryptoSignerHmac::sign(const std::string& data, http::IHttpStream::Request& request) {
    if (!addSignerHeaders(mHeaders, request)) return false;
    const std::vector<uint8_t> value = mac(data);
    request.headers.push_back("X-HMAC: " + std::string(value.begin(), value.end()));
    return true;
}

bool CryptoSignerHmac::verify(const std::string& body, http::IHttpStream& stream) {
    const std::vector<std::string> values = stream.getHeader("X-HMAC");
    if (values.empty()) return false;
    const std::vector<uint8_t> expected = mac(body);
    const std::string& given = values.front();
    // Compared in constant time, so that the reply's timing tells nothing about the right value.
    if (given.size() != expected.size() || CRYPTO_memcmp(given.data(), expected.data(), expected.size()) != 0)
        return false;
    return mHasKey || isPinnedServiceURL(stream.getEffectiveUrl());
}

}  // namespace duzuraz::crypto
