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

pf::Ref<RadioPlayEventCollection> KRXRadioDataClient::_pendingPlayEventsByClearingQueue() {
    return pf::make<RadioPlayEventCollection>(std::string());
}

void KRXRadioDataClient::_recordJinglePlayEventWithItemEndReason(const pf::Ref<KRXDataItem>& item, int64_t endReason) {}
void KRXRadioDataClient::_reportJinglePlayEventsWithReason(const std::string& reason) {}
