// Prints the IP configuration and the network statistics the settings read of this machine;
// it changes nothing.
//
//     netconfig show    both interfaces as the IP configuration reads them
//     netconfig stats   the TCP and IP counters of the statistics monitor

#include "platform/foundation/RunLoop.h"
#include "platform/network/SystemNetworkConfigurationStore.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/network/KRXNetworkStatisticsMonitor.h"

#include <cstdio>
#include <cstring>

namespace {

int show() {
    (void)pf::RunLoop::main();
    // No writer: nothing reaches the machine's network manager.
    pf::SystemNetworkConfigurationStore store;
    pf::NetworkConfigurationStore::setShared(&store);
    std::printf("%s\n", GXIPConfiguration::currentConfiguration()->description().c_str());
    pf::NetworkConfigurationStore::setShared(nullptr);
    return 0;
}

int stats() {
    auto monitor = pf::make<KRXNetworkStatisticsMonitor>();
    monitor->setShouldIncludeIPStats(true);
    monitor->setShouldIncludeInterfaceStats(true);
    monitor->gatherStats();
    for (const pf::Value& statistics : {monitor->tcpStatistics(), monitor->ipStatistics()})
        for (const auto& key : statistics.allKeys())
            std::printf("%-40s %lld\n", key.c_str(), static_cast<long long>(statistics[key].intValue()));
    std::printf("%-40s %llu\n", "bytesReceived", static_cast<unsigned long long>(monitor->bytesReceived()));
    std::printf("%-40s %llu\n", "bytesSent", static_cast<unsigned long long>(monitor->bytesSent()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "show") == 0) return show();
    if (argc == 2 && std::strcmp(argv[1], "stats") == 0) return stats();
    std::fprintf(stderr, "usage: netconfig show | stats\n");
    return 2;
}
