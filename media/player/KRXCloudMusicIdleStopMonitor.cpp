/*
 * Stops the active player when a long cloud-music playback has seen no user action. Player state
 * notifications arm or cancel a one-shot timer, and user actions push its fire date back. The
 * user-action observer is added and removed together with the timer, so it is registered just
 * while a timer is pending.
 */
#include "media/player/KRXCloudMusicIdleStopMonitor.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaUtilities.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"

pf::Ref<KRXCloudMusicIdleStopMonitor> KRXCloudMusicIdleStopMonitor::sharedInstance() {
    // Held through a pointer that is never freed, so the monitor is not torn down at exit.
    static auto* instance = new pf::Ref<KRXCloudMusicIdleStopMonitor>(pf::make<KRXCloudMusicIdleStopMonitor>());
    return *instance;
}

KRXCloudMusicIdleStopMonitor::KRXCloudMusicIdleStopMonitor() {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXCloudMusicIdleStopMonitor::_playerStateChanged, GXMPStateChanged, nullptr);
}

KRXCloudMusicIdleStopMonitor::~KRXCloudMusicIdleStopMonitor() {
    _cancelPlayerStopTimer();
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void KRXCloudMusicIdleStopMonitor::_playerStateChanged(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    if (!player) return;
    const int32_t state = player->playerState();
    // Stopping or pausing ends the count. Other states, such as loading between tracks, leave a
    // running timer alone.
    if (state == kGXMediaPlayerStateStopped || state == kGXMediaPlayerStatePaused) {
        _cancelPlayerStopTimer();
        return;
    }
    // A timer already running is kept, so going on to the next track does not restart the day.
    if (state != kGXMediaPlayerStatePlaying || _playerStopTimer) return;
    pf::IRef<GXMediaAsset> item = player->media();
    if (!item || !GXMediaUtilities::isFennickMediaAsset(*item)) return;
    // Weak, so a pending timer does not keep the monitor alive.
    pf::Weak<KRXCloudMusicIdleStopMonitor> weakThis(this);
    _playerStopTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kIdleSeconds, false, [weakThis](pf::Timer*) {
        if (auto monitor = weakThis.strongRef()) monitor->_playerStopTimerHandler();
    });
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXCloudMusicIdleStopMonitor::_userActivityHandler, GXUserActionNotification, nullptr);
}

void KRXCloudMusicIdleStopMonitor::_userActivityHandler(pf::Notification*) {
    // The wait starts over from now: an action ten hours in moves the stop to hour 34.
    if (_playerStopTimer)
        _playerStopTimer->setFireDate(pf::Clock::currentDate().dateByAddingTimeInterval(kIdleSeconds));
}

void KRXCloudMusicIdleStopMonitor::_playerStopTimerHandler() {
    // Clears the timer and the user-action observer before the player's state changes, so the next
    // playback can arm a new one.
    _cancelPlayerStopTimer();
    if (pf::Ref<GXMediaPlayer> player = GXMediaPlayerManager::sharedInstance()->activePlayer())
        player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
}

void KRXCloudMusicIdleStopMonitor::_cancelPlayerStopTimer() {
    if (!_playerStopTimer) return;
    _playerStopTimer->invalidate();
    _playerStopTimer = nullptr;
    // Names the one notification, because the player-state observer has to stay to arm the timer
    // again.
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXUserActionNotification, nullptr);
}
