/*
 * Handles the box's sleep, wake, heat and playback announcements, which arrive as notifications
 * subscribed in the constructor. Going to sleep starts timers and puts up a shroud window; waking
 * stops the sleep timers and removes the window. Player changes while awake set or clear one flag,
 * and the next sleep reads it to decide whether shared libraries are disconnected. Heat is handled
 * apart from sleep: each level goes through one check that posts or dismisses the thermal notice
 * and counts the level. Timer blocks that need the observer hold it weakly, so a pending timer
 * does not keep it alive.
 */
#include "system/power/KRXPowerManagementObserver.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/KRXMelviraNotifications.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "receiver/KRXOlventCRDModeShroud.h"
#include "receiver/VQMelviraPlayer.h"
#include "settings/store/KRXSettingsFacade.h"
#include "sharing/server/KRXServerRequestHandler.h"
#include "system/power/HNThermalNoticeController.h"
#include "system/power/VQPowerManagementControl.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXScreenSaverNotifications.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/window/GXWindow.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"

namespace {

// The shared computers' libraries, and the client-type bit of a media library.
constexpr uint32_t kSharedComputerServerType = 2;
// Tested as a bit, so a client type that carries further bits still counts, while the server type
// is compared for equality.
constexpr uint32_t kMediaLibraryClientBit = 2;
constexpr int32_t kServerStatusUp = 3;
constexpr int32_t kServerStatusConnected = 2;
constexpr int32_t kServerStatusLetGo = 1;
// Levels run from 0 to 16; level 0 is valid but has an empty usage key.
constexpr int kThermalLevelCount = 17;

void postTemporaryReceiverState(bool enabled) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        KRXMelviraTemporaryEnableStateChangeNotification, nullptr,
        pf::Value::dictionary({{KRXMelviraTemporaryEnableStateKey, enabled}}));
}

// Gives null both for a missing player and for a player of another class, so callers test the
// result before enabling or disabling the receiver.
VQMelviraPlayer* receiverPlayer(const pf::Ref<GXMediaPlayer>& player) {
    return dynamic_cast<VQMelviraPlayer*>(player.get());
}

// Whether the asset plays from a shared computer's media library.
bool playsFromSharedComputer(const pf::IRef<GXMediaAsset>& asset) {
    // Each link from asset to server may be missing; a gap anywhere in the chain answers false, so
    // such playback does not hold the library connections.
    auto* streaming = dynamic_cast<GXStreamingMediaAsset*>(asset.get());
    pf::Ref<KRXDataItem> item = streaming ? streaming->mediaItemRef() : nullptr;
    pf::Ref<KRXDataClient> client = item ? item->dataClient() : nullptr;
    if (!client || !(client->clientType() & kMediaLibraryClientBit)) return false;
    pf::Ref<KRXDataServer> server = client->dataServer();
    return server && server->serverType() == kSharedComputerServerType;
}

}  // namespace

KRXPowerManagementObserver::KRXPowerManagementObserver(SingletonKey) {
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &KRXPowerManagementObserver::_deviceWillSleep,
                                          kKRXPowerManagerDeviceWillSleepNotification, nullptr);
    center->addObserverSelectorNameObject(this, &KRXPowerManagementObserver::_deviceWillWake,
                                          kKRXPowerManagerDeviceWillWakeNotification, nullptr);
    center->addObserverSelectorNameObject(this, &KRXPowerManagementObserver::_thermalNotification,
                                          kKRXPowerManagerThermalNotification, nullptr);
    center->addObserverSelectorNameObject(this, &KRXPowerManagementObserver::_playerStateChanged, GXMPStateChanged,
                                          nullptr);
    center->addObserverSelectorNameObject(this, &KRXPowerManagementObserver::_serverPlaybackRequestReceived,
                                          KRXServerPlaybackRequestReceived, nullptr);
    // A box that starts hot shows the notice at once.
    _thermalCheck(KRXPowerManager::thermalLevel());
}

// Only the two sleep timers are stopped. The blocks of the other two cannot touch the destroyed
// object: one holds a weak reference and one captures nothing.
KRXPowerManagementObserver::~KRXPowerManagementObserver() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _invalidateSleepTimers();
}

void KRXPowerManagementObserver::wakeDevice() { KRXPowerManager::wakeDevice(); }

const std::vector<std::string>& KRXPowerManagementObserver::usageKeysArray() {
    // Built at first use. The empty entry for level 0 keeps index and level equal, so level 12
    // finds the key ending in ".12"; the loop adds 1 to 16, which makes 17 entries.
    if (_usageKeysArray.empty()) {
        _usageKeysArray.emplace_back();
        for (int level = 1; level < kThermalLevelCount; ++level)
            _usageKeysArray.push_back("com.zelto.vimmera.hw.thermal." + std::to_string(level));
    }
    return _usageKeysArray;
}

void KRXPowerManagementObserver::_invalidateSleepTimers() {
    // The receiver's switch-on timer is left out on purpose of scope: wake calls this too, and a
    // receiver switched off at sleep must still come back on when the box wakes before its 15 s
    // are over.
    if (_sleepActivityTimer) _sleepActivityTimer->invalidate();
    _sleepActivityTimer = nullptr;
    if (_serverDisconnectIdleTimer) _serverDisconnectIdleTimer->invalidate();
    _serverDisconnectIdleTimer = nullptr;
}

void KRXPowerManagementObserver::_deviceWillSleep(pf::Notification*) {
    // Keeps the observer alive to the end of the method, whatever the listeners of the
    // notifications posted below do.
    pf::Ref<KRXPowerManagementObserver> protectedThis(this);
    pf::Weak<KRXPowerManagementObserver> weakThis(this);
    if (auto* application = GXApplicationInterface::shared()) application->submitAggregateReportingNow();
    if (auto* hid = KRXHIDSystemClientInterface::shared()) {
        hid->sleepDisplay();
        hid->setSILState_Off();
    }
    // Done at once because the repeating timer first fires only after 25 s.
    GXBackgroundTaskManager::holdOffBackgroundTasks();
    // A second announcement while asleep replaces the timers of the first: one of each runs.
    _invalidateSleepTimers();
    _sleepActivityTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kSleepActivityInterval, true, [weakThis](pf::Timer*) {
            if (auto self = weakThis.strongRef()) self->_sleepActivity();
        });
    auto players = GXMediaPlayerManager::sharedInstance();
    if (pf::Ref<GXMediaPlayer> audio = players->audioPlayer())
        audio->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    // A receiver disabled in the settings is left alone, so the timer cannot switch on something
    // the user has off. A second sleep announcement restarts the 15 s: announcements at 0 s and 10
    // s bring the receiver back at 25 s.
    if (KRXSettingsFacade::sharedInstance()->melviraIsEnabled()) {
        postTemporaryReceiverState(false);
        if (_receiverBackOnTimer) _receiverBackOnTimer->invalidate();
        _receiverBackOnTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            kReceiverOffInterval, false, [weakThis](pf::Timer*) {
                if (auto self = weakThis.strongRef()) self->_turnOlventBackOn();
            });
    }
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverDismiss, this);
    // The flag still holds its value from before sleep, because player changes while asleep return
    // before touching it.
    if (_playbackPreventsIdleSleep) {
        _KRXLog(4, kKRXSystemLog,
                "PM: Idle sleep hold off assertion release squelched (media playback state demands non-idle sleep "
                "at this time).");
    } else {
        // Waking within the 10 s cancels this through _invalidateSleepTimers, and the connections
        // stay.
        _serverDisconnectIdleTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            kServerDisconnectDelay, false, [weakThis](pf::Timer*) {
                if (auto self = weakThis.strongRef()) self->_disconnectFromServers();
            });
    }
    if (auto* checker = KRXSWUCheckerInterface::shared()) checker->scheduleOnSleepCheck();
    // A repeated announcement keeps the shroud that is already up. The steps above have run again
    // by then, so anything added below this line happens only for a new shroud.
    if (_window) return;
    auto window = pf::make<GXWindow>();
    window->setIsOpaque(true);
    window->setLevel(2);
    // The shroud wakes the box through this manager; without one it would still swallow the events
    // but wake nothing.
    auto shroud = pf::make<VQPowerManagementControl>();
    shroud->setManager(this);
    shroud->setAcceptsFocus(true);
    // The preference changes only the colour: the shroud still covers the screen and takes events,
    // but what lies beneath shows through.
    bool noSleepShroud = sharedDorvanePreferences()->boolForKeyDefaultValue("KRXNoSleepShroud", false);
    shroud->setBackgroundColor(pf::Ref<PFColor>(noSleepShroud ? GXColorTranslucentOrange() : GXColorBlack()));
    window->setContent(shroud);
    window->orderFront();
    // Owns the window and also marks that a shroud is up, which the check above relies on.
    _window = window;
}

void KRXPowerManagementObserver::_deviceWillWake(pf::Notification*) {
    pf::Ref<KRXPowerManagementObserver> protectedThis(this);
    auto* application = GXApplicationInterface::shared();
    if (application) application->blockEvents();
    if (auto* hid = KRXHIDSystemClientInterface::shared()) {
        hid->wakeDisplay();
        hid->setSILState_On();
    }
    // The key that woke the box does nothing else: events come back 5 s later, the queue emptied.
    if (_unblockEventsTimer) _unblockEventsTimer->invalidate();
    _unblockEventsTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kWakeEventBlockInterval, false, [](pf::Timer*) {
            if (auto* application = GXApplicationInterface::shared()) application->unblockEvents();
        });
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverDismiss, this);
    // Also cancels a pending disconnect, so a box woken 8 s after falling asleep keeps its library
    // connections.
    _invalidateSleepTimers();
    if (_window) _window->orderOut();
    _window = nullptr;
}

void KRXPowerManagementObserver::_sleepActivity() {
    // Runs every 25 s during sleep. The background hold-off was first made when sleep began, while
    // the screen saver's is posted here alone.
    GXBackgroundTaskManager::holdOffBackgroundTasks();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXScreenSaverHoldOff, nullptr);
}

void KRXPowerManagementObserver::_turnOlventBackOn() {
    // The one-shot timer has fired, so its reference is dropped before listeners hear of the
    // change.
    _receiverBackOnTimer = nullptr;
    postTemporaryReceiverState(true);
}

void KRXPowerManagementObserver::_disconnectFromServers() {
    _serverDisconnectIdleTimer = nullptr;
    for (const pf::Ref<KRXDataServer>& server : KRXDataServer::serversOfTypes(kSharedComputerServerType)) {
        int32_t status = server->serverStatus();
        // Servers in any other state are left as they are.
        if (status == kServerStatusUp || status == kServerStatusConnected) server->setServerStatus(kServerStatusLetGo);
    }
}

void KRXPowerManagementObserver::_thermalNotification(pf::Notification* notification) {
    // A notification without a numeric level falls back to asking the power manager.
    pf::Value level = notification ? notification->userInfo()[PFThermalNotificationCurrentLevel] : pf::Value();
    _thermalCheck(level.isNumber() ? int(level.intValue()) : KRXPowerManager::thermalLevel());
}

void KRXPowerManagementObserver::_thermalCheck(int level) {
    pf::Ref<KRXPowerManagementObserver> protectedThis(this);
    // Whether the box is halted is read from the posted dialog, not from a flag. A rise from 12 to
    // 13 therefore stops nothing a second time, and a drop from 12 to 11 resumes.
    bool dialogUp = GXDialog::isDialogPostedWithIdentifier(kThermalDialogIdentifier);
    auto players = GXMediaPlayerManager::sharedInstance();
    if (level >= kThermalStopLevel && !dialogUp) {
        _KRXLog(3, kKRXSystemLog, "PM: *** Thermal stop level detected - stopping all operation ***");
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverDismiss, nullptr);
        // Playback stops before the presentation ends and the stack goes back to its root, so the
        // notice goes up with nothing left running behind it.
        if (pf::Ref<GXMediaPlayer> active = players->activePlayer())
            active->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
        players->endPresentation();
        if (VQMelviraPlayer* receiver = receiverPlayer(players->melviraAudioPlayer())) receiver->disable();
        if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack())
            if (GXController* root = stack->rootController()) stack->popToController(pf::Ref<GXController>(root));
        // Kept so that wasPopped can be called on this same notice when the level falls.
        _thermalNoteController = pf::make<HNThermalNoticeController>();
        GXDialog::postDialogWithControlIdentifierStyleOpaque(_thermalNoteController, kThermalDialogIdentifier, 0, true);
    } else if (level < kThermalStopLevel && dialogUp) {
        _KRXLog(3, kKRXSystemLog, "PM: *** Thermal level reduced - resuming operation ***");
        GXDialog::dismissDialogWithIdentifier(kThermalDialogIdentifier);
        // The local reference keeps the notice alive through the call and lets it go right after.
        if (pf::Ref<HNThermalNoticeController> notice = std::move(_thermalNoteController)) notice->wasPopped();
        // Only the receiver is enabled again; the player stopped at the threshold is not restarted
        // here.
        if (VQMelviraPlayer* receiver = receiverPlayer(players->melviraAudioPlayer())) receiver->enable();
        if (auto* shroud = KRXOlventCRDModeShroud::shared()) shroud->autoshowIfNeeded();
    }
    // The range test must come before the index conversion, since -1 as size_t would be a huge
    // index. It guards only the counting: a level of 17 is logged as invalid but has already
    // passed the stop test above.
    if (level < 0 || level >= kThermalLevelCount) {
        _KRXLog(3, kKRXSystemLog, "PM: Invalid value for thermal level: %d", level);
    } else if (const std::string& key = usageKeysArray()[size_t(level)]; !key.empty()) {
        GXUsageReporter::incrementScalarKey(key);
    }
    HNThermalNoticeController::showThermalLevelPopup();
}

void KRXPowerManagementObserver::_playerStateChanged(pf::Notification* notification) {
    auto* player = notification ? dynamic_cast<GXMediaPlayer*>(notification->object()) : nullptr;
    if (!player) return;
    int32_t state = player->playerState();
    // The sleeping case returns early, so it can wake the box but does not alter the playback
    // flag.
    if (KRXPowerManager::isDeviceAsleep()) {
        // A stream the wireless receiver starts playing wakes the box; one that only loads does not.
        if (state > kGXMediaPlayerStateLoading &&
            player == GXMediaPlayerManager::sharedInstance()->melviraAudioPlayer().get())
            KRXPowerManager::wakeDevice();
        return;
    }
    // Any player's stop clears the flag, while a pause leaves it set.
    if (state == kGXMediaPlayerStateStopped) {
        _playbackPreventsIdleSleep = false;
        return;
    }
    // Sets the flag but does not clear it for other media; within this handler only a stop does
    // that.
    if (pf::IRef<GXMediaAsset> asset = player->media(); asset && playsFromSharedComputer(asset))
        _playbackPreventsIdleSleep = true;
}

void KRXPowerManagementObserver::_serverPlaybackRequestReceived(pf::Notification*) {
    if (KRXPowerManager::isDeviceAsleep()) KRXPowerManager::wakeDevice();
}

void KRXPowerManagementObserver::_resetForTesting() {
    _invalidateSleepTimers();
    // Pointers to the members let the loop clear the members themselves, not copies of them.
    for (pf::Ref<pf::Timer>* timer : {&_receiverBackOnTimer, &_unblockEventsTimer}) {
        if (*timer) (*timer)->invalidate();
        *timer = nullptr;
    }
    if (_window) _window->orderOut();
    _window = nullptr;
    if (_thermalNoteController) {
        GXDialog::dismissDialogWithIdentifier(kThermalDialogIdentifier);
        _thermalNoteController->wasPopped();
    }
    _thermalNoteController = nullptr;
    _playbackPreventsIdleSleep = false;
}
