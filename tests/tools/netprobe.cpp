// Prints what the network and power layers read of this machine; it changes nothing.
//
//     netprobe interfaces   every interface with its IPv4 address, link state and received bytes
//     netprobe thermal      the thermal level of the hottest zone

#include "platform/network/InterfaceCounters.h"
#include "platform/network/NetworkStatistics.h"
#include "platform/services/KRXPowerManager.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <map>
#include <net/if.h>
#include <string>

namespace {

int printInterfaces() {
    std::map<std::string, std::pair<std::string, bool>> addresses;  // name → IPv4, running
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            auto& [address, running] = addresses[entry->ifa_name];
            running = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
            if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET && address.empty()) {
                char text[INET_ADDRSTRLEN] = {};
                inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
                address = text;
            }
        }
        freeifaddrs(list);
    }
    for (const auto& link : pf::InterfaceCounters::shared().links()) {
        const auto& [address, running] = addresses[link.name];
        std::printf("%-16s %-15s %-5s %-17s received %llu bytes\n", link.name.c_str(),
                    address.empty() ? "-" : address.c_str(), running ? "up" : "down",
                    link.hardwareAddress.empty() ? "-" : link.hardwareAddress.c_str(),
                    static_cast<unsigned long long>(link.bytesReceived));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "interfaces") == 0) return printInterfaces();
    if (argc == 2 && std::strcmp(argv[1], "thermal") == 0) {
        std::printf("thermal level %d\n", KRXPowerManager::updateThermalLevel());
        return 0;
    }
    std::fprintf(stderr, "usage: netprobe interfaces | thermal\n");
    return 2;
}
