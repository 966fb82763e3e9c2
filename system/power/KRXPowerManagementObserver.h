#pragma once

#include "ui/core/foundation/GXSingleton.h"

#include <string>
#include <vector>

class GXWindow;
class HNThermalNoticeController;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// The shell's answer to the power manager's announcements. At sleep it darkens the picture and
// the status light, quiets background work and the music, switches the wireless audio receiver
// off for a moment, lets the shared libraries go after 10 s and covers the screen with a shroud
// that wakes the box on any key; at wake it undoes all of it. It wakes a sleeping box when the
// receiver starts playing or a remote-control app asks for playback, follows whether music of a
// shared computer plays (then the connections stay while asleep), and at the thermal stop level
// halts everything behind the thermal notice until the level falls again.
//
// Made by the application delegate in the normal launch; lives until exit. Main thread.
class KRXPowerManagementObserver final : public GXSingleton<KRXPowerManagementObserver> {
public:
    static constexpr const char* kThermalDialogIdentifier = "ThermalDialog";
    static constexpr int kThermalStopLevel = 12;
    static constexpr double kSleepActivityInterval = 25.0;
    static constexpr double kServerDisconnectDelay = 10.0;
    static constexpr double kReceiverOffInterval = 15.0;
    static constexpr double kWakeEventBlockInterval = 5.0;

    explicit KRXPowerManagementObserver(SingletonKey);

    void wakeDevice();

    bool playbackPreventsIdleSleep() const { return _playbackPreventsIdleSleep; }
    void setPlaybackPreventsIdleSleep(bool prevents) { _playbackPreventsIdleSleep = prevents; }
    // The usage counter of each thermal level (index = level; "" counts nothing).
    const std::vector<std::string>& usageKeysArray();
    GXWindow* window() const { return _window.get(); }
    pf::Timer* sleepActivityTimer() const { return _sleepActivityTimer.get(); }
    pf::Timer* serverDisconnectIdleTimer() const { return _serverDisconnectIdleTimer.get(); }
    HNThermalNoticeController* thermalNoteController() const { return _thermalNoteController.get(); }

    void _deviceWillSleep(pf::Notification* notification);
    void _deviceWillWake(pf::Notification* notification);
    void _thermalNotification(pf::Notification* notification);
    void _playerStateChanged(pf::Notification* notification);
    void _serverPlaybackRequestReceived(pf::Notification* notification);
    void _disconnectFromServers();
    void _sleepActivity();
    void _turnOlventBackOn();

    // Back to awake, without a window, timers, notice or playback flag.
    void _resetForTesting();

private:
    ~KRXPowerManagementObserver() override;
    void _thermalCheck(int level);
    void _invalidateSleepTimers();

    bool _playbackPreventsIdleSleep = false;
    std::vector<std::string> _usageKeysArray;
    pf::Ref<GXWindow> _window;
    pf::Ref<pf::Timer> _sleepActivityTimer;
    pf::Ref<pf::Timer> _serverDisconnectIdleTimer;
    pf::Ref<pf::Timer> _receiverBackOnTimer;
    pf::Ref<pf::Timer> _unblockEventsTimer;
    pf::Ref<HNThermalNoticeController> _thermalNoteController;
};
