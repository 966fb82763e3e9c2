#include "photos/KRXSlideshowPlaylistController.h"

#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXWaitSpinnerControl.h"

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
    : GXDataQueryController(std::move(serverID), dataClientType), _completionHandler(std::move(handler)) {}

KRXSlideshowPlaylistController::~KRXSlideshowPlaylistController() = default;

pf::Ref<GXControl> KRXSlideshowPlaylistController::waitControl() { return pf::make<GXWaitPromptControl>(); }

pf::Ref<KRXDataQuery> KRXSlideshowPlaylistController::newPreDataQuery() {
    return newPlaylistsQueryWithDataClient(dataClient());
}

void KRXSlideshowPlaylistController::wasPushed() {
    GXDataQueryController::wasPushed();
    // A passing screen: its wait control shows from the start rather than a blank screen first.
    if (!view()) setView(waitControl());
}

bool KRXSlideshowPlaylistController::preDataQueryComplete(const pf::Value& results) {
    pf::Ref<KRXSlideshowPlaylistController> protectedThis(this);
    if (_completionHandler) _completionHandler(results.isArray() ? results : pf::Value::array());
    if (GXControllerStack* controllers = stack()) controllers->removeController(protectedThis);
    return false;
}
