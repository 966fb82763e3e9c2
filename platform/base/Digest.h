#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

using Bytes = std::vector<uint8_t>;

enum class DigestAlgorithm { MD5, SHA1, SHA224, SHA256, SHA384, SHA512 };

// An incremental message digest. finish() answers the digest and starts over, so one object can
// hash several messages in turn.
class Digest {
public:
    explicit Digest(DigestAlgorithm algorithm);
    ~Digest();
    Digest(Digest&&) noexcept;
    Digest& operator=(Digest&&) noexcept;
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    void update(const void* bytes, size_t length);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    void update(std::span<const uint8_t> bytes) { update(bytes.data(), bytes.size()); }
    Bytes finish();

    static size_t length(DigestAlgorithm algorithm);
    static Bytes digest(DigestAlgorithm algorithm, const void* bytes, size_t length);

private:
    struct Context;
    DigestAlgorithm _algorithm;
    std::unique_ptr<Context> _context;
};

Bytes md5(std::string_view bytes);
Bytes sha1(std::string_view bytes);
Bytes sha256(std::string_view bytes);
Bytes md5(std::span<const uint8_t> bytes);
Bytes sha1(std::span<const uint8_t> bytes);
Bytes sha256(std::span<const uint8_t> bytes);

// Keyed-hash MACs; only SHA-1 and SHA-256 are offered.
Bytes hmacSHA1(std::span<const uint8_t> key, std::span<const uint8_t> message);
Bytes hmacSHA256(std::span<const uint8_t> key, std::span<const uint8_t> message);
Bytes hmacSHA1(std::string_view key, std::string_view message);
Bytes hmacSHA256(std::string_view key, std::string_view message);

// Two hex digits per byte, lower case unless asked otherwise.
std::string hexString(std::span<const uint8_t> bytes, bool upperCase = false);
// The bytes of an even number of hex digits in either case; nullopt for anything else.
[[nodiscard]] std::optional<Bytes> bytesFromHexString(std::string_view hex);
// The lower-case hex MD5 of a text, as feature names and identifiers use it.
std::string md5HexString(std::string_view text);

// FNV-1a with 32 bits: not a digest, but a hash that gives the same value for the same bytes in
// every run and on every box, for hashes that are stored and compared after a restart.
uint32_t fnv1a32(std::span<const uint8_t> bytes);
uint32_t fnv1a32(std::string_view bytes);

}  // namespace pf
