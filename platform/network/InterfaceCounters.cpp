/*
 * Reads the kernel's interface table, adds hardware addresses from /sys, and picks a byte counter
 * by matching interface names against a type's patterns. Patterns set by the owner replace the
 * built-in ones and are guarded by _lock; they are copied out under it, so files are read without
 * holding it.
 */
#include "platform/network/InterfaceCounters.h"

#include "platform/network/NetworkStatistics.h"
#include "platform/network/SystemFiles.h"

#include <atomic>

namespace pf {
namespace {

std::atomic<InterfaceCounters*> installed{nullptr};

std::vector<std::string> builtInPatterns(const std::string& type) {
    if (type == "wifi") return {"wl*"};
    if (type == "wired") return {"en*", "eth*"};
    if (type == "mobile") return {"ww*"};
    return {};
}

// An interface name is a single path component of at most 15 bytes; anything else in the
// kernel's table is not looked up under /sys.
bool isPlainInterfaceName(const std::string& name) {
    // "." and ".." contain no slash but name directories, so they are refused separately.
    if (name.empty() || name.size() > 15 || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos;
}

}  // namespace

std::vector<InterfaceLink> InterfaceCounters::links() {
    std::vector<InterfaceLink> links;
    auto dev = SystemFiles::read("/proc/net/dev");
    if (!dev) return links;
    for (const auto& entry : NetworkStatistics::parseInterfaceTable(*dev)) {
        InterfaceLink link{entry.name, "", entry.bytesReceived, entry.bytesSent};
        if (isPlainInterfaceName(entry.name)) {
            if (auto address = SystemFiles::read("/sys/class/net/" + entry.name + "/address", 64)) {
                while (!address->empty() && (address->back() == '\n' || address->back() == ' ')) address->pop_back();
                if (*address != "00:00:00:00:00:00") link.hardwareAddress = *address;
            }
        }
        links.push_back(std::move(link));
    }
    return links;
}

std::optional<uint64_t> InterfaceCounters::receivedBytesForType(const std::string& type) {
    auto patterns = patternsForType(type);
    if (patterns.empty()) return std::nullopt;
    for (const auto& link : links()) {
        // Interface order decides, not pattern order: if eth0 is listed before enp3s0, "wired"
        // answers with eth0 although "en*" comes first.
        if (nameMatches(link.name, patterns)) return link.bytesReceived;
    }
    return std::nullopt;
}

void InterfaceCounters::setPatternsForType(const std::string& type, std::vector<std::string> patterns) {
    std::lock_guard lock(_lock);
    // Removing the old entry first keeps one per type; an empty list then leaves none, and
    // patternsForType() falls back to the built-in ones.
    std::erase_if(_patterns, [&](const auto& entry) { return entry.first == type; });
    if (!patterns.empty()) _patterns.emplace_back(type, std::move(patterns));
}

std::vector<std::string> InterfaceCounters::patternsForType(const std::string& type) const {
    std::lock_guard lock(_lock);
    for (const auto& [name, patterns] : _patterns) {
        if (name == type) return patterns;
    }
    return builtInPatterns(type);
}

bool InterfaceCounters::nameMatches(const std::string& name, const std::vector<std::string>& patterns) {
    for (const auto& pattern : patterns) {
        if (!pattern.empty() && pattern.back() == '*') {
            // "wl*" is compared as the prefix "wl", so "wlan0" matches, and "*" alone matches any
            // name. A star elsewhere is an ordinary character.
            if (name.starts_with(std::string_view(pattern).substr(0, pattern.size() - 1))) return true;
        } else if (name == pattern) {
            return true;
        }
    }
    return false;
}

InterfaceCounters& InterfaceCounters::shared() {
    static auto* system = new InterfaceCounters();
    InterfaceCounters* counters = installed.load();
    return counters ? *counters : *system;
}

void InterfaceCounters::setShared(InterfaceCounters* counters) { installed.store(counters); }

}  // namespace pf
