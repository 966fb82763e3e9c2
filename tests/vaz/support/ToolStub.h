#pragma once

#include "tests/vaz/support/ZadoStub.h"
#include "VimmeraBuildPaths.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#ifndef VAZ_STANDINS
#error "VAZ_STANDINS names the stand-ins' folder"
#endif

namespace vaztest {

// The device's keys of a registration made before the by-hand tools run: fixed, so that a
// service can be told them (the stand-in: its "credentials" command).
inline std::vector<uint8_t> toolKey(size_t size, uint8_t seed) {
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(seed + 7 * i);
    return out;
}
inline std::vector<uint8_t> toolEncryptionKey() { return toolKey(16, 1); }
inline std::vector<uint8_t> toolHmacKey() { return toolKey(32, 2); }

// The control service's stand-in of a by-hand tool, on 127.0.0.1 with certificates made in `work`
// (their CA in work/ca.pem), knowing the tool keys; null when it could not start.
inline std::unique_ptr<ZadoStub> startToolStub(const std::string& work, const std::string& caName) {
    const std::string make = "python3 -c 'import sys; sys.path.insert(0, \"" VAZ_STANDINS
                             "\"); import standin; standin.make_test_certificates(sys.argv[1], sys.argv[2])' '" +
                             work + "' '" + caName + "'";
    if (std::system(make.c_str()) != 0) return nullptr;
    auto stub = std::make_unique<ZadoStub>(work + "/server.pem", work + "/server.key");
    if (!stub->running()) return nullptr;
    stub->addCredentials(toolEncryptionKey(), toolHmacKey());
    return stub;
}

}  // namespace vaztest
