#pragma once

#include "platform/base/Object.h"

#include <cstdint>

class GXMediaAsset;
class GXMediaPlayer;
namespace pf {
class Notification;
}

// Feeds two distributions of the usage statistics for the life of the process: how often the
// playback of a store rental stalled (one sample per playback, from its first loading or playing
// state to its stop or the next asset), and how many shared libraries the box sees whenever that
// set changes. Main thread.
class HNUsageReporterMonitor final : public pf::Object {
public:
    static constexpr const char* kRebufferingCountKey = "com.zelto.vimmera.perf.network.lmrs.rebufferingcount";
    static constexpr const char* kLanshareCountKey = "com.zelto.vimmera.share.count.lanshare";

    // Made (and observing) at the first call.
    static pf::Ref<HNUsageReporterMonitor> sharedInstance();
    static HNUsageReporterMonitor* singleton();
    static void setSingleton(pf::Ref<HNUsageReporterMonitor> monitor);

    HNUsageReporterMonitor();

    uint32_t playbackStalledCount() const { return _playbackStalledCount; }

    void _currentAssetPlaybackStalled(pf::Notification* notification);
    void _currentAssetPlaybackChanged(pf::Notification* notification);
    void _lansharesChanged(pf::Notification* notification);
    void _resetPlaybackStalledCountAndAssetFromPlayerIfNeeded(GXMediaPlayer& player);

private:
    ~HNUsageReporterMonitor() override;
    void _pushStalledCountIfRental();

    pf::IRef<GXMediaAsset> _currentAsset;
    uint32_t _playbackStalledCount = 0;
};
