#pragma once

#include "vaz/vurozu-core/src/Logging/Log.h"

#include <cstdint>
#include <string>

namespace duzuraz::http {

// What one connection attempt of the ranged reader measured, and the "dlreq" record made of it.
// Numbers are -1 and texts empty while not measured; such fields add no tag.
class ConnectionStatData {
public:
    ConnectionStatData() { reset(); }

    // Clears the measurements; the last record stays.
    void reset();
    void logDlreq();
    DURAdiroz::Log::Message getDlreq() const { return dlreq; }

    int64_t cdnId;
    std::string downloadId;
    std::string downloadType;
    std::string url1;
    std::string url2;
    std::string ip1;
    std::string ip2;
    int64_t rtt1;
    int64_t rtt2;
    std::string range;
    int64_t httpErr;
    std::string nwErr;
    int64_t tresp;
    int64_t brecv;
    int64_t trecv;
    DURAdiroz::Log::Message dlreq;
};

}  // namespace duzuraz::http
