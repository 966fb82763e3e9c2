#include "platform/services/HostReachability.h"

#include <mutex>

namespace pf::HostReachability {
namespace {
std::mutex testMutex;
std::optional<uint32_t> testFlags;
}  // namespace

std::optional<uint32_t> flagsForHost(std::string_view host) {
    std::lock_guard lock(testMutex);
    return testFlags;
}

void setFlagsForTesting(std::optional<uint32_t> flags) {
    std::lock_guard lock(testMutex);
    testFlags = flags;
}

}  // namespace pf::HostReachability
