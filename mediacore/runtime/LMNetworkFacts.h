#pragma once

#include <cstdint>

// Facts about the box's network that the runtime needs before the network layer runs. The
// network layer installs its own source when it starts; until then the address is all zeros.
class LMNetworkFacts {
public:
    virtual ~LMNetworkFacts() = default;
    // The box's network hardware address in the first six bytes of eight (the rest zero).
    virtual void hardwareAddress(uint8_t address[8]);
};

// Installs facts (null restores the built-in ones); the caller keeps them alive.
void LMSetNetworkFacts(LMNetworkFacts* facts);
LMNetworkFacts& LMCurrentNetworkFacts();
