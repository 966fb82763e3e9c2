#include "radio/service/KRXRadioDataClient.h"

#include "platform/base/Format.h"
#include "platform/radio/RadioModel.h"
#include "platform/services/KRXBackgroundTask.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Timer.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXRadioVisualEngagementController.h"

KRXRadioDataClient::KRXRadioDataClient()
    : KRXDataClient("Merrow Radio", kKRXDataClientTypeRadio),
      _metricsController(KRXRadioMetricsController::make()),
      _visualEngagementController(KRXRadioVisualEngagementController::make()) {}

KRXRadioDataClient::~KRXRadioDataClient() = default;

bool KRXRadioDataClient::supportsProperty(const std::string& property) const {
    return property != kKRXDataPropertyIsMediaAvailable;
}

bool KRXRadioDataClient::processQueryAsync(KRXDataQuery* query) const {
    switch (query->queryType()) {
    case kKRXDataQueryTypeItems:
    case kKRXDataQueryTypeCollections:
    case kKRXDataQueryTypePlaylists:
    case kKRXRadioQueryTypeAddStation:
    case kKRXRadioQueryTypeDelete:
    case kKRXRadioQueryTypeUpdate:
        return true;
    default:
        return false;
    }
}

void KRXRadioDataClient::connectionCompletedWithStatus(int32_t status) { KRXDataClient::connectionCompletedWithStatus(status); }

void KRXRadioDataClient::concreteDataClientConnect() { connectionCompletedWithStatus(kKRXDataClientStatusFailed); }

void KRXRadioDataClient::concreteDataClientDisconnect() { _shutDownPlayback(); }

void KRXRadioDataClient::executeQueryWithCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                                          const Handler& handler) {}

void KRXRadioDataClient::startPlaybackWithStationStartupTracksCompletionHandler(
    const pf::Ref<KRXDataCollection>& station, std::optional<Items> startupTracks, PlaybackCompletion completion) {
    _startPlaybackWithStationStartupTracksCompletionHandler(station, std::move(startupTracks), std::move(completion));
}

void KRXRadioDataClient::reportTileImpressionWithStationTimeStamp(const pf::Ref<KRXDataCollection>& station,
                                                                  pf::Date timeStamp) {
    _reportTileImpressionWithStationTimeStamp(station, timeStamp);
}
void KRXRadioDataClient::updateAdActivity() { _updateAdActivity(); }
void KRXRadioDataClient::setAdmoraOptInStatus(bool optedIn) { _setAdOptInStatus(optedIn); }
void KRXRadioDataClient::setAdmoraEngineEnabled(bool enabled) { _setAdmoraEngineEnabledForceOperation(enabled, false); }
std::optional<std::string> KRXRadioDataClient::admoraID() { return _admoraIdentifier(); }
void KRXRadioDataClient::resetAdvertisingIdentifier() { _resetAdmoraIdentifier(); }

pf::Value KRXRadioDataClient::valueForKey(const std::string& key) const {
    if (key == "currentPlayingStation") return _playbackStation ? pf::Value(_playbackStation) : pf::Value();
    return KRXDataClient::valueForKey(key);
}

std::string KRXRadioDataClient::description() const {
    return pf::format("KRXRadioDataClient [%p] Status [%d]", static_cast<const void*>(this), status());
}

void KRXRadioDataClient::pushNotificationServerDidReceiveMessageForTopicUserInfo(KRXPushNotificationServer*,
                                                                                const std::string&, const pf::Value&) {}
void KRXRadioDataClient::pushNotificationServerTokenDidChange(KRXPushNotificationServer*) {}
