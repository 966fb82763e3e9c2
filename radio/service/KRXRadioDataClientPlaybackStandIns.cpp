// Station playback, play events and advertising as far as the client needs them before the
// station player exists: playback completes at once, the advertising fields are kept and nothing
// is played or reported.
#include "radio/service/KRXRadioDataClient.h"

#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataQuery.h"

void KRXRadioDataClient::_startPlaybackWithStationStartupTracksCompletionHandler(
    const pf::Ref<KRXDataCollection>& station, std::optional<Items> startupTracks, PlaybackCompletion completion) {
    if (completion) completion(0, nullptr);
}

void KRXRadioDataClient::_setActivePlaybackStation(const pf::Ref<KRXDataCollection>& station) {
    if (station == _playbackStation) return;
    pf::Ref<KRXRadioDataClient> keepAlive(this);
    changeValueForKey("currentPlayingStation", [&] { _playbackStation = station; });
}

void KRXRadioDataClient::_shutDownPlayback() {
    _setActivePlaybackStation(nullptr);
    if (pf::Ref<KRXDataQuery> query = std::move(_playbackItemsQuery)) query->cancelProcessing();
}

void KRXRadioDataClient::_purgeCachedTracksForStation(const pf::Ref<KRXDataCollection>& station) {}
void KRXRadioDataClient::_unscheduleUpcomingItemsWithoutCorrespondingDescriptors() {}

std::optional<pf::Bytes> KRXRadioDataClient::_heartBeatTokenData() { return std::nullopt; }

pf::Ref<RadioPlayEventCollection> KRXRadioDataClient::_pendingPlayEventsByClearingQueue() {
    return pf::make<RadioPlayEventCollection>(std::string());
}

void KRXRadioDataClient::_recordJinglePlayEventWithItemEndReason(const pf::Ref<KRXDataItem>& item, int64_t endReason) {}
void KRXRadioDataClient::_reportJinglePlayEventsWithReason(const std::string& reason) {}

void KRXRadioDataClient::_initializeAdEngine() {}

void KRXRadioDataClient::_setAdmoraEngineEnabledForceOperation(bool enabled, bool force) {
    _admoraEngineEnabledInternal = enabled;
}

void KRXRadioDataClient::_reportTileImpressionWithStationTimeStamp(const pf::Ref<KRXDataCollection>& station,
                                                                   pf::Date timeStamp) {}
void KRXRadioDataClient::_updateAdActivity() {}
void KRXRadioDataClient::_setAdOptInStatus(bool optedIn) { _admoraAdsOptedInStatus = optedIn; }
std::optional<std::string> KRXRadioDataClient::_admoraIdentifier() { return std::nullopt; }
void KRXRadioDataClient::_resetAdmoraIdentifier() {}
void KRXRadioDataClient::_updateUserData() {}
