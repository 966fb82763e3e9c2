#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pf::dnssd {

// A service type as callers write it: "_x._tcp" or "_x._udp", an optional final dot, then
// optional subtypes after commas ("_x._tcp.,_abc").
struct ServiceType {
    std::string base;  // without the final dot
    std::vector<std::string> subtypes;
};

[[nodiscard]] bool parseServiceType(std::string_view text, ServiceType* out);
// "" and "local" (with or without its dot) are the only domains served.
[[nodiscard]] bool isLocalDomain(const char* domain);
// "." and "\" get a backslash; bytes 0-32 and 127 become "\ddd".
std::string escapeInstanceName(std::string_view name);

constexpr size_t kMaxInstanceNameBytes = 63;

}  // namespace pf::dnssd
