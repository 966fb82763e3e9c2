#pragma once

#include "platform/base/Value.h"

// Checks the signed form of a store URL bag ({"bag", "certs", "signature"}) and answers the bag
// dictionary it carries, or null when the bag cannot be trusted. The program installs one; with
// none, no bag is ever accepted.
class QVURLBagVerifier {
public:
    virtual ~QVURLBagVerifier() = default;
    virtual pf::Value urlBagFromStoreBag(const pf::Value& signedBag) = 0;
};
