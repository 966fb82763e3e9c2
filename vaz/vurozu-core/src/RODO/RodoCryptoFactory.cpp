/*
 * Keeps the account and ephemeral key pairs in one process-wide state and builds a cipher and a
 * signer from them for each exchange. A ticket selects the account keys or the caller's; without
 * one, the device's authentication type decides between device credentials and ephemeral keys. The
 * account pair is also written to the configuration as Base64, from which init reloads it.
 * cryptContext holds both locks while it calls createSigner, which reads the shared state without
 * locking.
 */
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"

#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/RODO/Cipher.h"
#include "vaz/vurozu-core/src/RODO/CryptoSignerECCLink.h"
#include "vaz/vurozu-core/src/RODO/CryptoSignerHmac.h"
#include "vaz/vurozu-core/src/RODO/CryptoSignerPK.h"
#include "vaz/vurozu-core/src/RODO/PublicKey.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"
#include "vaz/vurozu-device/velorn/DeviceCredentials.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <openssl/crypto.h>

namespace duzuraz::crypto {

using config::Configuration;
using config::UserKeys;
using DURAdiroz::ScopedLock;
using Bytes = RodoCryptoFactory::Bytes;

namespace {

// The authentication types the service knows, by the name they announce.
enum AuthenticationType : uint32_t { PSK = 0, DuzurazID = 1, X509 = 2, ESNH = 3, ECCLink = 4, NPTicket = 5 };

// An encryption key and an HMAC key that are replaced and wiped together, so that a new half is
// never paired with an old one.
struct KeyPair {
    Bytes encryption;
    Bytes hmac;

    // The old pair is wiped before the new one is copied, so the arguments must not refer to this
    // pair's own vectors: they would be empty by then.
    void assign(const Bytes& encryptionKey, const Bytes& hmacKey) {
        wipe();
        encryption = encryptionKey;
        hmac = hmacKey;
    }
    void wipe() {
        for (Bytes* key : {&encryption, &hmac}) {
            // Must come before clear, which only sets the size to 0 and leaves the bytes in the
            // buffer. OPENSSL_cleanse is used because a plain memset on memory about to be dropped
            // may be optimised away.
            if (!key->empty()) OPENSSL_cleanse(key->data(), key->size());
            key->clear();
        }
    }
};

// The mutex guards both pairs. The account pair mirrors the stored configuration, while the
// ephemeral pair exists in memory only.
struct State {
    DURAdiroz::Mutex mutex;
    KeyPair account;
    KeyPair ephemeral;
};

State& state() {
    static State* s = new State();  // used until the process ends, by any thread
    return *s;
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }
std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

uint32_t authenticationType(const std::shared_ptr<systemcontrol::SystemControl>& control) {
    // 7 lies outside the enumeration (0 to 5), so without a system control both switches below
    // take their default branch: no device key and an empty HMAC key.
    return control ? control->getAuthenticationType() : 7;
}

std::string esnOf(const std::shared_ptr<systemcontrol::SystemControl>& control) {
    return control ? control->getEsn() : std::string();
}

}  // namespace

DZErrors RodoCryptoFactory::init() {
    std::shared_ptr<Configuration> configuration = Configuration::getInstance();
    ScopedLock configurationHold(*configuration);
    State& s = state();
    // setKeys stores the keys as Base64 text, so they are decoded to raw bytes here.
    s.account.assign(DURAdiroz::Base64::decode(bytesOf(configuration->get<std::string>(UserKeys::ClientEncryptionKey))),
                     DURAdiroz::Base64::decode(bytesOf(configuration->get<std::string>(UserKeys::ClientHmacKey))));
    // Ephemeral keys belong to one provisioning exchange of one run; none is read back.
    configuration->unset(UserKeys::EphemeralEncryptionKey);
    configuration->unset(UserKeys::EphemeralHmacKey);
    return DZErr_OK;
}

// The state outlives this call; the next init replaces the account pair.
void RodoCryptoFactory::cleanup() {}

void RodoCryptoFactory::setKeys(const Bytes& encryptionKey, const Bytes& hmacKey) {
    std::shared_ptr<Configuration> configuration = Configuration::getInstance();
    ScopedLock configurationHold(*configuration);
    State& s = state();
    ScopedLock guard(s.mutex);
    // Memory and configuration change under the same two locks, so getKeys and cryptContext cannot
    // see a half-made switch.
    s.account.assign(encryptionKey, hmacKey);
    configuration->set(UserKeys::ClientEncryptionKey, textOf(DURAdiroz::Base64::encode(encryptionKey)), true);
    configuration->set(UserKeys::ClientHmacKey, textOf(DURAdiroz::Base64::encode(hmacKey)), true);
}

void RodoCryptoFactory::setEphemeralKeys(const Bytes& encryptionKey, const Bytes& hmacKey) {
    std::shared_ptr<Configuration> configuration = Configuration::getInstance();
    ScopedLock configurationHold(*configuration);
    State& s = state();
    ScopedLock guard(s.mutex);
    // Nothing is written to the configuration, so these keys end with the process. The
    // configuration lock is still taken to keep the lock order.
    s.ephemeral.assign(encryptionKey, hmacKey);
}

void RodoCryptoFactory::getKeys(Bytes& encryptionKey, Bytes& hmacKey) {
    std::shared_ptr<Configuration> configuration = Configuration::getInstance();
    ScopedLock configurationHold(*configuration);
    State& s = state();
    ScopedLock guard(s.mutex);
    // The caller receives copies, which a later wipe of the state does not reach.
    encryptionKey = s.account.encryption;
    hmacKey = s.account.hmac;
}

void RodoCryptoFactory::getEphemeralKeys(Bytes& encryptionKey, Bytes& hmacKey) {
    std::shared_ptr<Configuration> configuration = Configuration::getInstance();
    ScopedLock configurationHold(*configuration);
    State& s = state();
    ScopedLock guard(s.mutex);
    encryptionKey = s.ephemeral.encryption;
    hmacKey = s.ephemeral.hmac;
}

// Spec 0 needs no key, 1 selects ECB and 2 selects CBC. Any other value leaves the cipher empty,
// but a signer is still made.
RodoCryptoFactory::Context RodoCryptoFactory::cryptContext(ICipherContext::Spec spec, const Bytes& ticket,
                                                           const Bytes& encryptionKey, const Bytes& hmacKey) {
    std::shared_ptr<Configuration> configuration = Configuration::getInstance();
    ScopedLock configurationHold(*configuration);
    State& s = state();
    ScopedLock guard(s.mutex);

    std::shared_ptr<ICipherContext> cipher;
    if (spec == 0) {
        cipher = std::make_shared<rodo::NullCipher>();
    } else if (spec == 1 || spec == 2) {
        std::shared_ptr<const rodo::CipherSpec> cipherSpec =
            spec == 1 ? rodo::CipherSpec::AES_128_ECB_PKCS5() : rodo::CipherSpec::AES_128_CBC_PKCS5();
        Bytes preShared;
        // Points at the caller's key, a key in the state or preShared, and stays null when the
        // device has none. The locks keep the state's keys unchanged while it is in use.
        const Bytes* key = nullptr;
        if (!ticket.empty()) {
            // The caller's key wins and the account key fills in for an empty one. In the branch
            // without a ticket, encryptionKey is not looked at.
            key = encryptionKey.empty() ? &s.account.encryption : &encryptionKey;
        } else {
            switch (authenticationType(systemcontrol::SystemControlRegistry::getSystemControl())) {
            case PSK:
            case DuzurazID:
            case ESNH:
                preShared = device::DeviceCredentials::current().ncf_kpe;
                key = &preShared;
                break;
            case X509:
            case ECCLink:
            case NPTicket:
                // Until provisioning has agreed keys these devices have nothing to encrypt with.
                if (!s.ephemeral.encryption.empty()) key = &s.ephemeral.encryption;
                break;
            default:
                break;
            }
        }
        // A null key leaves the cipher empty, which RodoContext answers with empty results.
        if (key) cipher = std::make_shared<rodo::SoftwareKeyCipher>(cipherSpec, *key);
        // Runs after the cipher is constructed because key may point at this local copy; wiping it
        // sooner would hand over zeroed bytes.
        if (!preShared.empty()) OPENSSL_cleanse(preShared.data(), preShared.size());
    }
    // The signer is built before the locks are released at return, as createSigner needs them
    // held.
    return {cipher, createSigner(ticket, hmacKey)};
}

// Collects the headers that announce who is sending, then pairs them with the signer that proves
// it. The order of the tests matters: a ticket outranks the device type, and an ephemeral key
// outranks a certificate, ECCLink or NPTicket identity.
std::shared_ptr<ICryptoSigner> RodoCryptoFactory::createSigner(const Bytes& ticket, const Bytes& hmacKey) {
    State& s = state();
    std::shared_ptr<systemcontrol::SystemControl> control = systemcontrol::SystemControlRegistry::getSystemControl();
    HeaderPairs headers;
    std::string model;
    // Sent with every authentication kind, but left out when the model cannot be obtained.
    if (control && control->getDeviceModel(model)) headers.emplace_back("X-DeviceModel", model);

    if (!ticket.empty()) {
        headers.emplace_back("X-AuthenticationType", "CTicket");
        headers.emplace_back("X-CTicket", textOf(ticket));
        // The same fallback as for encryption: an empty hmacKey means the account's. Without a
        // ticket, hmacKey is ignored.
        return std::make_shared<CryptoSignerHmac>(std::move(headers), hmacKey.empty() ? s.account.hmac : hmacKey);
    }

    const uint32_t type = authenticationType(control);
    const bool ephemeral = !s.ephemeral.hmac.empty();
    // After provisioning has agreed keys, X509, ECCLink and NPTicket devices announce themselves
    // as PSK and sign with the ephemeral HMAC key. The lambda moves headers away, so its result
    // must be returned at once, with no header added afterwards.
    auto pskWithEphemeralKey = [&] {
        headers.emplace_back("X-AuthenticationType", "PSK");
        headers.emplace_back("X-ESN", esnOf(control));
        return std::make_shared<CryptoSignerHmac>(std::move(headers), s.ephemeral.hmac);
    };
    switch (type) {
    case PSK:
    case ESNH:
        // Both kinds sign with the same device key and differ only in the name announced here.
        headers.emplace_back("X-AuthenticationType", type == PSK ? "PSK" : "ESNH");
        headers.emplace_back("X-ESN", esnOf(control));
        return std::make_shared<CryptoSignerHmac>(std::move(headers), device::DeviceCredentials::current().ncf_kph);
    case DuzurazID: {
        headers.emplace_back("X-AuthenticationType", "DuzurazID");
        headers.emplace_back("X-ESN", esnOf(control));
        std::shared_ptr<config::SystemData> systemData = config::SystemDataRegistry::instance().get();
        headers.emplace_back("X-DuzurazID", systemData ? systemData->duzurazID().first : std::string());
        // Signs with the device key, as PSK does; the additional header carries the identity.
        return std::make_shared<CryptoSignerHmac>(std::move(headers), device::DeviceCredentials::current().ncf_kph);
    }
    case X509: {
        if (ephemeral) return pskWithEphemeralKey();
        // Taken once, so the certificate and the private key come from the same copy of the
        // credentials.
        const device::DeviceCredentials credentials = device::DeviceCredentials::current();
        std::unique_ptr<rodo::X509Cert> certificate = rodo::X509Cert::loadFromPEMStr(credentials.ncf_x509PemCert);
        headers.emplace_back("X-AuthenticationType", "X509");
        // When the loader gives no certificate, the header is still sent, with an empty value.
        headers.emplace_back("X-X509Certificate", certificate ? textOf(certificate->encodeB64()) : std::string());
        return std::make_shared<CryptoSignerPK>(std::move(headers), credentials.ncf_x509PrivKey);
    }
    case ECCLink:
        if (ephemeral) return pskWithEphemeralKey();
        headers.emplace_back("X-AuthenticationType", "ECCLink");
        headers.emplace_back("X-ESN", esnOf(control));
        // No key is passed from here, unlike for the other signers.
        return std::make_shared<CryptoSignerECCLink>(std::move(headers));
    case NPTicket: {
        if (ephemeral) return pskWithEphemeralKey();
        const device::DeviceCredentials credentials = device::DeviceCredentials::current();
        headers.emplace_back("X-AuthenticationType", "NPTicket");
        // This ticket is held as raw bytes and needs encoding to fit in a header, whereas the
        // CTicket above is sent as it stands.
        headers.emplace_back("X-NPTicket", textOf(DURAdiroz::Base64::encode(credentials.ncf_npTicket)));
        return std::make_shared<CryptoSignerPK>(std::move(headers), credentials.ncf_x509PrivKey);
    }
    default:
        // No authentication kind the service knows: the message goes unsigned in effect.
        return std::make_shared<CryptoSignerHmac>(std::move(headers), Bytes());
    }
}

}  // namespace duzuraz::crypto
