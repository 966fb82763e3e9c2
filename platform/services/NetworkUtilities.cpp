#include "platform/services/NetworkUtilities.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/network/NetworkConfigurationStore.h"
#include "platform/services/KRXPhysicalNetwork.h"

#include <fstream>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <sstream>
#include <string>

namespace pf {
namespace {

std::mutex overrideLock;
std::optional<bool> physicalOverride;
std::optional<bool> internetOverride;

bool systemHasRunningInterface() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        unsigned flags = entry->ifa_flags;
        found = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return found;
}

// /proc/net/route lists one route per line: interface, destination (hex), gateway, ...; the
// default route has destination 00000000.
bool systemHasDefaultRoute() {
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);  // header
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string interface, destination;
        if (fields >> interface >> destination && destination == "00000000") return true;
    }
    return false;
}

// With a configuration store installed the answers are the store's: the box's wired and
// wireless interfaces only; before that, any interface of the machine.
bool storeHasActiveInterface(bool needsRouter) {
    auto& store = NetworkConfigurationStore::shared();
    for (int interface : {kNetworkInterfaceWired, kNetworkInterfaceWireless}) {
        NetworkInterfaceState state = store.interfaceState(interface);
        if (state.isActive() && (!needsRouter || !state.router.empty())) return true;
    }
    return false;
}

std::mutex lastAnswerLock;
std::optional<std::pair<bool, bool>> lastAnswer;

}  // namespace

bool NetworkUtilities::isPhysicalNetworkAvailable() {
    {
        std::lock_guard lock(overrideLock);
        if (physicalOverride) return *physicalOverride;
    }
    if (NetworkConfigurationStore::hasShared()) return storeHasActiveInterface(false);
    return systemHasRunningInterface();
}

bool NetworkUtilities::isInternetAvailable() {
    {
        std::lock_guard lock(overrideLock);
        if (internetOverride) return *internetOverride;
    }
    if (NetworkConfigurationStore::hasShared()) return storeHasActiveInterface(true);
    return isPhysicalNetworkAvailable() && systemHasDefaultRoute();
}

void NetworkUtilities::configurationDidChange() {
    std::pair<bool, bool> now{isPhysicalNetworkAvailable(), isInternetAvailable()};
    bool physicalChanged = false;
    {
        std::lock_guard lock(lastAnswerLock);
        if (lastAnswer == now) return;
        physicalChanged = !lastAnswer || lastAnswer->first != now.first;
        lastAnswer = now;
    }
    auto center = NotificationCenter::defaultCenter();
    if (physicalChanged) center->postNotificationNameObject(kKRXPhysicalNetworkStateChanged, nullptr);
    center->postNotificationNameObject(kNetworkAvailabilityChangedNotification, nullptr);
}

void NetworkUtilities::setAvailabilityForTesting(std::optional<bool> physical,
                                                 std::optional<bool> internet) {
    {
        std::lock_guard lock(overrideLock);
        physicalOverride = physical;
        internetOverride = internet;
    }
    NotificationCenter::defaultCenter()->postNotificationNameObject(
        kNetworkAvailabilityChangedNotification, nullptr);
}

}  // namespace pf
