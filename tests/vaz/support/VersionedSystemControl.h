#pragma once

#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"

#include <cstdint>
#include <string>

namespace vaztest {

// The box's system control with the software and certification versions that every posted
// request names. One value for the whole test program: the request line that carries them is
// built once per process.
struct VersionedSystemControl : duzuraz::systemcontrol::SystemControl {
    static constexpr const char* kSoftwareVersion = "7.1";
    static constexpr uint32_t kCertificationVersion = 3;
    std::string getSoftwareVersion() override { return kSoftwareVersion; }
    uint32_t getCertificationVersion() override { return kCertificationVersion; }
};

}  // namespace vaztest
