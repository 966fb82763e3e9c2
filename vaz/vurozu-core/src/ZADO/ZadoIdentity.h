#pragma once

#include "vaz/vurozu-core/src/ZADO/ZadoEntity.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Who the client is and what the service granted it: the identity cookie pair, the tickets with
// their expirations, the public values of the key exchange and the exchanged clock readings.

namespace duzuraz::zado {

using archiving::InputArchive;
using archiving::OutputArchive;

class DuzurazID : public archiving::Entity {
public:
    DuzurazID();
    DuzurazID(const std::string& duzurazId, const std::string& secureDuzurazId);

    bool readValue(InputArchive& archive) override;
    void writeValue(OutputArchive& archive) const override;
    std::pair<std::string, std::string> getPair() const { return {mId, mSecureId}; }

private:
    std::string mId;
    std::string mSecureId;
};

// The ticket text is the element's content; its expiry (seconds since 1970) is the attribute
// "expiration".
class TicketEntity : public archiving::PrimitiveEntity<std::string> {
public:
    TicketEntity(const std::string& name, const std::string& ticket, uint64_t expiration);

    bool empty() const { return mValue.empty(); }
    void getTicket(std::vector<uint8_t>& bytes) const { bytes.assign(mValue.begin(), mValue.end()); }
    // 0 when the attribute is missing or does not start with a number.
    uint64_t getExpiration() const;

protected:
    explicit TicketEntity(const std::string& name) : PrimitiveEntity(name) {}
};

class CTicketEntity : public TicketEntity {
public:
    CTicketEntity() : TicketEntity("cticket") {}
};

class MTicketEntity : public TicketEntity {
public:
    MTicketEntity() : TicketEntity("mticket") {}
    MTicketEntity(const std::string& ticket, uint64_t expiration) : TicketEntity("mticket", ticket, expiration) {}
};

class LTicketEntity : public TicketEntity {
public:
    LTicketEntity() : TicketEntity("lticket") {}
    LTicketEntity(const std::string& ticket, uint64_t expiration) : TicketEntity("lticket", ticket, expiration) {}
};

class ClientPublicKey : public archiving::PrimitiveEntity<std::string> {
public:
    ClientPublicKey(const std::string& key, const std::string& version) : PrimitiveEntity("rc", key) {
        setAttribute("version", version);
    }
};

class ServerPublicKey : public archiving::PrimitiveEntity<std::string> {
public:
    ServerPublicKey() : PrimitiveEntity("rs") {}
    void getKey(std::vector<uint8_t>& bytes) const { bytes.assign(mValue.begin(), mValue.end()); }
};

class ClientTimeEntity : public archiving::PrimitiveEntity<uint32_t> {
public:
    explicit ClientTimeEntity(uint32_t time = 0) : PrimitiveEntity("clienttime", time) {}
};

class ServerTimeEntity : public archiving::PrimitiveEntity<uint32_t> {
public:
    explicit ServerTimeEntity(uint32_t time = 0) : PrimitiveEntity("servertime", time) {}
    void setTime(uint32_t time) { mValue = time; }
};

class ClientServerTimes : public archiving::Entity {
public:
    ClientServerTimes() : ClientServerTimes(0, 0) {}
    ClientServerTimes(uint32_t clientTime, uint32_t serverTime)
        : Entity("clientservertimes"), mClient(clientTime), mServer(serverTime) {}

    bool readValue(InputArchive& archive) override { return (archive >> mClient) && (archive >> mServer); }
    void writeValue(OutputArchive& archive) const override { archive << mClient << mServer; }
    uint32_t getClientTime() const { return mClient.getValue(); }
    uint32_t getServerTime() const { return mServer.getValue(); }

private:
    ClientTimeEntity mClient;
    ServerTimeEntity mServer;
};

}  // namespace duzuraz::zado
