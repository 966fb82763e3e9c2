#pragma once

#include "vaz/vurozu-core/src/ZADO/ZadoRequest.h"

#include <cstdint>
#include <memory>
#include <string>

namespace duzuraz::zado {

class IZadoInternal;
class ZadoResponse;

// One batch of the client's log: its number and its text in Base64. It travels in the clear,
// without payload or L-ticket.
class LogBlobBody : public archiving::Entity {
public:
    LogBlobBody(uint32_t sequenceNumber, const std::string& text);

    bool readValue(archiving::InputArchive& archive) override;
    void writeValue(archiving::OutputArchive& archive) const override;

private:
    uint32_t mSequenceNumber;
    std::string mData;  // Base64
};

class LogBlobRequest : public ZadoRequest {
public:
    LogBlobRequest(uint32_t sequenceNumber, const std::string& text);

    void writeValue(archiving::OutputArchive& archive) const override;

    // One upload over `zado`; the response is never null, and nobody reads more of it.
    static std::shared_ptr<ZadoResponse> execute(IZadoInternal& zado, uint32_t sequenceNumber, const std::string& text);

private:
    std::shared_ptr<LogBlobBody> mBody;
};

}  // namespace duzuraz::zado
