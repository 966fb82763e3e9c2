#pragma once

#include "vaz/vurozu-core/src/ZADO/ZadoRequest.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rodo {
class DiffieHellman;
}

namespace duzuraz::zado {

class IZadoInternal;

// A context without ticket or keys, for the exchanges by which the device gets its credentials:
// the message-security layer then seals with what the device itself holds.
std::shared_ptr<rodo::RodoContext> keylessContext();

// Whether an exchange left new credentials stored: the service said yes, its answer could be
// read whole, and what it carried was taken over. A "yes" that could not be read is a failure.
bool credentialsStored(const ZadoResponse& response, int executeResult);

// A result that carries `data` behind its status when, and only when, the status is a success.
class SuccessDataResult : public ZadoResult {
public:
    explicit SuccessDataResult(std::shared_ptr<archiving::Entity> data) : mData(std::move(data)) {}
    bool readValue(archiving::InputArchive& archive) override;
    void writeValue(archiving::OutputArchive& archive) const override;

private:
    std::shared_ptr<archiving::Entity> mData;
};

// A request element whose content is `inner`, sealed in one payload with the attempt's context;
// it writes nothing until the context is known.
class SealedBody : public archiving::Entity {
public:
    SealedBody(const std::string& name, std::shared_ptr<archiving::Entity> inner)
        : Entity(name), mInner(std::move(inner)) {}
    bool readValue(archiving::InputArchive&) override { return false; }
    void writeValue(archiving::OutputArchive& archive) const override;
    void setContext(std::shared_ptr<rodo::RodoContext> context) { mContext = std::move(context); }

private:
    std::shared_ptr<archiving::Entity> mInner;
    std::shared_ptr<rodo::RodoContext> mContext;
};

// An answer element whose content is one payload holding `inner`, opened with the attempt's own
// context; reading fails without one.
class SealedData : public archiving::Entity {
public:
    SealedData(const std::string& name, std::shared_ptr<archiving::Entity> inner)
        : Entity(name), mInner(std::move(inner)) {}
    bool readValue(archiving::InputArchive& archive) override;
    void writeValue(archiving::OutputArchive& archive) const override { archive << *mInner; }
    void setContext(std::shared_ptr<rodo::RodoContext> context) { mContext = std::move(context); }

private:
    std::shared_ptr<archiving::Entity> mInner;
    std::shared_ptr<rodo::RodoContext> mContext;
};

// The answer of an exchange that replaces credentials, remembering what the transaction made of it.
class CredentialsResponse : public ZadoResponse {
public:
    using ZadoResponse::ZadoResponse;

    // What the transaction answered for this response (its postProcess, 0 when not taken).
    int executeResult() const { return mExecuteResult; }
    void setExecuteResult(int result) { mExecuteResult = result; }
    bool stored() const { return credentialsStored(*this, mExecuteResult); }

private:
    int mExecuteResult = 0;
};

// The answer to "give me a code": the code the user types on the service's site, how long it
// stays valid and how often to ask whether it has been entered (both in seconds).
class PreregisterResponse : public ZadoResponse {
public:
    PreregisterResponse();

    std::string getRegCode() const;
    uint32_t getTotalTime() const;
    uint32_t getRetryInterval() const;
};

// Asks the service for a registration code. It carries no credentials of the device: the
// stored ones are dropped first, since the code will bind the device anew.
class PreregisterRequest : public ZadoRequest {
public:
    PreregisterRequest() : ZadoRequest("preregister") {}

    void writeValue(archiving::OutputArchive& archive) const override;
    std::shared_ptr<rodo::RodoContext> createRodoContext() override;

    // Never null; the response's verdict tells the outcome.
    std::shared_ptr<PreregisterResponse> execute(IZadoInternal& zado);
};

// The answer to a registration: its status, and on success the sealed registration data.
class RegisterResponse : public CredentialsResponse {
public:
    class Data;

    RegisterResponse();
    ~RegisterResponse() override;
    void setRodoContext(std::shared_ptr<rodo::RodoContext> context) override;
    // Derives the keys from the service's public value and stores the new credentials for the
    // account: 1 when they were stored.
    int postProcess() override;

    void setKeyExchange(std::shared_ptr<rodo::DiffieHellman> keyExchange) { mKeyExchange = std::move(keyExchange); }
    void setAccount(const std::string& account) { mAccount = account; }

private:
    std::shared_ptr<rodo::DiffieHellman> mKeyExchange;
    std::shared_ptr<Data> mData;
    std::shared_ptr<SealedData> mSealed;
    std::string mAccount;
};

// Registration of the device to a subscriber's account. The body (by the code the user entered,
// by e-mail and password, by a DuzurazID cookie pair) travels sealed with a fresh public value;
// the answer's ticket, cookie pair and keys are stored. Each operation is never null; without a
// key exchange nothing is sent and the response stays a failure with the default error.
class RegisterRequest : public ZadoRequest {
public:
    RegisterRequest(std::shared_ptr<archiving::Entity> inner, std::string account = std::string());
    ~RegisterRequest() override;

    void writeValue(archiving::OutputArchive& archive) const override;
    std::shared_ptr<rodo::RodoContext> createRodoContext() override;
    std::string accountKey() const override { return mAccount; }

    // Repeated by the transaction every `retryInterval` seconds while the service answers "not
    // yet" and the handler lets it.
    static std::shared_ptr<RegisterResponse> byRendezvous(IZadoInternal& zado, const std::string& regcode,
                                                          int32_t retryInterval);
    // A refused one leaves the device's present credentials as they were; a stored one replaces
    // them.
    static std::shared_ptr<RegisterResponse> byEmailPassword(IZadoInternal& zado, const std::string& email,
                                                             const std::string& password);
    static std::shared_ptr<RegisterResponse> byDuzurazID(IZadoInternal& zado, const std::string& duzurazId,
                                                         const std::string& secureDuzurazId);
    // Again to a device account stored here, with that account's cookie pair, the answer stored
    // for it; only for the current account is its stored authentication dropped first.
    static std::shared_ptr<RegisterResponse> byAccount(IZadoInternal& zado, const std::string& account);

private:
    std::shared_ptr<SealedBody> mBody;
    std::string mAccount;
};

}  // namespace duzuraz::zado
