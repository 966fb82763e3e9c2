#include "vaz/vurozu-core/src/ZADO/ZadoRequests.h"

#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRequestScript.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

namespace duzuraz::zado {

std::shared_ptr<ZadoResponse> RegisterRequest::byEmailPassword(const Transaction& zado, const std::string&,
                                                               const std::string&) {
    return ZadoRequestScript::exchange("RegisterRequest", *zado);
}

std::shared_ptr<ZadoResponse> RegisterRequest::byDuzurazID(const Transaction& zado, const std::string&,
                                                           const std::string&) {
    return ZadoRequestScript::exchange("RegisterRequest", *zado);
}

}  // namespace duzuraz::zado
