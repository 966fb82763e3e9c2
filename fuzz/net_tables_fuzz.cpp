// The kernel's network tables (/proc/net/snmp and netstat, dev, route) from any bytes: reading
// never crashes, and every interface and route read has a name.
#include "platform/base/Check.h"
#include "platform/network/NetworkStatistics.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    (void)pf::NetworkStatistics::parseCounterTable(text);
    for (const auto& interface : pf::NetworkStatistics::parseInterfaceTable(text)) PF_CHECK(!interface.name.empty());
    for (const auto& route : pf::NetworkStatistics::parseRouteTable(text)) PF_CHECK(!route.interfaceName.empty());
    return 0;
}
