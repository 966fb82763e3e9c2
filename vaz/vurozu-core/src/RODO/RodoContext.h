#pragma once

#include "vaz/vurozu-partners/src/HttpClient/IHttpStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace duzuraz::crypto {
class ICipherContext;
class ICryptoSigner;
}  // namespace duzuraz::crypto

namespace rodo {

class CipherWrapper;
using Bytes = std::vector<uint8_t>;

// What one control-protocol exchange protects its messages with: the wrapper of the library's
// encryption type, and a cipher and a signer that the crypto factory made from the ticket and
// keys. One thread at a time: encrypt and decrypt share the cipher.
class RodoContext {
public:
    // Any of the three may be empty; the factory then picks the keys.
    RodoContext(const Bytes& ticket, const Bytes& encryptionKey, const Bytes& hmacKey);
    ~RodoContext();
    RodoContext(const RodoContext&) = delete;
    RodoContext& operator=(const RodoContext&) = delete;

    // The Base64 text of the protected payload; empty when refused or without a cipher.
    Bytes encrypt(const Bytes& plain);
    // The plaintext of a Base64 protected payload; empty when refused or without a cipher.
    Bytes decrypt(const Bytes& text);
    bool sign(const std::string& body, duzuraz::http::IHttpStream::Request& request);
    bool verify(const std::string& body, duzuraz::http::IHttpStream& stream);

    const std::shared_ptr<const CipherWrapper> wrapper;
    const std::shared_ptr<duzuraz::crypto::ICipherContext> cipher;
    const std::shared_ptr<duzuraz::crypto::ICryptoSigner> signer;

private:
    struct Parts {
        std::shared_ptr<const CipherWrapper> wrapper;
        std::shared_ptr<duzuraz::crypto::ICipherContext> cipher;
        std::shared_ptr<duzuraz::crypto::ICryptoSigner> signer;
    };
    static Parts make(const Bytes& ticket, const Bytes& encryptionKey, const Bytes& hmacKey);
    explicit RodoContext(Parts parts);
};

}  // namespace rodo
