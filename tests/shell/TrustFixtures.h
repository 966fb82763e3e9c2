#pragma once

#include "platform/base/Digest.h"

#include <string>

namespace vtest {

// Keys, signatures and certificates made with the openssl tool in a folder of their own, as a
// deployment would make its trust material. The folder is removed afterwards.
class TrustFixtures {
public:
    TrustFixtures();
    ~TrustFixtures();
    TrustFixtures(const TrustFixtures&) = delete;
    TrustFixtures& operator=(const TrustFixtures&) = delete;

    // The DER PKCS#1 RSAPublicKey of the vendor-bag key (made on first use).
    pf::Bytes vendorBagPublicKey();
    // An RSASSA-PKCS1-v1_5 SHA-1 signature of `message` by the vendor-bag key, or by another key.
    pf::Bytes signWithVendorBagKey(const std::string& message);
    pf::Bytes signWithOtherKey(const std::string& message);

    // A CA named `name` and a leaf it issued for signing (made on first use of the name).
    pf::Bytes authorityCertificate(const std::string& name);
    pf::Bytes leafCertificate(const std::string& authority, bool allowedToSign = true);
    pf::Bytes signWithLeafKey(const std::string& authority, const std::string& message, bool allowedToSign = true);

    // The DER form of a PEM certificate file.
    pf::Bytes derOfPEMCertificate(const std::string& pemPath);

    const std::string& folder() const { return _folder; }

private:
    std::string path(const std::string& name) const { return _folder + "/" + name; }
    void makeKey(const std::string& name);
    void makeAuthority(const std::string& name);
    void makeLeaf(const std::string& authority, bool allowedToSign);
    pf::Bytes sign(const std::string& keyName, const std::string& message);

    std::string _folder;
};

pf::Bytes readBytes(const std::string& path);

}  // namespace vtest
