#pragma once

#include "vaz/vurozu-core/src/ZADO/RegistrationMessages.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRequest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rodo {
class DiffieHellman;
}

namespace duzuraz::zado {

class CTicketEntity;
class IZadoInternal;
class ServerPublicKey;

// What a renewal answer carries, once its sealed payload is opened: the new ticket and the
// service's half of the key exchange.
class AuthRenewalData : public archiving::Entity {
public:
    AuthRenewalData();
    bool readValue(archiving::InputArchive& archive) override;
    void writeValue(archiving::OutputArchive& archive) const override;

    const std::shared_ptr<CTicketEntity> cticket;
    const std::shared_ptr<ServerPublicKey> serverKey;
};

// The answer to a renewal. A readable success stores the new ticket and the keys agreed with the
// service for the account the renewal was for.
class AuthRenewResponse : public CredentialsResponse {
public:
    AuthRenewResponse(std::shared_ptr<rodo::DiffieHellman> keyExchange, std::string account);
    int postProcess() override;
    void setRodoContext(std::shared_ptr<rodo::RodoContext> context) override;

    const std::string& account() const { return mAccount; }
    const AuthRenewalData& data() const { return *mData; }

private:
    std::shared_ptr<rodo::DiffieHellman> mKeyExchange;
    std::shared_ptr<AuthRenewalData> mData;
    std::shared_ptr<SealedData> mSealed;
    std::string mAccount;
};

// Replaces a device account's ticket and keys before the ticket runs out. The body proves who
// the device is by its kind (link devices by their NAS token, NP-ticket devices by their ticket,
// the others by the account's DuzurazID pair) and carries a fresh public value; the whole body
// travels sealed under the account's present keys.
class AuthRenewRequest : public ZadoRequest {
public:
    using Bytes = std::vector<uint8_t>;

    // What the request is sealed with: for another stored account its own stored ticket and keys;
    // for the current account its ticket, the keys being the crypto factory's.
    struct Credentials {
        Bytes ticket;
        Bytes encryptionKey;
        Bytes hmacKey;
    };

    AuthRenewRequest(std::shared_ptr<archiving::Entity> innerBody, std::string account, Credentials credentials);
    ~AuthRenewRequest() override;

    void writeValue(archiving::OutputArchive& archive) const override;
    std::shared_ptr<rodo::RodoContext> createRodoContext() override;
    std::string accountKey() const override { return mAccount; }

    // Renews `account` ("" for the current device account) on the caller's transaction. Null when
    // nothing was sent: no key exchange, or a device that proves itself by a DuzurazID pair and
    // has none for the account. Other exchanges that replace credentials wait meanwhile; other
    // transactions go on with the old keys.
    static std::shared_ptr<AuthRenewResponse> renewAuthentication(IZadoInternal& zado, const std::string& account);

    // A stored account's ticket and keys, read once for a whole exchange. A ticket still in the
    // plain map (written before tickets were kept protected) is moved to the protected one.
    static Credentials storedCredentials(const std::string& account);

    // Puts the renewal into the transaction's error actions.
    static void installErrorActions();

private:
    std::string mAccount;
    Credentials mCredentials;
    std::shared_ptr<SealedBody> mBody;
};

}  // namespace duzuraz::zado
