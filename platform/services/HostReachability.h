#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

// Whether a host can be reached now. Until the network services install the reachability
// service every answer is "cannot answer"; callers then go ahead and let the connection itself
// fail. Name lookups never run on the main thread.
namespace HostReachability {

inline constexpr uint32_t kReachable = 0x2;
inline constexpr uint32_t kConnectionRequired = 0x4;

// The reachability flags of `host`, or nullopt when the service cannot answer. Off the main
// thread the name is looked up now; on it the answer of the last check of that host is given
// (nullopt before one) and a new check is started.
std::optional<uint32_t> flagsForHost(std::string_view host);

// Looks the name up on a thread of its own and answers on the main run loop: kReachable when it
// resolves and the box has a route to the internet (or the host is this box), else 0.
void checkHost(const std::string& host, std::function<void(uint32_t flags)> done);

// The network services' start-up turns the service on.
void setServiceInstalled(bool installed);

// Tests fix the answer for every host (nullopt goes back to asking the service).
void setFlagsForTesting(std::optional<uint32_t> flags);
// Tests look names up their own way (empty restores the system's resolver); it answers whether
// the name resolved and, for a loopback answer, `isLocal`.
void setResolverForTesting(std::function<bool(const std::string& host, bool* isLocal)> resolver);

}  // namespace HostReachability
}  // namespace pf
