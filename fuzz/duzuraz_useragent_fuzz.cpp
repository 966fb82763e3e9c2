// The facade's reading of the platform's user-agent text and of version texts for the user
// upgrade: any bytes, never a crash, and the software version text always composed.
#include "Duzuraz/Duzuraz.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    facade->setUserAgent(text);
    if (!facade->softwareVersion()) __builtin_trap();
    facade->setSwUpgradedFromVersion(text);
    (void)facade->upgradeUserForSWUpgrade();
    (void)Duzuraz::createEsnModelUdid(std::string("DZZELT-03-"), text, Duzuraz::hashUdid(text));
    return 0;
}
