#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// One interface with a link-level address, as the kernel lists it.
struct InterfaceLink {
    std::string name;
    std::string hardwareAddress;  // "aa:bb:cc:dd:ee:ff"; empty for loopback and tunnels
    uint64_t bytesReceived = 0;
    uint64_t bytesSent = 0;
};

// The received-byte counters of the box's kinds of network: "wifi", "wired" and "mobile", each
// found by interface-name patterns ("wl*"; "en*" and "eth*"; "ww*" unless set). Reads
// /proc/net/dev and /sys/class/net under SystemFiles' root. Any thread.
class InterfaceCounters {
public:
    virtual ~InterfaceCounters() = default;

    virtual std::vector<InterfaceLink> links();
    // The received bytes of the first interface (in the kernel's order) whose name matches the
    // type's patterns; nullopt for an unknown type or when nothing matches.
    virtual std::optional<uint64_t> receivedBytesForType(const std::string& type);

    // A pattern is a whole name ("lo") or a prefix ending in '*' ("dummy*"); an empty list restores the
    // built-in ones.
    void setPatternsForType(const std::string& type, std::vector<std::string> patterns);
    std::vector<std::string> patternsForType(const std::string& type) const;
    static bool nameMatches(const std::string& name, const std::vector<std::string>& patterns);

    static InterfaceCounters& shared();
    static void setShared(InterfaceCounters* counters);  // Left empty on the box: a test's counters stand in here; without them the system's are read.

private:
    mutable std::mutex _lock;
    std::vector<std::pair<std::string, std::vector<std::string>>> _patterns;
};

}  // namespace pf
