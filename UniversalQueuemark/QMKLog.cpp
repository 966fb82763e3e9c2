/*
 * Shortens or hashes texts before they reach a log line.
 */
#include "UniversalQueuemark/QMKLog.h"

#include "platform/base/Digest.h"
#include "platform/base/UUID.h"

std::string QMKLoggableURLString(std::string_view text) {
    // Without a "?" or "#" the search gives npos, and substr then keeps the whole text.
    return std::string(text.substr(0, text.find_first_of("?#")));
}

std::string QMKLoggableDSID(std::string_view dsid) {
    static const std::string salt = pf::UUID::random().UUIDString();
    auto digest = pf::sha256(salt + std::string(dsid));
    // The first 8 bytes of the digest give 16 hex digits.
    return pf::hexString(std::span<const uint8_t>(digest.data(), 8));
}
