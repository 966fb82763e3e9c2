#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

// A 128-bit identifier, written "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
class UUID {
public:
    using Bytes = std::array<uint8_t, 16>;

    // The all-zero identifier.
    constexpr UUID() = default;
    constexpr explicit UUID(const Bytes& bytes) : _bytes(bytes) {}

    // A random (version 4) identifier from the system's cryptographic source.
    static UUID random();
    // 8-4-4-4-12 hex digits in either case; nullopt for anything else.
    [[nodiscard]] static std::optional<UUID> fromString(std::string_view text);

    // Upper case, 8-4-4-4-12.
    std::string UUIDString() const;
    const Bytes& bytes() const { return _bytes; }
    int version() const { return _bytes[6] >> 4; }
    size_t hash() const;

    constexpr auto operator<=>(const UUID&) const = default;

private:
    Bytes _bytes{};
};

}  // namespace pf

template <> struct std::hash<pf::UUID> {
    size_t operator()(const pf::UUID& uuid) const { return uuid.hash(); }
};
