#include "vaz/vurozu-core/src/ZADO/PingRequest.h"

#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

namespace duzuraz::zado {

void PingRequest::writeValue(archiving::OutputArchive& archive) const {
    ZadoRequest::writeValue(archive);
    archive << archiving::PrimitiveEntity<std::string>("ping");
}

std::shared_ptr<ZadoResponse> PingRequest::execute(IZadoInternal& zado) {
    PingRequest request;
    auto response = std::make_shared<EmptyResponse>();
    // A repeat the service asks for waits the random back-off.
    (void)zado.executeRequest(request, *response, -1);
    return response;
}

}  // namespace duzuraz::zado
