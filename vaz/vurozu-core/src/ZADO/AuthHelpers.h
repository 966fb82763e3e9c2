#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rodo {
class DiffieHellman;
}

namespace duzuraz::zado {
class CTicketEntity;
class ClientPublicKey;
class DuzurazID;
class ServerPublicKey;
}  // namespace duzuraz::zado

namespace duzuraz::util {

// The device's credentials: the key exchange that registration, provisioning and renewal start
// with, the keys derived from the service's answer, and storing and dropping them.
//
// Locks, always in this order: the credentials mutex (held across every exchange that may
// replace the credentials, so that such exchanges do not overlap), the system data's lock for
// writing (held only while credentials are stored or cleared, never across an exchange: other
// transactions go on with the old keys meanwhile), the configuration's lock, the crypto
// factory's own.
class AuthHelpers {
public:
    using Bytes = std::vector<uint8_t>;

    AuthHelpers() = delete;

    // The service's Diffie-Hellman group, as PEM text.
    static const char* const kDiffieHellmanParams;

    // A fresh key pair in the service's group and its public value as the "rc" record.
    static bool getDiffieHellmanAndKey(std::shared_ptr<rodo::DiffieHellman>& keyExchange,
                                       std::shared_ptr<zado::ClientPublicKey>& clientKey);
    // The encryption and HMAC keys agreed with the service's public value; the out-arguments
    // change only on success.
    static bool getKeys(Bytes& encryptionKey, Bytes& hmacKey, const std::shared_ptr<rodo::DiffieHellman>& keyExchange,
                        const std::shared_ptr<zado::ServerPublicKey>& serverKey);
    // Derives the keys and stores ticket, expiration, keys (and for the current account the
    // cookie pair) for `account`. A null cookie pair keeps the stored one. Takes the system
    // data's lock for writing around the stores.
    static bool updateAuth(const std::shared_ptr<zado::CTicketEntity>& cticket,
                           const std::shared_ptr<zado::DuzurazID>& cookies,
                           const std::shared_ptr<zado::ServerPublicKey>& serverKey,
                           const std::shared_ptr<rodo::DiffieHellman>& keyExchange, const std::string& account);
    // Drops the current account's ticket, keys and cookie pair, and the provisioning keys too
    // when asked. Takes the configuration's lock, never the system data's: the transaction
    // calls it with that held for writing.
    static void clearAuth(bool clearEphemeralKeys);

    // Re-entrant: a renewal may run inside a registration's exchange on the same thread.
    static std::recursive_mutex& credentialsMutex();

    // Puts the clearing into the transaction's error actions.
    static void installErrorActions();

    // Replaces the group (empty: back to the built-in one); parsed again on next use.
    static void setDiffieHellmanParamsForTesting(const std::string& pem);
};

}  // namespace duzuraz::util
