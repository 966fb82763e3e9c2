#include "vaz/vurozu-core/src/ZADO/PeriodicPing.h"

#include "vaz/vurozu-core/src/ZADO/PingRequest.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

namespace duzuraz {

void PeriodicPing::execute(const std::shared_ptr<zado::IZadoInternal>& zado) {
    // The outcome reaches the handler through the transaction; nothing here depends on it.
    (void)zado::PingRequest::execute(*zado);
}

}  // namespace duzuraz
