/*
 * Checks and takes apart DNS-SD service types, and builds escaped full names from an instance
 * name, a type and a domain. parseServiceType does the validation, and DNSServiceConstructFullName
 * relies on it before joining the parts.
 */
#include "platform/dnssd/ServiceNames.h"

#include "platform/dnssd/DNSServiceDiscovery.h"

#include <cstdio>
#include <cstring>

namespace pf::dnssd {

namespace {

bool isServiceLabel(std::string_view label) {
    // The limits count the underscore, so 1 to 15 characters may follow it.
    if (label.size() < 2 || label.size() > 16 || label[0] != '_') return false;
    for (char c : label.substr(1)) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool isSubtypeLabel(std::string_view label) {
    if (label.empty() || label.size() > 63) return false;
    for (unsigned char c : label)
        if (c <= 32 || c == 127 || c == '.' || c == ',' || c == '\\') return false;
    return true;
}

}  // namespace

bool parseServiceType(std::string_view text, ServiceType* out) {
    size_t comma = text.find(',');
    std::string_view base = text.substr(0, comma);
    // For "_x._tcp.,_abc" the comma is at 8, the base "_x._tcp." loses its final dot, and the
    // first dot at 2 splits it into "_x" and "_tcp".
    if (!base.empty() && base.back() == '.') base.remove_suffix(1);
    size_t dot = base.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view protocol = base.substr(dot + 1);
    if (!isServiceLabel(base.substr(0, dot)) || (protocol != "_tcp" && protocol != "_udp")) return false;
    // Filled locally so that `*out` is unchanged when a later subtype is refused.
    ServiceType type;
    type.base = std::string(base);
    while (comma != std::string_view::npos) {
        size_t next = text.find(',', comma + 1);
        // In "_x._tcp,_a,_b" the commas are at 7 and 10, giving a length of 10 - 7 - 1 = 2 for
        // "_a"; the last subtype takes the rest. A trailing comma gives an empty label, which is
        // refused.
        std::string_view subtype = text.substr(comma + 1, next == std::string_view::npos ? next : next - comma - 1);
        if (!isSubtypeLabel(subtype)) return false;
        type.subtypes.emplace_back(subtype);
        comma = next;
    }
    *out = std::move(type);
    return true;
}

bool isLocalDomain(const char* domain) {
    if (!domain) return true;
    std::string_view d(domain);
    return d.empty() || d == "local" || d == "local.";
}

std::string escapeInstanceName(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 8);
    // Unsigned, so UTF-8 bytes of 128 and up pass through as they are; as signed chars they would
    // be negative and match `c <= 32`.
    for (unsigned char c : name) {
        if (c == '.' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c <= 32 || c == 127) {
            // Room for the backslash, three digits and the terminator: a space becomes "\032".
            char digits[5];
            std::snprintf(digits, sizeof digits, "\\%03u", unsigned(c));
            out += digits;
        } else {
            out += char(c);
        }
    }
    return out;
}

}  // namespace pf::dnssd

DNSServiceErrorType DNSServiceConstructFullName(char* fullName, const char* service, const char* regtype,
                                                const char* domain) {
    if (!fullName || !regtype) return kDNSServiceErr_BadParam;
    fullName[0] = 0;
    pf::dnssd::ServiceType type;
    std::string_view name = service ? service : "";
    // The limit applies to the raw name; escaping may make it longer.
    if (name.size() > pf::dnssd::kMaxInstanceNameBytes || !pf::dnssd::parseServiceType(regtype, &type) ||
        !type.subtypes.empty())
        return kDNSServiceErr_BadParam;
    std::string_view d = domain ? domain : "";
    if (d.empty()) d = "local.";
    std::string full;
    // "My Printer" with "_ipp._tcp" and no domain ends as "My\032Printer._ipp._tcp.local.";
    // without a name the result starts at the type.
    if (!name.empty()) full = pf::dnssd::escapeInstanceName(name) + ".";
    full += type.base + ".";
    full += d;
    if (full.back() != '.') full += '.';
    // An equal size is refused too, because the terminator needs a byte. The caller's buffer must
    // hold kDNSServiceMaxDomainName bytes.
    if (full.size() >= size_t(kDNSServiceMaxDomainName)) return kDNSServiceErr_BadParam;
    std::memcpy(fullName, full.c_str(), full.size() + 1);
    return kDNSServiceErr_NoError;
}
