#pragma once

#include "platform/base/Object.h"

namespace pf {
class Notification;
class Timer;
}

// Stops cloud-music playback after a day without any remote-control activity. One shared
// instance, made by the player manager. Main thread.
class KRXCloudMusicIdleStopMonitor final : public pf::Object {
public:
    static constexpr double kIdleSeconds = 86400;

    static pf::Ref<KRXCloudMusicIdleStopMonitor> sharedInstance();
    KRXCloudMusicIdleStopMonitor();

    pf::Timer* playerStopTimer() const { return _playerStopTimer.get(); }

private:
    ~KRXCloudMusicIdleStopMonitor() override;

    void _playerStateChanged(pf::Notification* notification);
    void _userActivityHandler(pf::Notification* notification);
    void _playerStopTimerHandler();
    void _cancelPlayerStopTimer();

    pf::Ref<pf::Timer> _playerStopTimer;
};
