/*
 * Computes message digests and HMACs through OpenSSL, and converts bytes to and from hex. The
 * one-shot digest functions all pass through Digest::digest(), which runs a temporary Digest
 * through update() and finish(); the HMAC functions share one helper and keep no state. A failing
 * OpenSSL call ends in PF_CHECK rather than an error result, while malformed hex answers nullopt.
 * The FNV-1a hash at the end is independent of OpenSSL.
 */
#include "platform/base/Digest.h"

#include "platform/base/Check.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace pf {

namespace {

// The returned descriptions belong to OpenSSL and must not be freed.
const EVP_MD* evpFor(DigestAlgorithm algorithm) {
    switch (algorithm) {
    case DigestAlgorithm::MD5: return EVP_md5();
    case DigestAlgorithm::SHA1: return EVP_sha1();
    case DigestAlgorithm::SHA224: return EVP_sha224();
    case DigestAlgorithm::SHA256: return EVP_sha256();
    case DigestAlgorithm::SHA384: return EVP_sha384();
    case DigestAlgorithm::SHA512: return EVP_sha512();
    }
    PF_NOTREACHED();
}

std::span<const uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

Bytes hmac(const EVP_MD* md, std::span<const uint8_t> key, std::span<const uint8_t> message) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned length = 0;
    // An empty key is legal; OpenSSL wants a non-null pointer for it.
    static const uint8_t kNoKey = 0;
    const uint8_t* keyBytes = key.empty() ? &kNoKey : key.data();
    const uint8_t* messageBytes = message.empty() ? &kNoKey : message.data();
    // The call sits inside PF_CHECK, which evaluates its argument in release builds too. Under
    // NDEBUG, PF_DCHECK would drop the call itself, not just the test.
    PF_CHECK(HMAC(md, keyBytes, int(key.size()), messageBytes, message.size(), out.data(), &length));
    // The buffer starts at the largest size OpenSSL can write and is cut to the real length, 20
    // bytes for SHA-1 or 32 for SHA-256.
    out.resize(length);
    return out;
}

}  // namespace

// The context is set up once and reinitialised after each finish(). Failures of the default
// digests can only come from a broken OpenSSL installation, so they are checked, not reported.
struct Digest::Context {
    // Allocation may answer null; the Digest constructor checks for that before using it.
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
};

Digest::Digest(DigestAlgorithm algorithm) : _algorithm(algorithm), _context(std::make_unique<Context>()) {
    PF_CHECK(_context->ctx && EVP_DigestInit_ex(_context->ctx, evpFor(algorithm), nullptr) == 1);
}

// Defaulted here, where Context is complete, because unique_ptr needs the full type to delete it.
Digest::~Digest() = default;
Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;

void Digest::update(const void* bytes, size_t length) {
    // A moved-from Digest has no context, so using it stops here; it can only be destroyed or
    // assigned to.
    PF_CHECK(_context);
    // An empty view may carry a null pointer, so it never reaches OpenSSL.
    if (length == 0) return;
    PF_CHECK(EVP_DigestUpdate(_context->ctx, bytes, length) == 1);
}

Bytes Digest::finish() {
    PF_CHECK(_context);
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned length = 0;
    PF_CHECK(EVP_DigestFinal_ex(_context->ctx, out.data(), &length) == 1);
    out.resize(length);
    // After the final call the context accepts no more data until it is initialised again; this
    // makes the object ready for the next message.
    PF_CHECK(EVP_DigestInit_ex(_context->ctx, evpFor(_algorithm), nullptr) == 1);
    return out;
}

size_t Digest::length(DigestAlgorithm algorithm) { return size_t(EVP_MD_get_size(evpFor(algorithm))); }

Bytes Digest::digest(DigestAlgorithm algorithm, const void* bytes, size_t length) {
    Digest d(algorithm);
    d.update(bytes, length);
    return d.finish();
}

Bytes md5(std::string_view b) { return Digest::digest(DigestAlgorithm::MD5, b.data(), b.size()); }
Bytes sha1(std::string_view b) { return Digest::digest(DigestAlgorithm::SHA1, b.data(), b.size()); }
Bytes sha256(std::string_view b) { return Digest::digest(DigestAlgorithm::SHA256, b.data(), b.size()); }
Bytes md5(std::span<const uint8_t> b) { return Digest::digest(DigestAlgorithm::MD5, b.data(), b.size()); }
Bytes sha1(std::span<const uint8_t> b) { return Digest::digest(DigestAlgorithm::SHA1, b.data(), b.size()); }
Bytes sha256(std::span<const uint8_t> b) {
    return Digest::digest(DigestAlgorithm::SHA256, b.data(), b.size());
}

Bytes hmacSHA1(std::span<const uint8_t> key, std::span<const uint8_t> message) {
    return hmac(EVP_sha1(), key, message);
}
Bytes hmacSHA256(std::span<const uint8_t> key, std::span<const uint8_t> message) {
    return hmac(EVP_sha256(), key, message);
}
Bytes hmacSHA1(std::string_view key, std::string_view message) {
    return hmac(EVP_sha1(), bytesOf(key), bytesOf(message));
}
Bytes hmacSHA256(std::string_view key, std::string_view message) {
    return hmac(EVP_sha256(), bytesOf(key), bytesOf(message));
}

std::string hexString(std::span<const uint8_t> bytes, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // High half first: 0x2f becomes "2f".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::optional<Bytes> bytesFromHexString(std::string_view hex) {
    // Answers 0 to 15, or -1 for a character that is not a hex digit, which the loop tests before
    // combining the halves: "2f" gives 2 << 4 | 15 = 47.
    auto value = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2) return std::nullopt;
    Bytes out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = value(hex[i]), lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(uint8_t(hi << 4 | lo));
    }
    return out;
}

std::string md5HexString(std::string_view text) { return hexString(md5(text)); }

uint32_t fnv1a32(std::span<const uint8_t> bytes) {
    uint32_t hash = 2166136261u;
    for (uint8_t byte : bytes) {
        // XOR comes before the multiplication, which wraps modulo 2^32. Changing the order or the
        // width would change hashes that are already stored.
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

uint32_t fnv1a32(std::string_view bytes) {
    return fnv1a32(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace pf
