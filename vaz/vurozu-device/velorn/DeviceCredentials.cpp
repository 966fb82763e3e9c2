/*
 * Keeps one process-wide credential set behind a single mutex. Reads copy the whole set out under
 * the lock, so a caller's copy keeps its keys even after the stored set is cleared.
 */
#include "vaz/vurozu-device/velorn/DeviceCredentials.h"

#include <openssl/crypto.h>

#include <mutex>

namespace duzuraz::device {

namespace {

std::mutex& credentialsMutex() {
    static std::mutex mutex;
    return mutex;
}

DeviceCredentials& stored() {
    static DeviceCredentials credentials;
    return credentials;
}

// Emptying a container leaves its old bytes in memory, so they are overwritten first, while size()
// still covers them.
template <typename Container>
void wipe(Container& secret) {
    if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

}  // namespace

DeviceCredentials DeviceCredentials::current() {
    std::lock_guard guard(credentialsMutex());
    return stored();
}

void DeviceCredentials::clear() {
    std::lock_guard guard(credentialsMutex());
    DeviceCredentials& c = stored();
    wipe(c.ncf_kpe);
    wipe(c.ncf_kph);
    c.ncf_x509PemCert.clear();
    wipe(c.ncf_x509PrivKey);
    wipe(c.ncf_npTicket);
}

void DeviceCredentials::setForTesting(const DeviceCredentials& credentials) {
    std::lock_guard guard(credentialsMutex());
    stored() = credentials;
}

}  // namespace duzuraz::device
