#include "vaz/vurozu-core/src/ZADO/ZadoDeactivateChecker.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRequestScript.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

namespace duzuraz::zado {

DZErrors ZadoDeactivateChecker::check(VazLib::DeactivateListener&) {
    std::shared_ptr<config::SystemData> systemData = config::SystemDataRegistry::instance().get();
    if (!systemData) return DZErr_Uninitialized;
    // No exchange may see the accounts change while they are checked.
    DURAdiroz::ScopedReadWriteLock auth(systemData->mAuthLock, true);
    Zado zado(nullptr, 0);
    std::shared_ptr<ZadoResponse> reply = ZadoRequestScript::exchange("ZadoDeactivateChecker", zado);
    return reply && reply->isSuccess() ? DZErr_OK : DZErr_ZADOResponseFailed;
}

}  // namespace duzuraz::zado
