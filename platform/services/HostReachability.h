#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pf {

// Whether a host can be reached now, as the box's reachability service tells it. Until the box
// has such a service every answer is "cannot answer"; callers then go ahead and let the
// connection itself fail.
namespace HostReachability {

inline constexpr uint32_t kReachable = 0x2;
inline constexpr uint32_t kConnectionRequired = 0x4;

// The reachability flags of `host`, or nullopt when the service cannot answer.
std::optional<uint32_t> flagsForHost(std::string_view host);

// Tests fix the answer for every host (nullopt goes back to asking the service).
void setFlagsForTesting(std::optional<uint32_t> flags);

}  // namespace HostReachability
}  // namespace pf
