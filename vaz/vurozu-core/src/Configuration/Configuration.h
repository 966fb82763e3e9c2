#pragma once

#include "vaz/vurozu-core/src/Configuration/TransientConfiguration.h"

#include <cstdint>
#include <memory>
#include <string>

namespace duzuraz::config {

// The persistent configuration: the transient store loaded from and written to the system
// control, each map guarded by a checksum, the plain one stamped with a write count and version.
class Configuration : public TransientConfiguration {
public:
    static std::shared_ptr<Configuration> getInstance();
    // Writes what is still unwritten, then drops the instance; a later getInstance loads afresh.
    static void cleanup();

    ~Configuration() override = default;

    void initialize() override;
    void load(Map& plain, Map& secure) override;
    void store(Map& plain, Map& secure) override;

    // Base64 of the MD5 of every key and value, in key order, with nothing between them.
    static std::string calculateChecksum(const Map& entries);
    // A stored checksum of this text lets a map, edited by hand on a test box, load unverified.
    // It can never be a Base64 MD5 digest (24 characters ending in "==").
    static constexpr const char* kChecksumBypass = "UNVERIFIED";

    uint32_t writeCount();

private:
    Configuration() = default;
    static std::shared_ptr<Configuration> createSingleton();
    static void verify(Map& entries);

    uint32_t mWriteCount = 0;
};

}  // namespace duzuraz::config
