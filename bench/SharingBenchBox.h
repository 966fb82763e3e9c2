#pragma once

// What the sharing benchmarks' box needs before its server starts: a root of its own with a
// program bundle, a device name, the main loop turned until a condition holds, and the session
// a DAAP login answers.

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "radio/service/PFDeviceInterface.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace vbench {

class BenchDevice final : public PFDeviceInterface {
public:
    BenchDevice() { setShared(this); }
    std::string hwDeviceName() override { return "Bench Box"; }
};

// `pattern` ends in "XXXXXX"; the folder becomes the box root, with the program's bundle in it.
inline void makeBoxRootWithBundle(std::string pattern) {
    if (!::mkdtemp(pattern.data())) std::abort();
    ::setenv("VIMMERA_ROOT", pattern.c_str(), 1);
    const std::string bundle = pattern + "/bundle";
    (void)pf::createDirectory(bundle, true);
    std::ofstream(bundle + "/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>PFBundleVersion</key>"
           "<string>7.1.0</string></dict></plist>\n";
    pf::Bundle::setMainBundlePath(bundle);
}

inline void pumpUntil(const std::function<bool()>& done) {
    while (!done()) pf::RunLoop::main()->runOnce(0.001);
}

// The session id of a DAAP login answer ('mlid'); stops the benchmark when there is none.
inline std::string loginSessionID(const std::string& login) {
    const size_t at = login.find("mlid");
    if (at == std::string::npos || login.size() < at + 12) std::abort();
    uint32_t id = 0;
    for (int i = 0; i < 4; ++i) id = id << 8 | uint8_t(login[at + 8 + size_t(i)]);
    return std::to_string(id);
}

}  // namespace vbench
