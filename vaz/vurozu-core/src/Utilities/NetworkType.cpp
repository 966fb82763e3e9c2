#include "vaz/vurozu-core/src/Utilities/NetworkType.h"

#include "vaz/vurozu-core/src/Utilities/StringTokenizer.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace duzuraz::util {

NetworkType::InterfaceMap NetworkType::constructInterfaceMap() {
    mInterfaces.clear();
    obtainAllInterfaces();
    obtainAllWirelessInterfaces();
    return mInterfaces;
}

void NetworkType::obtainAllInterfaces() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return;
    char buffer[1024];
    ifconf configuration{};
    configuration.ifc_len = sizeof buffer;
    configuration.ifc_buf = buffer;
    if (ioctl(fd, SIOCGIFCONF, &configuration) == 0) {
        const size_t count = static_cast<size_t>(configuration.ifc_len) / sizeof(ifreq);
        for (size_t i = 0; i < count; ++i) {
            ifreq entry;
            std::memcpy(&entry, buffer + i * sizeof(ifreq), sizeof entry);
            if (entry.ifr_addr.sa_family != AF_INET) continue;
            sockaddr_in address;
            std::memcpy(&address, &entry.ifr_addr, sizeof address);
            char dotted[INET_ADDRSTRLEN] = {};
            if (!inet_ntop(AF_INET, &address.sin_addr, dotted, sizeof dotted)) continue;
            const std::string name(entry.ifr_name, strnlen(entry.ifr_name, IFNAMSIZ));
            mInterfaces.emplace(name, InterfaceInfo{dotted, "wired"});  // the first address wins
        }
    }
    close(fd);
}

void NetworkType::obtainAllWirelessInterfaces() {
    std::ifstream file(mWirelessPath);
    if (!file) return;
    std::string line;
    for (int header = 0; header < 2; ++header)
        if (!std::getline(file, line)) return;
    while (std::getline(file, line)) {
        std::vector<std::string> tokens;
        StringTokenizer::tokenize(line, tokens, ":");
        if (tokens.empty()) continue;
        std::string name = tokens[0];
        TrimSpaces(name);
        auto it = mInterfaces.find(name);
        if (it != mInterfaces.end()) it->second.type = "wifi";
    }
}

void NetworkType::TrimSpaces(std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    const size_t last = text.find_last_not_of(" \t");
    text = text.substr(first, last - first + 1);
}

}  // namespace duzuraz::util
