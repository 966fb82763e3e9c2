#include "vaz/vurozu-core/src/Utilities/SocketManager.h"

#include <arpa/inet.h>

namespace duzuraz::util {

uint32_t SocketManager::stringToIp(const std::string& text) {
    in_addr address{};
    if (text.empty() || inet_pton(AF_INET, text.c_str(), &address) != 1) return 0;
    return ntohl(address.s_addr);
}

}  // namespace duzuraz::util
