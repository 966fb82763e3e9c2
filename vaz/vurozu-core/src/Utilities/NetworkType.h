#pragma once

#include <map>
#include <string>

namespace duzuraz::util {

// The device's network interfaces as the service is told of them.
class NetworkType {
public:
    struct InterfaceInfo {
        std::string address;  // dotted IPv4
        std::string type;     // "wired" or "wifi"
    };
    using InterfaceMap = std::map<std::string, InterfaceInfo>;

    InterfaceMap constructInterfaceMap();
    void obtainAllInterfaces();
    void obtainAllWirelessInterfaces();
    static void TrimSpaces(std::string& text);

    // Where the wireless list is read; tests point it elsewhere.
    void setWirelessPath(const std::string& path) { mWirelessPath = path; }

private:
    InterfaceMap mInterfaces;
    std::string mWirelessPath = "/proc/net/wireless";
};

}  // namespace duzuraz::util
