#include "system/diagnostics/HNUsageReporterMonitor.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "ui/core/foundation/GXUsageReporter.h"

#include <mutex>

namespace {

constexpr int32_t kPlayerStopped = 0;
constexpr int32_t kPlayerLoading = 2;
constexpr int32_t kPlayerPlaying = 3;
// The shared libraries that count: the server types the Lanshare manager reports by this mask.
constexpr uint32_t kCountedShareTypes = 10;

pf::Ref<HNUsageReporterMonitor>& singletonSlot() {
    static pf::Ref<HNUsageReporterMonitor> slot;
    return slot;
}

bool isRental(const GXMediaAsset& asset) {
    pf::Ref<GXMediaType> type = asset.mediaType();
    if (type && (type->isKindOfMediaType(GXMediaType::storeRentalMovie().get()) ||
                 type->isKindOfMediaType(GXMediaType::storeRentalTVShow().get())))
        return true;
    return GXMediaUtilities::isTovrinMediaAsset(asset);
}

}  // namespace

pf::Ref<HNUsageReporterMonitor> HNUsageReporterMonitor::sharedInstance() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!singletonSlot()) singletonSlot() = pf::make<HNUsageReporterMonitor>();
    });
    return singletonSlot();
}

HNUsageReporterMonitor* HNUsageReporterMonitor::singleton() { return singletonSlot().get(); }

void HNUsageReporterMonitor::setSingleton(pf::Ref<HNUsageReporterMonitor> monitor) {
    singletonSlot() = std::move(monitor);
}

HNUsageReporterMonitor::HNUsageReporterMonitor() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &HNUsageReporterMonitor::_currentAssetPlaybackStalled,
                                          GXMediaAssetStalledDuringPlaybackNotification, nullptr);
    center->addObserverSelectorNameObject(this, &HNUsageReporterMonitor::_currentAssetPlaybackChanged,
                                          GXMPStateChanged, nullptr);
    center->addObserverSelectorNameObject(this, &HNUsageReporterMonitor::_lansharesChanged,
                                          kKRXDataServersChangedNotification, nullptr);
}

HNUsageReporterMonitor::~HNUsageReporterMonitor() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void HNUsageReporterMonitor::_currentAssetPlaybackStalled(pf::Notification*) { ++_playbackStalledCount; }

void HNUsageReporterMonitor::_pushStalledCountIfRental() {
    if (_currentAsset && isRental(*_currentAsset))
        GXUsageReporter::pushValueForDistributionKey(double(_playbackStalledCount), kRebufferingCountKey);
}

void HNUsageReporterMonitor::_currentAssetPlaybackChanged(pf::Notification* notification) {
    auto* player = notification ? dynamic_cast<GXMediaPlayer*>(notification->object()) : nullptr;
    if (!player) return;
    switch (player->playerState()) {
    case kPlayerStopped:
        _pushStalledCountIfRental();
        _currentAsset = nullptr;
        _playbackStalledCount = 0;
        break;
    case kPlayerLoading:
    case kPlayerPlaying: _resetPlaybackStalledCountAndAssetFromPlayerIfNeeded(*player); break;
    default: break;
    }
}

void HNUsageReporterMonitor::_resetPlaybackStalledCountAndAssetFromPlayerIfNeeded(GXMediaPlayer& player) {
    pf::IRef<GXMediaAsset> media = player.media();
    if (!media || media.get() == _currentAsset.get()) return;
    // Only a stop closes a rental's playback; one given up for another asset reports nothing.
    _currentAsset = std::move(media);
    _playbackStalledCount = 0;
}

void HNUsageReporterMonitor::_lansharesChanged(pf::Notification*) {
    size_t count = 0;
    if (auto* lanshares = KRXLNSManagerInterface::shared()) count = lanshares->lansharesOfTypes(kCountedShareTypes).size();
    GXUsageReporter::pushValueForDistributionKey(double(count), kLanshareCountKey);
}
