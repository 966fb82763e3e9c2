#pragma once

#include "vaz/vurozu-core/src/RODO/ICryptoSigner.h"

namespace duzuraz::crypto {

// The ECC-link kind of device. This client has no ECC-link credentials, and a request signed
// with made-up ones would only teach the service to accept them, so it signs nothing: the
// request is not sent, and no reply is believed.
class CryptoSignerECCLink final : public ICryptoSigner {
public:
    explicit CryptoSignerECCLink(HeaderPairs headers) : mHeaders(std::move(headers)) {}

    bool sign(const std::string&, http::IHttpStream::Request&) override { return false; }
    bool verify(const std::string&, http::IHttpStream&) override { return false; }

    const HeaderPairs& headers() const { return mHeaders; }

private:
    HeaderPairs mHeaders;
};

}  // namespace duzuraz::crypto
