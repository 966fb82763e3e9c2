#pragma once

#include "platform/base/Object.h"

#include <cstdint>

class KRXDataCollection;
class KRXDataItem;
class KRXRadioDataClient;

// Rations a station's skips: the count used lives in the radio model; the station's and the
// track's own flags and a free skip near the end of every track come on top.
class KRXRadioSkipLimiter final : public pf::Object {
public:
    // Results of a skip attempt.
    static constexpr int64_t kSkipAllowed = 0;
    static constexpr int64_t kNoSkipsLeft = 1;
    static constexpr int64_t kTrackNotSkippable = 2;
    static constexpr int64_t kStationNotSkippable = 3;

    // The client whose bag gives the free-skip window; held weakly.
    explicit KRXRadioSkipLimiter(const pf::Ref<KRXRadioDataClient>& client);

    int64_t resultForAttemptToSkipTrackWithStationElapsedTimeDurationSkippedCountSkipLimit(
        const pf::Ref<KRXDataItem>& track, const pf::Ref<KRXDataCollection>& station, double elapsed, double duration,
        uint64_t* skippedCount, uint64_t* skipLimit) const;
    // Notes the skip (unless it was free) and posts "KRXRadioSkipNotification"; intro and outro
    // clips are never counted.
    void didSkipTrackWithStationElapsedTimeDuration(const pf::Ref<KRXDataItem>& track,
                                                    const pf::Ref<KRXDataCollection>& station, double elapsed,
                                                    double duration);

private:
    uint64_t _numberOfSkipsAllowedForStation(const KRXDataCollection& station) const;
    uint64_t _numberOfSkipsUsedForStation(const KRXDataCollection& station) const;
    uint64_t _numberOfSkipsAvailableForStation(const KRXDataCollection& station) const;
    bool _skipFallsWithinThresholdWithElapsedTimeDuration(double elapsed, double duration) const;

    const pf::Weak<KRXRadioDataClient> _client;
};
