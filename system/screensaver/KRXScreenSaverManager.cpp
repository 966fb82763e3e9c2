/*
 * Waits for the user to go idle, takes the saver's window through its fades, and keeps a
 * background task that prefetches the saver's photos. The idle timer leads to showScreenSaver,
 * which puts up a window with a black layer; from then on the end of each fade arrives in
 * _fadeFinished, which moves _state on and starts the next fade. Notifications supply the rest of
 * the input: user activity, changed settings, and the activation and dismissal that the saver
 * control reports. _screenSaverPosted keeps the idle timer off while a saver is up. At most one
 * prefetch task is held, a one-time task being followed by the repeating one. Nothing is timed for
 * idleness until enable() is called.
 */
#include "system/screensaver/KRXScreenSaverManager.h"

#include "media/images/GXImageManager.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXMediaType.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AnimationDelegate.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "receiver/KRXOlventCRDModeShroud.h"
#include "settings/store/KRXSettingsFacade.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "system/screensaver/KRXBlackScreenSaver.h"
#include "system/screensaver/KRXMerchantCoordinatorScreenSaverAdditions.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "system/screensaver/KRXScreenSaverControl.h"
#include "settings/store/KRXScreenSaverTheme.h"
#include "system/screensaver/KRXScreenSaverPrefetchTask.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/controllers/GXPopUpManager.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/window/GXWindow.h"

#include <algorithm>
#include <random>

namespace {

constexpr double kFadeDuration = 0.5;
constexpr double kStoreDemoInterval = 120;
constexpr double kConferenceRoomInterval = 120;
constexpr double kConferenceRoomPopUpInterval = 22;
// Shorter than the 22 s between pop-ups, so each one is gone for about 2 s before the next appears
// elsewhere.
constexpr double kConferenceRoomPopUpTime = 20;
// The pop-up manager sizes pop-ups in fractions of the screen's shorter side.
constexpr double kPopUpSizeDivisor = 972;
constexpr const char* kOlventCRDModeHUD = "OlventCRDModeHUD";
constexpr uint32_t kResizesBothWays = kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight;

// Idle deadlines are kept in uptime, so that setting the wall clock does not move them.
double uptime() { return pf::Clock::currentUptime(); }

// Ends every fade of the black layer, finished or cut short, in the manager.
class BlackoutAnimationDelegate final : public pf::Object, public pf::AnimationDelegate {
public:
    // The finished flag is ignored because _fadesRunning must drop once for each fade started,
    // even one cut short.
    void animationDidStopFinished(pf::Animation&, bool) override {
        KRXScreenSaverManager::sharedInstance()->blackoutAnimationDidStop();
    }
};

}  // namespace

// Observers are in place from the start, but a handler that calls _rearm has no effect before
// enable(), as _createTimer checks _enabled. Prefetching does not wait for enable().
KRXScreenSaverManager::KRXScreenSaverManager(SingletonKey) {
    KRXScreenSaverStateInterface::setShared(this);
    _setTimerInterval();
    observe(GXUserActionNotification, [this](pf::Notification*) { _updateActivity(); });
    observe(KRXScreenSaverHoldOff, [this](pf::Notification* n) { _holdOffScreenSaver(n); });
    observe(kGXScreenSaverDismiss, [this](pf::Notification*) { _dismissScreenSaver(); });
    observe(kGXScreenSaverActivated, [this](pf::Notification*) { _screenSaverActivated(); });
    observe(kGXScreenSaverDismissed, [this](pf::Notification* n) { _screenSaverDismissed(n); });
    observe("ScreenSaverTimeout", [this](pf::Notification*) { _screenSaverTimeoutChanged(); });
    observe("CRDMode.Type", [this](pf::Notification*) { _rearm(); });
    observe("CRDShroudDismissed", [this](pf::Notification*) { _rearm(); });
    observe(KRXSettingsFacadeScreenSaverArchiveChangedNotification,
            [this](pf::Notification* n) { _screenSaverArchiveChanged(n); });
    observe(kKRXDataServerStatusDidChangeNotification, [this](pf::Notification* n) { _dataServerStatusChanged(n); });
    observe(kKRXStoreAccountActivityNotification, [this](pf::Notification* n) { _storeAccountChanged(n); });
    _startRepeatingPrefetchTask();
}

KRXScreenSaverManager::~KRXScreenSaverManager() {
    for (auto& token : _observers) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    _stopTimer();
    _stopPrefetchTask();
}

// Prefetch

bool KRXScreenSaverManager::screenSaverRequiresPrefetch() const {
    // Read from the settings at each call, so the answer follows the current archive without being
    // told of a change.
    pf::Value archive = KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive();
    std::string type = KRXScreenSaverArchiver::screenSaverTypeFromArchive(archive);
    if (type == KRXScreenSaverArchiverTypeFeed &&
        KRXScreenSaverArchiver::screenSaverServerIDFromArchive(archive) == pf::Value(kKRXStoreServerID)) {
        pf::Value collectionID = KRXScreenSaverArchiver::screenSaverCollectionIDFromArchive(archive);
        // Of the store feeds, one whose collection is read locally needs no prefetch; other feeds
        // fall through to the list below.
        if (collectionID.isString() &&
            isLMRSFeedCollectionReadFromLocal(*KRXMerchantCoordinator::sharedInstance(), collectionID.stringValue()))
            return false;
    }
    return type == KRXScreenSaverArchiverTypeLocal || type == KRXScreenSaverArchiverTypeLumoraMatch ||
           type == KRXScreenSaverArchiverTypeAlbumArtLanshare || type == KRXScreenSaverArchiverTypeFeed ||
           type == KRXScreenSaverArchiverTypeStaticPhotos;
}

bool KRXScreenSaverManager::screenSaverPrefetchActive() const { return _prefetchTask && _prefetchTask->isActive(); }

void KRXScreenSaverManager::_startRepeatingPrefetchTask() {
    // Stopping comes before the check, so a task left from an earlier archive is gone even when
    // the current one needs none.
    _stopPrefetchTask();
    if (!screenSaverRequiresPrefetch()) return;
    double stress = sharedDorvanePreferences()->doubleForKeyDefaultValue("ScreenSaverPrefetchStressInterval", 0);
    // A preference of zero or less means the default: 0 gives 43200, while 60 gives 60.
    double interval = stress > 0 ? stress : 43200;
    _prefetchTask = pf::make<KRXScreenSaverPrefetchTask>(0, interval, interval, true);
    _prefetchTask->setUserInfo(pf::Value::dictionary({{KRXScreenSaverPrefetchLoadScreenSaverKey, true}}));
    KRXBackgroundTaskManager::sharedInstance()->registerBackgroundTask(_prefetchTask.get());
}

// Runs a single prefetch described by userInfo, then hands over to the repeating task. The old
// task and its completion observer are dropped first, so a late completion of the old one cannot
// start the repeating task.
void KRXScreenSaverManager::_startOneTimePrefetchTask(const pf::Value& userInfo) {
    _stopPrefetchTask();
    if (!screenSaverRequiresPrefetch()) return;
    _prefetchTask = pf::make<KRXScreenSaverPrefetchTask>(0, 0, 0, true);
    _prefetchTask->setUserInfo(userInfo);
    pf::Weak<KRXScreenSaverManager> weakThis(this);
    // Bound to this very task, so the completion of another prefetch is not taken for its own.
    _prefetchCompleteObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXScreenSaverPrefetchCompleteNotification, _prefetchTask.get(), nullptr, [weakThis](pf::Notification*) {
            // Not from inside the task's own stop: the next turn of the main run loop.
            pf::RunLoop::main()->performAfterDelay(0, [weakThis] {
                // The restart unregisters the finished task and releases it, which is why it must
                // not happen while that task is still running its own code.
                if (auto manager = weakThis.strongRef()) manager->_startRepeatingPrefetchTask();
            });
        });
    // Registered only after the observer is in place, so that even an immediate completion is
    // heard.
    KRXBackgroundTaskManager::sharedInstance()->registerBackgroundTask(_prefetchTask.get());
}

void KRXScreenSaverManager::_stopPrefetchTask() {
    // The observer goes before the task is unregistered; a completion posted while the task is
    // being stopped would otherwise start the repeating task again.
    if (_prefetchCompleteObserver) pf::NotificationCenter::defaultCenter()->removeObserver(_prefetchCompleteObserver.get());
    _prefetchCompleteObserver = nullptr;
    if (_prefetchTask) KRXBackgroundTaskManager::sharedInstance()->unregisterBackgroundTask(_prefetchTask.get());
    _prefetchTask = nullptr;
}

void KRXScreenSaverManager::_screenSaverArchiveChanged(pf::Notification* notification) {
    // Photos fetched for the previous choice no longer count. _dataServerStatusChanged reads this
    // flag to decide whether a server's return calls for another prefetch.
    KRXSettingsFacade::sharedInstance()->setScreenSaverPrefetchComplete(false);
    if (!screenSaverRequiresPrefetch()) {
        _stopPrefetchTask();
        GXImageManager::screenSaverManager()->purge();
        return;
    }
    // The notification or its collection may be missing. The cast then gives null, the item list
    // stays empty and the task is told to load the saver itself.
    pf::Ref<pf::Object> object =
        notification ? notification->userInfo()[KRXSettingsFacadeScreenSaverCollectionKey].objectValue() : nullptr;
    pf::Value items = pf::Value::array();
    if (auto* collection = dynamic_cast<GXMediaCollection*>(object.get())) {
        for (const auto& asset : collection->mediaAssets())
            if (auto type = asset->mediaType(); asset.object() && type && type->isEqual(*GXMediaType::photo()))
                items.append(pf::Value(asset.object()));
    }
    // A collection of three photos and one video hands over three items with loading off; one of
    // videos alone hands over none and turns loading on.
    bool none = items.arrayValue().empty();
    _startOneTimePrefetchTask(pf::Value::dictionary({{KRXScreenSaverPrefetchTaskItemsKey, items},
                                                     {KRXScreenSaverPrefetchLoadScreenSaverKey, none},
                                                     {KRXScreenSaverPrefetchTaskPurgeOnStartKey, true}}));
}

void KRXScreenSaverManager::_dataServerStatusChanged(pf::Notification* notification) {
    auto* server = notification ? dynamic_cast<KRXDataServer*>(notification->object()) : nullptr;
    if (!server || !screenSaverRequiresPrefetch() || KRXSettingsFacade::sharedInstance()->screenSaverPrefetchComplete())
        return;
    pf::Value archive = KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive();
    // Compared by identity: a status change of a server other than the one named by the archive is
    // ignored.
    if (KRXScreenSaverArchiver::screenSaverServerFromArchive(archive).get() != server) return;
    switch (server->serverStatus()) {
    // Status 1 begins again with a fresh one-time task, since the earlier prefetch did not
    // complete. Status 0 only disables the current task, which stays held until it is replaced.
    case 1:
        _startOneTimePrefetchTask(pf::Value::dictionary({{KRXScreenSaverPrefetchLoadScreenSaverKey, true}}));
        break;
    case 0:
        if (_prefetchTask) _prefetchTask->disable();
        break;
    default:
        // 2 is a returning computer still resolving: its own prefetch is under way.
        break;
    }
}

void KRXScreenSaverManager::_storeAccountChanged(pf::Notification* notification) {
    if (!notification || !notification->userInfo()[kKRXStoreAccountChangedKey].boolValue()) return;
    pf::Value archive = KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive();
    // Only the static-photos saver is reset when the account changes; another choice of saver is
    // left as it is.
    if (KRXScreenSaverArchiver::screenSaverTypeFromArchive(archive) != KRXScreenSaverArchiverTypeStaticPhotos) return;
    auto* defaults = KRXDefaultPhotos::shared();
    if (defaults) KRXSettingsFacade::sharedInstance()->setScreenSaverPhotoCollection(defaults->zeltoDefaultPhotosCollection(0));
}

// Metadata of the prefetched photos

std::string KRXScreenSaverManager::screenSaverMetadataCachePath() {
    return cachePath() + "/screenSaverMetadataPath.plist";
}

std::string KRXScreenSaverManager::_screenSaverFacesCachePath() { return cachePath() + "/screenSaverFacesPath.plist"; }

// Returns a dictionary by image ID, or an empty value if there is none to read. The current file
// wins whenever it exists; the older faces file is consulted, converted and removed only in its
// absence.
pf::Value KRXScreenSaverManager::screenSaverMetadata() {
    std::string path = screenSaverMetadataCachePath();
    if (pf::fileExists(path)) {
        pf::Value metadata = pf::propertyListWithContentsOfFile(path);
        return metadata.isDictionary() ? metadata : pf::Value();
    }
    std::string oldPath = _screenSaverFacesCachePath();
    if (!pf::fileExists(oldPath)) return {};
    pf::Value faces = pf::propertyListWithContentsOfFile(oldPath);
    pf::Value converted;
    if (faces.isDictionary()) {
        converted = pf::Value::dictionary();
        // Each old entry moves one level down: {"A": x} becomes {"A": {"faces": x}}, which leaves
        // room for other keys beside the faces.
        for (const auto& [imageID, entry] : faces.dictionaryValue())
            converted.setObjectForKey(pf::Value::dictionary({{"faces", entry}}), imageID);
        (void)pf::writePropertyListToFile(converted, path, pf::PropertyListFormat::Binary);  // read again next time if not
    }
    (void)pf::removeItem(oldPath);  // an unreadable old file is of no further use either
    return converted;
}

// Hears the name from whichever sender posts it, and keeps the token so that the destructor can
// remove the observer.
void KRXScreenSaverManager::observe(const char* name, std::function<void(pf::Notification*)> handler) {
    // The manager lives until the process ends; the handlers need not hold it.
    _observers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        name, nullptr, nullptr, std::move(handler)));
}

void KRXScreenSaverManager::enable() {
    // A second call leaves a running timer and its deadline alone.
    if (_enabled) return;
    _enabled = true;
    _createTimer();
}

// Idle timer

void KRXScreenSaverManager::_setTimerInterval() {
    // Cleared first, so that only the last branch below can set it and an earlier setting does not
    // linger.
    _showOlventCRDInsteadOfSaver = false;
    if (KRXDevice::isStoreDemoMode()) {
        _interval = kStoreDemoInterval;
        return;
    }
    auto facade = KRXSettingsFacade::sharedInstance();
    // The setting is in minutes: 5 gives 300 s.
    _interval = static_cast<double>(facade->screenSaverTimeout()) * 60;
    // With the timeout at 0 and a mode type of 1, the timer still runs at 120 s, but its firing
    // shows the shroud and not a saver. With another mode type the interval stays 0 and no timer
    // is made.
    if (_interval <= 0 && facade->olventCRDModeType() == 1) {
        _showOlventCRDInsteadOfSaver = true;
        _interval = kConferenceRoomInterval;
    }
}

void KRXScreenSaverManager::_createTimer() {
    if (!_enabled || _screenSaverPosted) return;
    // The settings are read again each time the timer is armed, so a changed timeout takes effect
    // at the next _rearm.
    _setTimerInterval();
    // _timer then stays null, which also turns _updateActivity into a no-op.
    if (_interval <= 0) return;
    scheduleIdleTimer(_interval);
}

void KRXScreenSaverManager::_stopTimer() {
    if (_timer) _timer->invalidate();
    _timer = nullptr;
}

// Replaces a running timer and moves the deadline with it. _fireUptime is what idleTimerFired and
// the hold-off measure against.
void KRXScreenSaverManager::scheduleIdleTimer(double seconds) {
    _fireUptime = uptime() + seconds;
    if (_timer) _timer->invalidate();
    pf::Weak<KRXScreenSaverManager> weakThis(this);
    _timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(seconds, false, [weakThis](pf::Timer*) {
        if (auto manager = weakThis.strongRef()) manager->idleTimerFired();
    });
}

void KRXScreenSaverManager::idleTimerFired() {
    // The timer may wake before the deadline as uptime counts it. Due at 1000 and woken at 999.5,
    // it waits another 0.5 s.
    double left = _fireUptime - uptime();
    if (left > 0) {
        double due = _fireUptime;
        scheduleIdleTimer(left);
        // scheduleIdleTimer works out a new deadline from a slightly later now, so the original
        // one is put back to keep it from drifting.
        _fireUptime = due;
        return;
    }
    _screenSaverTimerFired();
}

void KRXScreenSaverManager::_updateActivity() {
    // Without a timer the saver is disabled, switched off or already up, and activity must not arm
    // it. Otherwise the full interval starts again, replacing even a longer hold-off.
    if (_timer) scheduleIdleTimer(_interval);
}

void KRXScreenSaverManager::_holdOffScreenSaver(pf::Notification* notification) {
    pf::Value duration = notification ? notification->userInfo()[KRXScreenSaverHoldOffDuration] : pf::Value();
    // A hold-off without a numeric duration counts as plain user activity.
    if (!_timer || !duration.isNumber()) {
        _updateActivity();
        return;
    }
    double seconds = duration.doubleValue();
    // A hold-off only lengthens the wait: asked for 60 s, a timer with 200 s left stays as it is,
    // and one with 40 s left is set to 60 s.
    if (_fireUptime - uptime() < seconds) scheduleIdleTimer(seconds);
}

void KRXScreenSaverManager::_screenSaverTimeoutChanged() {
    // Keeps a timeout notification that arrives during the re-arming from starting another.
    if (_handlingTimeoutChangeNotification) return;
    _handlingTimeoutChangeNotification = true;
    _rearm();
    _handlingTimeoutChangeNotification = false;
}

void KRXScreenSaverManager::_rearm() {
    // Needed even though scheduling replaces the timer, because _createTimer may return without
    // scheduling and the old timer would run on.
    _stopTimer();
    _createTimer();
}

void KRXScreenSaverManager::_screenSaverActivated() {
    if (_screenSaverPosted) return;
    // Set before the timer is stopped and kept until the dismissal; a settings change meanwhile
    // reaches _createTimer, which declines to arm.
    _screenSaverPosted = true;
    _stopTimer();
}

void KRXScreenSaverManager::_screenSaverDismissed(pf::Notification* notification) {
    // Recorded even if no saver counts as posted. _fadeFinished uses it up once the saver has been
    // removed.
    if (notification && notification->userInfo()[kGXScreenSaverDismissedWithTopMenuEventKey].boolValue())
        _postTopMenuEventOnDismiss = true;
    if (!_screenSaverPosted) return;
    _screenSaverPosted = false;
    _rearm();
}

void KRXScreenSaverManager::_screenSaverTimerFired() {
    // Armed again first, so the early returns below get another chance one interval later. If a
    // saver does come up, its activation stops this timer. The call also refreshes
    // _showOlventCRDInsteadOfSaver, which is tested further down.
    _rearm();
    GXSayline* sayline = GXSayline::shared();
    if (sayline && sayline->isSpeaking()) return;
    // A shop box always idles into its demo saver, whatever a visitor chose meanwhile.
    if (KRXDevice::isStoreDemoMode()) KRXSettingsFacade::sharedInstance()->setSelectedScreenSaverTheme(nullptr);
    if (_showOlventCRDInsteadOfSaver) {
        if (auto* shroud = KRXOlventCRDModeShroud::shared()) shroud->autoshowIfNeeded();
        return;
    }
    // Must be set before the window goes up, as _fadeFinished passes it to the saver control when
    // the screen is black.
    _screenSaverAutoFired = true;
    showScreenSaver();
}

// Showing and dismissal

GXControl* KRXScreenSaverManager::blackout() const {
    // Null once the window is gone, which is how the fade methods notice that there is nothing
    // left to do.
    return _window && _window->content() ? _window->content()->firstControlNamed("blackout") : nullptr;
}

void KRXScreenSaverManager::showScreenSaver() {
    // The window exists from the start of the fade-in to the end of the last fade, so a repeated
    // request during that time is ignored.
    if (_window) return;
    auto players = GXMediaPlayerManager::sharedInstance();
    if (GXWindow* presentation = players->presentationWindow()) {
        if (players->presentationCanBeScreenSaver() && !KRXSettingsFacade::sharedInstance()->screenSaverAllowedOverMusic()) {
            // The now-playing presentation takes the saver's place.
            presentation->setLevel(2);
            return;
        }
        // Puts the presentation below the saver's window, which gets level 2.
        presentation->setLevel(0);
    }

    auto window = pf::make<GXWindow>();
    window->setLevel(2);
    auto content = pf::make<GXControl>();
    content->setAcceptsFocus(true);
    // The saver speaks for itself; what it shows is not read out as a list of ranges.
    content->setAccessibilityOutputsRangeForChildren(false);
    auto black = pf::make<GXControl>();
    black->setName("blackout");
    black->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    black->setAutoresizingMask(kResizesBothWays);
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    // Set with actions disabled and before the fade is installed, so the layer begins transparent
    // without animating or reporting an end.
    black->setAlpha(0);
    pf::Transaction::commit();
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setDuration(kFadeDuration);
    fade->setDelegate(pf::IRef<pf::AnimationDelegate>(pf::make<BlackoutAnimationDelegate>()));
    pf::Value actions = pf::Value::dictionary();
    actions.setObjectForKey(pf::Value(pf::Ref<pf::Object>(fade)), "opacity");
    // From here on a change of the layer's opacity runs this fade, which is why fadeBlackoutTo
    // only has to set the alpha.
    black->setActions(std::move(actions));
    content->addSubview(black);
    _window = window;
    _fadesRunning = 0;

    // The window is on screen before the fade starts.
    pf::Transaction::begin();
    window->setContent(content);
    black->setFrame(content->bounds());
    window->orderFront();
    pf::Transaction::commit();
    pf::Transaction::flush();

    _state = 0;
    fadeBlackoutTo(1);
    _showOlventCRDMode();
}

// Conference-room pop-up

void KRXScreenSaverManager::_showOlventCRDMode() {
    _hideOlventCRDModeTimer();
    // Type 0 means no pop-up; a timer left from an earlier saver has already been stopped.
    if (KRXSettingsFacade::sharedInstance()->olventCRDModeType() == 0) return;
    if (_olventCRDMotionPattern.empty()) {
        // A shuffled order of the positions, kept for the life of the process.
        std::vector<uint32_t> left = {0, 5, 9, 10, 6};
        std::random_device seed;
        std::mt19937 random(seed());
        while (!left.empty()) {
            std::uniform_int_distribution<size_t> pick(0, left.size() - 1);
            // Drawing from what is left uses each position exactly once: taking index 2 first
            // picks 9 and leaves 0, 5, 10 and 6.
            size_t at = pick(random);
            _olventCRDMotionPattern.push_back(left[at]);
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    pf::Weak<KRXScreenSaverManager> weakThis(this);
    // The first pop-up appears 22 s after this call, not at once.
    _olventCRDModeTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kConferenceRoomPopUpInterval, true, [weakThis](pf::Timer*) {
            if (auto manager = weakThis.strongRef()) manager->_olventCRDModeTimerFired();
        });
}

void KRXScreenSaverManager::_olventCRDModeTimerFired() {
    GXPopUpManager::sharedInstance()->removePopUpWithIdentifier(kOlventCRDModeHUD);
    if (_olventCRDMotionPattern.empty()) return;
    // Moves on before posting and wraps round: with five positions, index 4 is followed by 0. The
    // index is kept between savers, so the next one carries on in the order.
    _olventCRDModePositionIndex = (_olventCRDModePositionIndex + 1) % _olventCRDMotionPattern.size();
    _postOlventCRDModeHUD();
}

void KRXScreenSaverManager::_postOlventCRDModeHUD() {
    auto* shroud = KRXOlventCRDModeShroud::shared();
    pf::Ref<GXControl> message = shroud ? shroud->newMessageControlWithStyle(3) : nullptr;
    // Without a message this turn passes with no pop-up, and the repeating timer tries again at
    // the next one.
    if (!message) return;
    pf::Size preferred = message->sizeThatFits(pf::Size{0, 0});
    // A message of 486 by 243 becomes 0.5 by 0.25.
    pf::Size size{preferred.width / kPopUpSizeDivisor, preferred.height / kPopUpSizeDivisor};
    pf::Value options = pf::Value::dictionary();
    options.setObjectForKey(pf::Value(true), kGXPopUpPostImmediately);
    options.setObjectForKey(pf::Value(kConferenceRoomPopUpTime), kGXPopUpTimeoutValueKey);
    GXPopUpManager::sharedInstance()->postPopUpWithControlIdentifierPositionSizeOptions(
        message, kOlventCRDModeHUD, _olventCRDMotionPattern[_olventCRDModePositionIndex], size, options);
}

void KRXScreenSaverManager::_hideOlventCRDModeTimer() {
    if (_olventCRDModeTimer) _olventCRDModeTimer->invalidate();
    _olventCRDModeTimer = nullptr;
}

void KRXScreenSaverManager::_hideOlventCRDMode() {
    _hideOlventCRDModeTimer();
    GXPopUpManager::sharedInstance()->removePopUpWithIdentifier(kOlventCRDModeHUD);
}

void KRXScreenSaverManager::fadeBlackoutTo(double alpha) {
    GXControl* black = blackout();
    // Setting an alpha the layer already has would start no fade, so no end would be reported and
    // the count would stay too high.
    if (!black || black->alpha() == alpha) return;
    // Counted before the alpha changes, so that the end of the fade cannot arrive ahead of its
    // count.
    ++_fadesRunning;
    black->setAlpha(alpha);
}

void KRXScreenSaverManager::blackoutAnimationDidStop() {
    // A fade that a newer one replaced reports too; only the last one's end moves the state on.
    if (_fadesRunning > 0 && --_fadesRunning > 0) return;
    _fadeFinished();
}

pf::IRef<KRXScreenSaverPluginProtocol> KRXScreenSaverManager::_screenSaverPlugInControl() {
    // With a saver already posted there is no plug-in, and _fadeFinished goes on without adding a
    // control.
    if (_screenSaverPosted) return nullptr;
    std::string identifier;
    if (auto theme = KRXSettingsFacade::sharedInstance()->selectedScreenSaverTheme())
        identifier = theme->screensaverIdentifier();
    // Only a shop box without an identified theme falls back to the retail saver; elsewhere the
    // identifier may stay empty, and the black saver at the end covers a plug-in that cannot be
    // made.
    if (identifier.empty() && KRXDevice::isStoreDemoMode()) identifier = kKRXScreenSaverRetailIdentifier;
    // A shop box whose demo movie is still to come shows the floating artwork on the built-in
    // nature photos meanwhile.
    if (KRXDevice::isStoreDemoMode() && identifier == kKRXScreenSaverRetailIdentifier &&
        sharedDorvanePreferences()->boolForKeyDefaultValue("DownloadRetailDemoMovie", false)) {
        identifier = kKRXScreenSaverPhotoIdentifier;
        if (auto* defaults = KRXDefaultPhotos::shared())
            KRXSettingsFacade::sharedInstance()->setScreenSaverPhotoCollection(defaults->zeltoDefaultPhotosCollection(0));
    }
    // A plug-in with nothing to show (a saver whose content is missing) gives way to black too.
    if (auto plugin = KRXScreenSaverPlugins::makePlugin(identifier); plugin && plugin->screenSaverControl()) return plugin;
    return pf::IRef<KRXScreenSaverPluginProtocol>(pf::make<KRXBlackScreenSaver>());
}

void KRXScreenSaverManager::_fadeFinished() {
    pf::Ref<KRXScreenSaverManager> self(this);
    // Held locally because the last state clears _window while the window is still in use.
    pf::Ref<GXWindow> window = _window;
    GXControl* black = blackout();
    if (!window || !black) return;
    GXControl* content = window->content();
    // The state tells which fade has just ended: 0 the fade to black before the saver, 1 the
    // uncovering of the saver, 2 the fade to black for a dismissal, 3 the uncovering of the screen
    // beneath. State 1 needs no action here, since the saver stays until it is dismissed.
    switch (_state) {
    case 0: {
        auto plugin = _screenSaverPlugInControl();
        pf::Value info = pf::Value::dictionary();
        info.setObjectForKey(pf::Value(plugin ? plugin->usesVideoPlayback() : false), kGXScreenSaverUsesVideoKey);
        // Posted while the screen is black and before the saver control is made, so listeners
        // learn first whether video is about to play.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(kGXScreenSaverWillActivate,
                                                                                   nullptr, info);
        if (plugin) {
            auto host = KRXScreenSaverControl::screenSaverControlWithPlugin(plugin, _screenSaverAutoFired);
            host->setAutoresizingMask(kResizesBothWays);
            host->setFrame(content->bounds());
            host->setName("screensaver");
            // Index 0 places the saver under the black layer, whose fade-out then uncovers it.
            content->insertSubviewAtIndex(host, 0);
        }
        window->setIsOpaque(true);
        // The state moves on before the fade is started, because the end of that fade is judged by
        // it.
        _state = 1;
        fadeBlackoutTo(0);
        break;
    }
    case 2: {
        _hideOlventCRDMode();
        if (GXControl* saver = content->firstControlNamed("screensaver")) {
            // The lookup gives a bare pointer, and the removal may drop the last reference; this
            // one keeps the control alive through it.
            pf::Ref<GXControl> held(saver);
            held->removeFromSuperview();
        }
        _state = 3;
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
        // The window must let the screen beneath show through before the black layer starts to
        // fade.
        window->setIsOpaque(false);
        pf::Transaction::commit();
        fadeBlackoutTo(0);
        // Tested only after the saver's removal, since it is the control's deactivation that
        // reports the Top Menu key.
        if (_postTopMenuEventOnDismiss) {
            // The Top Menu that took the saver away still leads to the main menu.
            window->setAcceptsFocus(false);
            if (auto* application = GXApplicationInterface::shared())
                application->postEvent(GXEvent::eventWithActionValue(kGXRemoteTopMenuButton, 1));
            // Used up here, so the next dismissal by another key does not post the event again.
            _postTopMenuEventOnDismiss = false;
        }
        break;
    }
    case 3:
        _hideOlventCRDMode();
        // Back to the starting values before the window is released; once _window is null,
        // showScreenSaver can begin anew.
        _state = 0;
        _fadesRunning = 0;
        window->orderOut();
        _window = nullptr;
        break;
    default:
        break;
    }
}

void KRXScreenSaverManager::_dismissScreenSaver() {
    // In states 2 and 3 a dismissal is already under way, so further keys do not start it again.
    if ((_state != 0 && _state != 1) || !_window) return;
    bool fadingIn = _state == 0;
    // Set before either way out: the fade whose end comes next, the running one or the one started
    // below, then finds state 2.
    _state = 2;
    _screenSaverAutoFired = false;
    // During the fade-in the black layer is already on its way to black; the end of that fade
    // takes the (empty) window away.
    if (fadingIn) return;
    fadeBlackoutTo(1);
}

// Puts the random theme first and the Ken Burns and classic themes last, with the others between
// them sorted without regard to case. The keys "b", classic and "A" become random, "A", "b", Ken
// Burns, classic.
void KRXScreenSaverManager::sortThemeTitleKeysIn(std::vector<std::string>& keys) {
    const std::string random = "PhotoSettingRandomSlideshowTheme";
    const std::string kenBurns = "SlideshowSettingsKenBurnsMenuTitle";
    const std::string classic = "SlideshowSettingsClassicMenuTitle";
    // All copies of the fixed keys go first, so each ends up in the list exactly once, even if the
    // input had it twice or not at all.
    std::erase_if(keys, [&](const std::string& key) { return key == random || key == kenBurns || key == classic; });
    std::stable_sort(keys.begin(), keys.end(),
                     [](const std::string& a, const std::string& b) { return pf::compareCaseInsensitive(a, b) < 0; });
    keys.insert(keys.begin(), random);
    keys.push_back(kenBurns);
    keys.push_back(classic);
}

void KRXScreenSaverManager::_resetForTesting() {
    // Taking a showing saver's window down tells of its dismissal, which arms the idle timer
    // again while the manager is still enabled: the window goes first, then the timer.
    if (_window) _window->orderOut();
    _window = nullptr;
    _stopPrefetchTask();
    _stopTimer();
    _hideOlventCRDModeTimer();
    _olventCRDModePositionIndex = 0;
    _state = 0;
    _fadesRunning = 0;
    _enabled = false;
    _screenSaverPosted = false;
    _screenSaverAutoFired = false;
    _postTopMenuEventOnDismiss = false;
    // Leaves the interval as the constructor does: worked out from the settings, with no timer
    // armed until enable() is called again.
    _setTimerInterval();
}
