/*
 * Builds 16-byte identifiers from random bytes, reads and writes their hex text, and hashes them
 * for the std::hash specialisation. Parsing and printing put the hyphens at matching places, so
 * text from UUIDString() parses back to an equal value, and lower-case input is printed in upper
 * case.
 */
#include "platform/base/UUID.h"

#include "platform/base/Check.h"

#include <openssl/rand.h>

#include <cstring>

namespace pf {

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

UUID UUID::random() {
    Bytes bytes;
    // Without random bytes no identifier could be trusted to be unique; that is not survivable.
    PF_CHECK(RAND_bytes(bytes.data(), int(bytes.size())) == 1);
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return UUID(bytes);
}

std::optional<UUID> UUID::fromString(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Bytes bytes;
    size_t out = 0;
    for (size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        // The length check and the hyphen positions leave groups with an even number of digits, so
        // i + 1 stays inside the text and no pair straddles a hyphen. "E6" gives 14 << 4 | 6,
        // which is 0xE6.
        int hi = hexValue(text[i]), lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[out++] = uint8_t(hi << 4 | lo);
        i += 2;
    }
    return UUID(bytes);
}

std::string UUID::UUIDString() const {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < _bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[_bytes[i] >> 4];
        out += digits[_bytes[i] & 15];
    }
    return out;
}

size_t UUID::hash() const {
    uint64_t a, b;
    // memcpy because a byte array need not be aligned for uint64_t.
    std::memcpy(&a, _bytes.data(), 8);
    std::memcpy(&b, _bytes.data() + 8, 8);
    return size_t(a ^ (b * 0x9E3779B97F4A7C15ULL));
}

}  // namespace pf
