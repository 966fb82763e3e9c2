#pragma once

#include "vaz/vurozu-core/src/ZADO/ZadoRequest.h"

#include <memory>

namespace duzuraz::zado {

class IZadoInternal;
class ZadoResponse;

// The service's "are you there": the header alone and one empty "ping" element, answered by a
// status and the service's clock.
class PingRequest : public ZadoRequest {
public:
    PingRequest() : ZadoRequest("ping") {}

    void writeValue(archiving::OutputArchive& archive) const override;

    // One ping over `zado`; the response is never null, its verdict tells the outcome.
    static std::shared_ptr<ZadoResponse> execute(IZadoInternal& zado);
};

}  // namespace duzuraz::zado
