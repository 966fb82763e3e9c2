/*
 * Uses the request for a first query as the signal that the connection may be up: when server and
 * client are both ready, the screen queues its own removal from the stack. The query handed back
 * is null in either case, so no data is loaded here.
 */
#include "apps/settings/SettingsAlbumArtworkConnectorController.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "ui/controllers/GXControllerStack.h"

pf::Ref<SettingsAlbumArtworkConnectorController> SettingsAlbumArtworkConnectorController::initWithServerID(
    pf::Value serverID, uint32_t dataClientType) {
    return pf::make<SettingsAlbumArtworkConnectorController>(std::move(serverID), dataClientType);
}

pf::Ref<SettingsAlbumArtworkConnectorController> SettingsAlbumArtworkConnectorController::initWithDataClient(
    pf::Ref<KRXDataClient> client, uint32_t dataClientType) {
    return pf::make<SettingsAlbumArtworkConnectorController>(std::move(client), dataClientType);
}

SettingsAlbumArtworkConnectorController::SettingsAlbumArtworkConnectorController(pf::Value serverID,
                                                                                 uint32_t dataClientType)
    : GXDataQueryController(std::move(serverID), dataClientType) {}

SettingsAlbumArtworkConnectorController::SettingsAlbumArtworkConnectorController(pf::Ref<KRXDataClient> client,
                                                                                 uint32_t dataClientType)
    : GXDataQueryController(std::move(client), dataClientType) {}

pf::Ref<KRXDataQuery> SettingsAlbumArtworkConnectorController::newPreDataQuery() {
    pf::Ref<KRXDataServer> server = dataServer();
    KRXDataClient* client = dataClient();
    // The null checks come before the status calls that need the objects. If a condition fails,
    // nothing is changed, so a later call can test again; once _leaving is set, further calls stop
    // here and no second removal is queued.
    if (_leaving || !server || !client || server->serverStatus() != kKRXDataServerStatusAvailable ||
        client->status() != kKRXDataClientStatusConnected)
        return nullptr;
    // The load chain goes on with this screen after the answer, so it leaves on the next turn
    // of the main loop, when nothing of it runs any more.
    _leaving = true;
    // The queued block holds a strong reference, so the screen stays alive until the block has
    // run, even if its other owners let go first.
    pf::Ref<SettingsAlbumArtworkConnectorController> self(this);
    pf::DispatchQueue::main()->async([self] {
        // The stack is looked up when the block runs, because the screen may have left it in the
        // meantime; then there is nothing to remove.
        if (GXControllerStack* controllers = self->stack()) controllers->removeController(self);
    });
    return nullptr;
}
