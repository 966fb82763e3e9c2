/*
 * Protects the messages of one exchange. The constructor fetches the wrapper, cipher and signer
 * together; encrypt then wraps and Base64-encodes, decrypt reverses this, and sign and verify go
 * to the signer.
 */
#include "vaz/vurozu-core/src/RODO/RodoContext.h"

#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/RODO/Cipher.h"
#include "vaz/vurozu-core/src/RODO/CipherWrapper.h"
#include "vaz/vurozu-core/src/RODO/EncryptionType.h"
#include "vaz/vurozu-core/src/RODO/ICryptoSigner.h"
#include "vaz/vurozu-core/src/RODO/RODOLib.h"
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"

#include "platform/base/Check.h"

namespace rodo {

namespace {

std::shared_ptr<const CipherWrapper> currentWrapper() {
    std::shared_ptr<const EncryptionType> type = RODOLib::type();
    // Contexts are made by exchanges, which start only after the library's init.
    PF_CHECK(type && "RODOLib::init before any context");
    return type->wrapper;
}

}  // namespace

// The wrapper comes first because its cipher specification tells the factory which cipher to
// build, so wrapper and cipher match.
RodoContext::Parts RodoContext::make(const Bytes& ticket, const Bytes& encryptionKey, const Bytes& hmacKey) {
    Parts parts;
    parts.wrapper = currentWrapper();
    auto made = duzuraz::crypto::RodoCryptoFactory::cryptContext(parts.wrapper->cipherSpec()->id, ticket,
                                                                 encryptionKey, hmacKey);
    parts.cipher = std::move(made.first);
    parts.signer = std::move(made.second);
    return parts;
}

// Delegates through Parts because the public members are const and must be initialised from a
// single factory call.
RodoContext::RodoContext(const Bytes& ticket, const Bytes& encryptionKey, const Bytes& hmacKey)
    : RodoContext(make(ticket, encryptionKey, hmacKey)) {}

RodoContext::RodoContext(Parts parts)
    : wrapper(std::move(parts.wrapper)), cipher(std::move(parts.cipher)), signer(std::move(parts.signer)) {}

RodoContext::~RodoContext() = default;

Bytes RodoContext::encrypt(const Bytes& plain) {
    if (!cipher) return {};
    const Bytes payload = wrapper->encrypt(plain, *cipher);
    // An empty payload means the wrapper refused, and it is passed on as empty instead of being
    // encoded.
    if (payload.empty()) return {};
    return duzuraz::DURAdiroz::Base64::encode(payload);
}

Bytes RodoContext::decrypt(const Bytes& text) {
    if (!cipher) return {};
    // A static call: this context's own wrapper is not consulted, only its cipher.
    return CipherWrapper::decrypt(duzuraz::DURAdiroz::Base64::decode(text), *cipher);
}

bool RodoContext::sign(const std::string& body, duzuraz::http::IHttpStream::Request& request) {
    // No null check here or in verify: the factory returns a signer for every kind of device, even
    // when there is no cipher.
    return signer->sign(body, request);
}

bool RodoContext::verify(const std::string& body, duzuraz::http::IHttpStream& stream) {
    return signer->verify(body, stream);
}

}  // namespace rodo
