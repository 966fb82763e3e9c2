#include "vaz/vurozu-core/src/ZADO/ZadoRequests.h"

#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRequestScript.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

namespace duzuraz::zado {

std::shared_ptr<ZadoResponse> DeviceDuzurazIDRequest::execute(const Transaction& zado) {
    return ZadoRequestScript::exchange("DeviceDuzurazIDRequest", *zado);
}

std::shared_ptr<ZadoResponse> X509ProvisionRequest::execute(const Transaction& zado) {
    return ZadoRequestScript::exchange("X509ProvisionRequest", *zado);
}

std::shared_ptr<ZadoResponse> ECCLinkProvisionRequest::execute(const Transaction& zado) {
    return ZadoRequestScript::exchange("ECCLinkProvisionRequest", *zado);
}

std::shared_ptr<ZadoResponse> NPTicketProvisionRequest::execute(const Transaction& zado) {
    return ZadoRequestScript::exchange("NPTicketProvisionRequest", *zado);
}

std::shared_ptr<ZadoResponse> RegisterRequest::byEmailPassword(const Transaction& zado, const std::string&,
                                                               const std::string&) {
    return ZadoRequestScript::exchange("RegisterRequest", *zado);
}

std::shared_ptr<ZadoResponse> RegisterRequest::byDuzurazID(const Transaction& zado, const std::string&,
                                                           const std::string&) {
    return ZadoRequestScript::exchange("RegisterRequest", *zado);
}

}  // namespace duzuraz::zado
