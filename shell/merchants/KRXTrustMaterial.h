#pragma once

#include "platform/base/Digest.h"

#include <optional>
#include <string>
#include <vector>

// The deployment's trust material, built into the program and never read from a file or a
// setting: the vendor-bag signing key, the two capability tags its signatures cover, and the
// store's issuing authorities for signed URL bags.
namespace KRXTrustMaterial {

// The DER PKCS#1 RSAPublicKey that vendor-bag signatures verify against; empty while the
// deployment has supplied none (every claim then fails).
pf::Bytes vendorBagPublicKey();
// Appended to a merchant identifier to form the message of a capability signature.
std::string storeClientCapabilityTag();
std::string cloudAccountCapabilityTag();
// DER certificates a store URL bag's chain must end at; empty: no URL bag verifies.
std::vector<pf::Bytes> storeIssuingCertificates();

// Tests only: material of their own; nullopt goes back to what the program carries.
void setTrustMaterialForTesting(std::optional<pf::Bytes> vendorBagPublicKey,
                                std::optional<std::vector<pf::Bytes>> storeIssuingCertificates);

}  // namespace KRXTrustMaterial
