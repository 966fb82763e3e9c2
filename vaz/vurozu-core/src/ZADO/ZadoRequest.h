#pragma once

#include "vaz/vurozu-core/src/ZADO/ZadoEntity.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rodo {
class RodoContext;
}

namespace duzuraz::zado {

class ZadoResponse;

// The root of every request document: the header the service reads first, then the body that a
// message's class writes after calling writeValue here.
class ZadoRequest : public archiving::Entity {
public:
    explicit ZadoRequest(const std::string& name, const std::string& version = std::string());
    ~ZadoRequest() override;

    bool readValue(archiving::InputArchive& archive) override;
    void writeValue(archiving::OutputArchive& archive) const override;
    virtual std::shared_ptr<rodo::RodoContext> createRodoContext();

    // Fresh times and a fresh context before each attempt; the response gets the same context.
    void updateHeader(ZadoResponse& response);

    static std::string defaultZadoVersion() { return "2.11"; }
    static std::string namespaceUri() { return "http://www.duzuraz.com/eds/zado/"; }

    const std::string& name() const { return mName; }
    const std::string& version() const { return mVersion; }
    uint32_t clientTime() const { return mClientTime; }
    uint32_t serverTime() const { return mServerTime; }
    const std::shared_ptr<rodo::RodoContext>& context() const { return mContext; }
    // False when the header's payload could not be made; such a request is never posted.
    bool isPrepared() const;
    // Which account the exchange acts for; empty for the current one.
    virtual std::string accountKey() const { return std::string(); }

private:
    void takeTimes();

    std::string mName;
    std::string mVersion;
    uint32_t mServerTime = 0;
    uint32_t mClientTime = 0;
    std::shared_ptr<rodo::RodoContext> mContext;
};

}  // namespace duzuraz::zado
