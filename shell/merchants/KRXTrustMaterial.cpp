#include "shell/merchants/KRXTrustMaterial.h"

#include <mutex>

namespace KRXTrustMaterial {
namespace {

// A deployment puts its 270-byte key here.
constexpr unsigned char kVendorBagPublicKey[] = {0};
constexpr size_t kVendorBagPublicKeyLength = 0;

// A deployment lists its issuing authorities' DER certificates here.
const std::vector<pf::Bytes>& builtInIssuingCertificates() {
    static const std::vector<pf::Bytes> certificates;
    return certificates;
}

constexpr const char* kStoreClientCapabilityTag = "com.zelto.vimmera.capability.store-client";
constexpr const char* kCloudAccountCapabilityTag = "com.zelto.vimmera.capability.cloud-account";

std::mutex& testLock() {
    static std::mutex lock;
    return lock;
}
std::optional<pf::Bytes>& testKey() {
    static std::optional<pf::Bytes> key;
    return key;
}
std::optional<std::vector<pf::Bytes>>& testCertificates() {
    static std::optional<std::vector<pf::Bytes>> certificates;
    return certificates;
}

}  // namespace

pf::Bytes vendorBagPublicKey() {
    std::lock_guard guard(testLock());
    if (testKey()) return *testKey();
    return pf::Bytes(kVendorBagPublicKey, kVendorBagPublicKey + kVendorBagPublicKeyLength);
}

std::string storeClientCapabilityTag() { return kStoreClientCapabilityTag; }
std::string cloudAccountCapabilityTag() { return kCloudAccountCapabilityTag; }

std::vector<pf::Bytes> storeIssuingCertificates() {
    std::lock_guard guard(testLock());
    if (testCertificates()) return *testCertificates();
    return builtInIssuingCertificates();
}

void setTrustMaterialForTesting(std::optional<pf::Bytes> key, std::optional<std::vector<pf::Bytes>> certificates) {
    std::lock_guard guard(testLock());
    testKey() = std::move(key);
    testCertificates() = std::move(certificates);
}

}  // namespace KRXTrustMaterial
