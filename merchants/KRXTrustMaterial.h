#pragma once

#include "platform/base/Digest.h"

#include <optional>
#include <string>
#include <vector>

// The deployment's trust material, built into the program and never read from a setting: the
// vendor-bag signing key, the two capability tags its signatures cover, and the store's issuing
// authorities for signed URL bags. A box root whose store carries a CA of its own (one set up
// against local services) names its issuing authorities in its own trust material, which then
// stands in for the built-in ones.
namespace KRXTrustMaterial {

// The DER PKCS#1 RSAPublicKey that vendor-bag signatures verify against: the root's own when it
// has one, else the built-in one; empty while neither is supplied (every claim then fails).
pf::Bytes vendorBagPublicKey();
// Appended to a merchant identifier to form the message of a capability signature.
std::string storeClientCapabilityTag();
std::string cloudAccountCapabilityTag();
// DER certificates a store URL bag's chain must end at: the root's own when it has them, else
// the built-in ones; empty: no URL bag verifies.
std::vector<pf::Bytes> storeIssuingCertificates();

// Tests only: material of their own; nullopt goes back to what the program carries.
void setTrustMaterialForTesting(std::optional<pf::Bytes> vendorBagPublicKey,
                                std::optional<std::vector<pf::Bytes>> storeIssuingCertificates);

}  // namespace KRXTrustMaterial
