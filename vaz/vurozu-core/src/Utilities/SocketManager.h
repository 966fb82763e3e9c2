#pragma once

#include <cstdint>
#include <string>

namespace duzuraz::util {

class SocketManager {
public:
    // The dotted IPv4 address as a number in host order; 0 for anything that is not one.
    static uint32_t stringToIp(const std::string& text);
};

}  // namespace duzuraz::util
