#include "vaz/vurozu-core/src/ZADO/PeriodicAuthRenew.h"

#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRequestScript.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

namespace duzuraz {

void PeriodicAuthRenew::execute(const std::shared_ptr<zado::IZadoInternal>& zado) {
    (void)zado::ZadoRequestScript::exchange("PeriodicAuthRenew", *zado);
}

}  // namespace duzuraz
