/*
 * Decides whether a track may be skipped and records the skips that happen. An attempt checks the
 * track's and station's flags, then the radio model's verdict, and last the free window near the
 * track's end. Recording uses that same window test, so a free skip is not charged to the model,
 * and then announces what remains. The limiter keeps no count itself: the allowance is read from
 * the station's properties and the usage from the shared model at every call.
 */
#include "radio/service/KRXRadioSkipLimiter.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/radio/RadioModel.h"
#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioStation.h"

#include <cmath>

namespace {

// A collection that is not a KRXRadioStation gives null, which the callers read as no skips used
// and nothing to charge.
pf::Ref<RadioStation> frameworkStation(const KRXDataCollection& station) {
    auto* radio = dynamic_cast<const KRXRadioStation*>(&station);
    return radio ? radio->radioStation() : nullptr;
}

// A missing flag does not block skipping; only one that is present and false does.
bool flaggedOff(const pf::Value& flag) { return !flag.isNull() && !flag.boolValue(); }

}  // namespace

KRXRadioSkipLimiter::KRXRadioSkipLimiter(const pf::Ref<KRXRadioDataClient>& client) : _client(client) {}

uint64_t KRXRadioSkipLimiter::_numberOfSkipsAllowedForStation(const KRXDataCollection& station) const {
    int64_t frequency = station.valueForProperty(kKRXDataPropertySkipFrequency).intValue();
    // Zero and negative frequencies mean no allowance; casting a negative one directly would wrap
    // to a huge unsigned count.
    return frequency > 0 ? uint64_t(frequency) : 0;
}

uint64_t KRXRadioSkipLimiter::_numberOfSkipsUsedForStation(const KRXDataCollection& station) const {
    pf::Ref<RadioStation> radio = frameworkStation(station);
    return radio ? RadioModel::sharedModel()->numberOfTracksSkippedForStation(*radio) : 0;
}

uint64_t KRXRadioSkipLimiter::_numberOfSkipsAvailableForStation(const KRXDataCollection& station) const {
    uint64_t allowed = _numberOfSkipsAllowedForStation(station);
    uint64_t used = _numberOfSkipsUsedForStation(station);
    // The counts are unsigned, so 7 used of 6 allowed must be caught here rather than wrap around.
    return used > allowed ? 0 : allowed - used;
}

bool KRXRadioSkipLimiter::_skipFallsWithinThresholdWithElapsedTimeDuration(double elapsed, double duration) const {
    auto client = _client.strongRef();
    double threshold = client ? client->thresholdDuration() : 0;
    if (std::isnan(threshold) || std::isnan(elapsed) || std::isnan(duration)) return false;
    // With a threshold of 15, a track of 200 is free to skip at 190 (10 left) but not at 185,
    // because exactly 15 left is outside. An elapsed time past the duration is never free.
    return threshold > 0 && elapsed > 0 && duration > 0 && duration >= elapsed && duration - elapsed < threshold;
}

int64_t KRXRadioSkipLimiter::resultForAttemptToSkipTrackWithStationElapsedTimeDurationSkippedCountSkipLimit(
    const pf::Ref<KRXDataItem>& track, const pf::Ref<KRXDataCollection>& station, double elapsed, double duration,
    uint64_t* skippedCount, uint64_t* skipLimit) const {
    // Both counts are filled in before any refusal returns, so the caller has them whatever the
    // result.
    if (skippedCount) *skippedCount = station ? _numberOfSkipsUsedForStation(*station) : 0;
    if (skipLimit) *skipLimit = station ? _numberOfSkipsAllowedForStation(*station) : 0;
    if (track && flaggedOff(track->valueForProperty(kKRXDataPropertySkipEnabled))) return kTrackNotSkippable;
    if (station && flaggedOff(station->valueForProperty(kKRXDataPropertySkipEnabled))) return kStationNotSkippable;
    pf::Ref<RadioStation> radio = station ? frameworkStation(*station) : nullptr;
    // The window matters only when the model refuses or the station has no framework counterpart.
    if (radio && RadioModel::sharedModel()->canSkipTracksForStation(*radio)) return kSkipAllowed;
    return _skipFallsWithinThresholdWithElapsedTimeDuration(elapsed, duration) ? kSkipAllowed : kNoSkipsLeft;
}

void KRXRadioSkipLimiter::didSkipTrackWithStationElapsedTimeDuration(const pf::Ref<KRXDataItem>& track,
                                                                     const pf::Ref<KRXDataCollection>& station,
                                                                     double elapsed, double duration) {
    if (!station) return;
    // Clips return before the notification too, so observers hear nothing of them.
    if (track && (track->valueForProperty(kKRXDataPropertyRadioAssetIsIntro).boolValue() ||
                  track->valueForProperty(kKRXDataPropertyRadioAssetIsOutro).boolValue()))
        return;
    // Charging comes before posting, so the remaining count in the notification already includes
    // this skip.
    if (!_skipFallsWithinThresholdWithElapsedTimeDuration(elapsed, duration))
        if (pf::Ref<RadioStation> radio = frameworkStation(*station)) RadioModel::sharedModel()->noteTrackWasSkippedForStation(*radio);
    // An observer may drop the last outside reference while the notification is being posted.
    pf::Ref<KRXRadioSkipLimiter> keepAlive(this);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        KRXRadioSkipNotification, this,
        pf::Value::dictionary({{kKRXDataPropertyStation, pf::Value(station)},
                               {KRXRadioSkipRemainingSkipCountKey, pf::Value(_numberOfSkipsAvailableForStation(*station))},
                               {KRXRadioSkipResultKey, 0}}));
}
