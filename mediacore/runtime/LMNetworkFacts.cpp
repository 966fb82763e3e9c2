#include "mediacore/runtime/LMNetworkFacts.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<LMNetworkFacts*> installed{nullptr};

LMNetworkFacts& builtIn() {
    static LMNetworkFacts* facts = new LMNetworkFacts();
    return *facts;
}
}  // namespace

void LMNetworkFacts::hardwareAddress(uint8_t address[8]) { std::memset(address, 0, 8); }

void LMSetNetworkFacts(LMNetworkFacts* facts) { installed.store(facts); }

LMNetworkFacts& LMCurrentNetworkFacts() {
    LMNetworkFacts* facts = installed.load();
    return facts ? *facts : builtIn();
}
