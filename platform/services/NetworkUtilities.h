#pragma once

#include <optional>

namespace pf {

// Posted on the thread that noticed the change, with no object, when either answer below may
// have changed.
inline constexpr const char* kNetworkAvailabilityChangedNotification =
    "PFNetworkAvailabilityChangedNotification";

// The box services framework's network tests. Any thread.
namespace NetworkUtilities {

// Some interface other than loopback is up and running.
bool isPhysicalNetworkAvailable();
// The physical network is up and the routing table has a default route.
bool isInternetAvailable();

// Called on the main thread after the configuration store changed: a change of either answer
// posts kNetworkAvailabilityChangedNotification, of the physical one also
// kKRXPhysicalNetworkStateChanged.
void configurationDidChange();

// Tests fix the answers (nullopt goes back to asking the system); each call posts
// kNetworkAvailabilityChangedNotification.
void setAvailabilityForTesting(std::optional<bool> physical, std::optional<bool> internet);

}  // namespace NetworkUtilities
}  // namespace pf
