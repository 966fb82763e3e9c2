/*
 * Answers which key and certificates signatures are checked against. Both lookups try their
 * sources in the same order: material set for tests, then the file named by the box root, then
 * what is built in. The first source that is present decides, even when it yields nothing, so an
 * unreadable root file leads to an empty result and not to the built-in material.
 */
#include "merchants/KRXTrustMaterial.h"

#include "platform/foundation/FileSystem.h"
#include "platform/prefs/ServicePreferences.h"
#include "platform/services/KRXLog.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <mutex>

namespace KRXTrustMaterial {
namespace {

// A deployment puts its 270-byte key here.
constexpr unsigned char kVendorBagPublicKey[] = {0};
// This length, not the size of the array, decides how many bytes vendorBagPublicKey copies, so the
// two must change together.
constexpr size_t kVendorBagPublicKeyLength = 0;

// A deployment lists its issuing authorities' DER certificates here.
const std::vector<pf::Bytes>& builtInIssuingCertificates() {
    static const std::vector<pf::Bytes> certificates;
    return certificates;
}

constexpr const char* kStoreClientCapabilityTag = "com.zelto.vimmera.capability.store-client";
constexpr const char* kCloudAccountCapabilityTag = "com.zelto.vimmera.capability.cloud-account";

// Guards both test overrides below.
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

// Every certificate of the PEM file, as DER.
std::vector<pf::Bytes> certificatesInPEMFile(const std::string& path) {
    std::vector<pf::Bytes> certificates;
    auto text = pf::readTextFile(path);
    if (!text) return certificates;
    // The BIO reads from the text's own memory without copying it, so the text must outlive it.
    BIO* bio = BIO_new_mem_buf(text->data(), int(text->size()));
    if (!bio) return certificates;
    // Reading stops at the end of the file or at the first entry that does not parse; certificates
    // before that point are kept.
    while (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        unsigned char* der = nullptr;
        // With a null pointer passed in, i2d_X509 allocates the buffer, which is why it is freed
        // below.
        int length = i2d_X509(certificate, &der);
        if (length > 0) certificates.emplace_back(der, der + length);
        OPENSSL_free(der);
        X509_free(certificate);
    }
    BIO_free(bio);
    return certificates;
}

}  // namespace

pf::Bytes vendorBagPublicKey() {
    {
        std::lock_guard guard(testLock());
        // An empty key set by a test still counts as set and is returned; only nullopt falls
        // through to the next source.
        if (testKey()) return *testKey();
    }
    // A root set up against its own store names the key that store signs vendor bags with.
    std::string rootKey = pf::services::rootTrustFile(pf::services::kRootVendorBagSigningKey);
    if (rootKey.empty()) return pf::Bytes(kVendorBagPublicKey, kVendorBagPublicKey + kVendorBagPublicKeyLength);
    std::optional<pf::Bytes> key = pf::readFile(rootKey);
    if (!key || key->empty()) _KRXLog(3, kKRXSystemLog, "No key in the root's vendor-bag signing key %@", rootKey);
    return key ? *key : pf::Bytes();
}

std::string storeClientCapabilityTag() { return kStoreClientCapabilityTag; }
std::string cloudAccountCapabilityTag() { return kCloudAccountCapabilityTag; }

std::vector<pf::Bytes> storeIssuingCertificates() {
    {
        std::lock_guard guard(testLock());
        if (testCertificates()) return *testCertificates();
    }
    std::string rootIssuers = pf::services::rootTrustFile(pf::services::kRootStoreIssuers);
    if (rootIssuers.empty()) return builtInIssuingCertificates();
    std::vector<pf::Bytes> certificates = certificatesInPEMFile(rootIssuers);
    if (certificates.empty()) _KRXLog(3, kKRXSystemLog, "No certificate in the root's store issuers %@", rootIssuers);
    return certificates;
}

// Replaces both overrides under one lock, so passing nullopt for one of them drops what an earlier
// call had set for it.
void setTrustMaterialForTesting(std::optional<pf::Bytes> key, std::optional<std::vector<pf::Bytes>> certificates) {
    std::lock_guard guard(testLock());
    testKey() = std::move(key);
    testCertificates() = std::move(certificates);
}

}  // namespace KRXTrustMaterial
