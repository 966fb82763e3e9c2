#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-core/src/RODO/ICipherContext.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace duzuraz::crypto {

class ICryptoSigner;

// Chooses, for one exchange, the key that encrypts and the signer that authenticates, from the
// account's ticket and keys, the ephemeral keys of a provisioning exchange and the device's
// authentication type; and keeps the current account's keys in memory and in its per-user
// configuration ("Kce", "Kch").
//
// Lock order: the configuration lock, then the factory mutex. The account switch and the
// authentication helpers already hold the configuration lock when they get here, so every
// operation takes it first as well.
class RodoCryptoFactory {
public:
    using Bytes = std::vector<uint8_t>;
    using Context = std::pair<std::shared_ptr<ICipherContext>, std::shared_ptr<ICryptoSigner>>;

    RodoCryptoFactory() = delete;

    // Loads the account keys and forgets any stored ephemeral key. Runs before other threads use
    // the factory.
    static DZErrors init();
    static void cleanup();

    // The cipher may be empty (no key for this kind of device); the signer never is. Throws
    // rodo::OpenSSLException when the device certificate cannot be read.
    static Context cryptContext(ICipherContext::Spec spec, const Bytes& ticket, const Bytes& encryptionKey,
                                const Bytes& hmacKey);
    // Empty vectors clear a pair.
    static void setKeys(const Bytes& encryptionKey, const Bytes& hmacKey);
    static void setEphemeralKeys(const Bytes& encryptionKey, const Bytes& hmacKey);
    static void getKeys(Bytes& encryptionKey, Bytes& hmacKey);
    // For tests and diagnostics.
    static void getEphemeralKeys(Bytes& encryptionKey, Bytes& hmacKey);

private:
    static std::shared_ptr<ICryptoSigner> createSigner(const Bytes& ticket, const Bytes& hmacKey);
};

}  // namespace duzuraz::crypto
