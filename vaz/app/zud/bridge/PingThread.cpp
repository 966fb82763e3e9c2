#include "vaz/app/zud/bridge/PingThread.h"

#include "vaz/app/zud/ZUD.h"
#include "vaz/app/zud/ZUDZadoHandler.h"
#include "vaz/app/zud/bridge/RegistrationBridge.h"
#include "vaz/vurozu-core/src/Logging/UserTransaction.h"
#include "vaz/vurozu-core/src/VazLib.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"

namespace duzuraz::zud {

PingThread::PingThread(RegistrationBridge* bridge, VazLib* vazLib, uint64_t generation)
    : Thread("unnamed"), mBridge(bridge), mVazLib(vazLib), mGeneration(generation) {
    SetDeleteSelf(true);
}

void PingThread::Run() {
    std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance();
    if (!host || !host->tryLockPing()) return;
    const int state = host->runtimeState();
    // The bridge and the library it points into live at least until endPing.
    if ((state == 1 || state == 2) && ZUD::beginPing(mGeneration)) {
        {
            DURAdiroz::UserTransactionScoped transaction;
            (void)mVazLib->pingDuzuraz(std::make_shared<ZUDZadoHandler>(mBridge, "ping"));
        }
        ZUD::endPing();
    }
    host->unlockPing();
}

}  // namespace duzuraz::zud
