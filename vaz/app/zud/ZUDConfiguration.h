#pragma once

#include <cstdint>
#include <string>

namespace duzuraz::zud {

// The bridge's process-wide settings, with defaults; an embedding program may assign them before
// the bridge is launched. The ZADO URL and CA file come from the host each time they are asked.
class ZUDConfiguration {
public:
    static int32_t sCompatibility;
    static std::string sZadoServerUrl;
    static std::string sZadoCAFile;
    static std::string sTraceAreas;
    static std::string sUIUrl;
    static std::string sQueryString;
    static std::string sUIBootUrl;
    // The running box names no log file: the client's records reach the box's own log through the
    // console sink; an embedding program that wants them in a file of their own names it here.
    static std::string sLogFile;
    static int32_t sConsoleSinkLogLevel;

    // The boot URL of the local control, which the interface is handed; it is never fetched here.
    static constexpr const char* kLocalControlBootUrl = "http://uiboot.duzuraz.com/uiboot";

    // False, with a warning through ZUDApplication::log, while the URL or the CA file is empty.
    static bool isValid();
    // "3.1sm" for compatibility 0, "3.0.0" for 1, else "".
    static std::string getCompatibilityString();
    // From the host (default: the library's ZADO URL), stored and returned.
    static std::string getZadoServerUrl();
    static std::string getZadoCAFile();
    static std::string getUIUrl();
    static std::string getUIBootUrl();
};

}  // namespace duzuraz::zud
