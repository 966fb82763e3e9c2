#include "photos/KRXSlideshowPlaylistController.h"

#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

constexpr int kQueryPriority = 1;
// The kinds a computer sharing its library serves; they connect through the Lanshare manager.
constexpr uint32_t kLanshareClientTypes = kKRXDataClientTypeSharedLibrary | 4;
constexpr int32_t kFailureAlertType = 2;

}  // namespace

pf::Ref<KRXDataQuery> KRXSlideshowPlaylistController::newPlaylistsQueryWithDataClient(const KRXDataClient* client) {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypePlaylists);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyMediaType, kKRXDataQueryFilterOpMediaType, pf::Value(pf::Ref<pf::Object>(kKRXDataTypeSong))));
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyMediaType, kKRXDataQueryFilterOpDiffer, pf::Value(pf::Ref<pf::Object>(kKRXDataTypeAlbumExtras))));
    // Folders of the cloud library hold other playlists, not songs of their own.
    if (client && client->clientType() == kKRXDataClientTypeCloudMusic)
        query->addDataQueryFilter(
            KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyIsFolderPlaylist, kKRXDataQueryFilterOpEqual, false));
    for (const char* property : {kKRXDataPropertyName, kKRXDataPropertyPlaylistKind, kKRXDataPropertyIsSmartPlaylist,
                                 kKRXDataPropertyIsFolderPlaylist})
        query->addProperty(property);
    return query;
}

pf::Ref<KRXSlideshowPlaylistController> KRXSlideshowPlaylistController::initWithServerIDDataClientTypeCompletionHandler(
    pf::Value serverID, uint32_t dataClientType, CompletionHandler handler) {
    return pf::make<KRXSlideshowPlaylistController>(std::move(serverID), dataClientType, std::move(handler));
}

KRXSlideshowPlaylistController::KRXSlideshowPlaylistController(pf::Value serverID, uint32_t dataClientType,
                                                               CompletionHandler handler)
    : _serverID(std::move(serverID)), _dataClientType(dataClientType), _completionHandler(std::move(handler)) {}

KRXSlideshowPlaylistController::~KRXSlideshowPlaylistController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_preDataQuery) _preDataQuery->cancelProcessing();
}

pf::Ref<GXControl> KRXSlideshowPlaylistController::waitControl() const { return pf::make<GXWaitPromptControl>(); }

pf::Ref<KRXDataQuery> KRXSlideshowPlaylistController::newPreDataQuery() const {
    return newPlaylistsQueryWithDataClient(_dataClient.get());
}

void KRXSlideshowPlaylistController::wasPushed() {
    GXViewController::wasPushed();
    if (_started) return;
    _started = true;
    setView(waitControl());
    _connect();
}

void KRXSlideshowPlaylistController::_connect() {
    _dataServer = KRXDataServer::findServerWithServerIDComparator(_serverID);
    if (!_dataServer) return _displayFailedToConnect();
    pf::Ref<KRXDataClient> client = _dataServer->dataClientOfType(_dataClientType);
    if (client && client->status() == kKRXDataClientStatusConnected) {
        _dataClient = client;
        return _executePreDataQuery();
    }
    _observingClient = true;
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXSlideshowPlaylistController::_dataClientStatusChanged, kKRXDataClientStatusDidChangeNotification,
        nullptr);
    if (_dataClientType & kLanshareClientTypes) {
        auto* lanshare = KRXLNSManagerInterface::shared();
        if (!lanshare) return _displayFailedToConnect();
        lanshare->connectToServer(_dataServer.get());
        return;
    }
    if (!client) return _displayFailedToConnect();
    if (client->status() != kKRXDataClientStatusConnecting) client->connect();
}

void KRXSlideshowPlaylistController::_stopObservingClient() {
    if (!_observingClient) return;
    _observingClient = false;
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, kKRXDataClientStatusDidChangeNotification,
                                                                      nullptr);
}

void KRXSlideshowPlaylistController::_dataClientStatusChanged(pf::Notification* notification) {
    auto* client = dynamic_cast<KRXDataClient*>(notification->object());
    if (!client || (client->clientType() & _dataClientType) != _dataClientType) return;
    pf::Ref<KRXDataServer> server = client->dataServer();
    if (!server || !(server->serverID() == _serverID)) return;
    int32_t status = client->status();
    if (status == kKRXDataClientStatusConnected) {
        _stopObservingClient();
        _dataClient = pf::Ref<KRXDataClient>(client);
        _executePreDataQuery();
    } else if (status == kKRXDataClientStatusFailed || status == kKRXDataClientStatusNotConnected) {
        _stopObservingClient();
        _displayFailedToConnect();
    }
}

void KRXSlideshowPlaylistController::_executePreDataQuery() {
    _preDataQuery = newPreDataQuery();
    pf::Weak<KRXSlideshowPlaylistController> weakThis(this);
    pf::Ref<KRXDataQuery> query = _preDataQuery;
    _dataClient->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kQueryPriority, pf::DispatchQueue::main(), [weakThis, query] {
            auto controller = weakThis.strongRef();
            if (!controller || controller->_preDataQuery != query) return;
            controller->_preDataQuery = nullptr;
            (void)controller->preDataQueryComplete(query->results());
        });
}

bool KRXSlideshowPlaylistController::preDataQueryComplete(const pf::Value& results) {
    pf::Ref<KRXSlideshowPlaylistController> protectedThis(this);
    if (_completionHandler) _completionHandler(results.isArray() ? results : pf::Value::array());
    if (GXControllerStack* controllers = stack()) controllers->removeController(protectedThis);
    return false;
}

void KRXSlideshowPlaylistController::_displayFailedToConnect() {
    std::string title, text;
    if (_dataClientType == kKRXDataClientTypeCloudMusic) {
        title = GXLocalizedString("LumoraMatchTitle");
        text = GXLocalizedString("LumoraMatchConnectionFailure");
    } else {
        std::string name = _dataServer ? _dataServer->name() : _serverID.stringValue();
        title = pf::format(GXLocalizedString("LanshareFailedToConnectTitle"), name);
        text = GXLocalizedString("LanshareFailedToConnectDesc");
    }
    setView(GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(kFailureAlertType, std::nullopt, title, text));
}
