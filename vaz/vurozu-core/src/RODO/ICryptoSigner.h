#pragma once

#include "vaz/vurozu-partners/src/HttpClient/IHttpStream.h"

#include <string>
#include <utility>
#include <vector>

namespace duzuraz::crypto {

// Header name and value, in the order they go out.
using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

// Adds the authentication headers and signature of one kind to a control-protocol request and
// checks the reply's signature.
class ICryptoSigner {
public:
    virtual ~ICryptoSigner() = default;
    // `data` is exactly the text the signature covers. False: the request must not be sent.
    virtual bool sign(const std::string& data, http::IHttpStream::Request& request) = 0;
    virtual bool verify(const std::string& body, http::IHttpStream& stream) = 0;
};

// Appends "name: value" for each pair. A name or value holding a control character would start
// a header of its own (a ticket or ESN is outside input), so then nothing is appended and the
// answer is false.
[[nodiscard]] bool addSignerHeaders(const HeaderPairs& headers, http::IHttpStream::Request& request);

// Whether the TLS connection itself vouches for a reply from `url`: an https URL, fetched by an
// HTTP library that verifies servers against its own CA file. A reply without a signature that
// proves anything (an HMAC under an empty key, no signature at all) is only believed then.
bool isPinnedServiceURL(const std::string& url);

}  // namespace duzuraz::crypto
