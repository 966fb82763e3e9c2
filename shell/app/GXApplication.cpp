/*
 * Queues input events and drains them on the main run loop. postEvent() appends under the queue
 * lock and signals a source, whose callback _handler() takes events off one at a time, filters
 * hold releases and passes the rest to the first responder or, for network remotes, to the
 * application in front. Blocking and emptying share that lock, and emptying leaves a time cutoff
 * that refuses older input. The constructor publishes the application last; the destructor
 * invalidates the source first. Beside the queue are delegate pass-throughs, display changes and
 * developer dumps of the control tree.
 */
#include "shell/app/GXApplication.h"

#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Timer.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXProcessManager.h"
#include "platform/services/KRXSceneManager.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/app/GXApplicationDelegate.h"
#include "shell/app/HNServiceCalls.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "shell/mainmenu/KRXMainMenuController.h"
#include "shell/services/HNTivorelServicesInterface.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/controls/GXControlLookup.h"
#include "ui/core/controls/GXResponder.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/events/GXHIDEvent.h"
#include "ui/core/events/GXKeyCommandControl.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/core/window/GXScreen.h"
#include "ui/core/window/GXWindow.h"
#include "ui/textentry/GXTypeaheadPhraseAccumulator.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>
#include <functional>
#include <mutex>
#include <utility>

namespace {

// Not owned. The constructor sets it as one of its last steps and the destructor clears it, so it
// is null outside the application's life.
std::atomic<GXApplication*> liveApplication{nullptr};

constexpr uint16_t kGenericDesktopPage = 0x01;
constexpr uint16_t kConsumerPage = 0x0C;
// This usage belongs to the generic desktop page, the two below to the consumer page. A usage
// means nothing without its page, so the two travel as a pair.
constexpr uint16_t kMenuUsage = 0x86;
constexpr uint16_t kPlayPauseUsage = 0xCD;
constexpr uint16_t kMenuPickUsage = 0x41;

// The HID usage a network remote's press becomes for the application in front, or false.
bool usageForForwardedAction(int32_t action, uint16_t* page, uint16_t* usage) {
    // An action without a case leaves page and usage untouched, so the caller must look at the
    // answer first. Play/pause, for example, gives page 0x0C with usage 0xCD.
    switch (action) {
    case kGXRemotePlayPauseButton:
        *page = kConsumerPage;
        *usage = kPlayPauseUsage;
        return true;
    case kGXRemotePlayPauseSelectButton:
        *page = kConsumerPage;
        *usage = kMenuPickUsage;
        return true;
    case kGXRemoteMenuButton:
        *page = kGenericDesktopPage;
        *usage = kMenuUsage;
        return true;
    default:
        return false;
    }
}

// Developer dumps can be long; the logger takes them in pieces.
constexpr size_t kDumpPieceLength = 500;

void writeDumpLines(const std::string& message) {
    // Asking whether the level is enabled first saves cutting up a long dump that would not be
    // written.
    if (message.empty() || !KRXLogIsEnabled(4, kKRXSystemLog)) return;
    // A message of 1200 bytes goes out as 500, 500 and 200; substr() shortens the last piece by
    // itself.
    for (size_t at = 0; at < message.size(); at += kDumpPieceLength)
        _KRXLog(4, kKRXSystemLog, "%@", message.substr(at, kDumpPieceLength));
}

std::string recursiveDescription(const GXControl& control, int depth) {
    // One tab per level: a grandchild of the starting control is indented by two when the walk
    // starts at depth 0.
    std::string text = std::string(size_t(depth), '\t') + control.description() + "\n";
    for (const auto& child : control.subviews()) text += recursiveDescription(*child, depth + 1);
    return text;
}

void walkControls(GXControl* control, int depth, const std::function<bool(GXControl&, int)>& block) {
    // The parent is visited before its children. A block that answers false cuts off that
    // control's subtree, while its siblings are still visited. A null control ends the walk
    // quietly, so a caller may pass a top controller that does not exist.
    if (!control || !block(*control, depth)) return;
    for (const auto& child : control->subviews()) walkControls(child.get(), depth + 1, block);
}

std::string className(const GXControl& control) {
    int status = 0;
    // __cxa_demangle() allocates its result with malloc, so the pointer has to release it with
    // free rather than delete. When demangling fails, the raw type name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(control).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? demangled.get() : typeid(control).name();
}

GXControl* topController() {
    return GXApplicationStackManager::sharedInstance()->stack()->peekController();
}

}  // namespace

GXApplication::GXApplication() {
    // Comes first so that the steps below find the log components already configured.
    _setupLogging();

    KRXPowerManager::setupPowerManagement();
    GXUsageReporter::incrementScalarKey("com.zelto.vimmera.hw.booted");
    KRXProcessManager::sharedInstance().setupProcessManagement();
    // The Menu button reaching the shell while another application is in front is the platform's
    // routing; on this box nothing else takes the remote, so there is no router to configure.

    KRXSettingsFacade::initializePlatformFacade();

    _mainRunLoop = pf::RunLoop::main();
    // The source holds the application without a reference: the application invalidates it
    // before it goes.
    _source = pf::make<pf::RunLoopSource>([this] { _handler(); });
    _mainRunLoop->addSource(_source.get(), pf::kRunLoopDefaultMode);

    // The block captures nothing, so it does not matter whether this application still exists when
    // it runs.
    KRXPerformBlockOnMainThread([] {
        callService<KRXHIDSystemClientInterface>("status light on",
                                                 [](auto& client) { client.setSILState_On(); });
    });

    // Published after the run loop and source are in place. The release store pairs with the
    // acquire load in sharedApplication(), so a thread that gets the pointer also sees the members
    // set above.
    liveApplication.store(this, std::memory_order_release);
    setShared(this);
}

GXApplication::~GXApplication() {
    // The source's callback holds a bare pointer to this object, so it is cut off before anything
    // else is taken down.
    _source->invalidate();
    if (_screenSaverTestTimer) _screenSaverTestTimer->invalidate();
    _stopObservingMoviePreviewTest();
    GXApplication* self = this;
    // Clears the slot only if it still holds this object. If a second application was made in the
    // meantime, its pointer stays; the shared interface below is checked for the same reason. A
    // failed exchange overwrites its first argument, hence the local copy.
    liveApplication.compare_exchange_strong(self, nullptr);
    if (GXApplicationInterface::shared() == this) setShared(nullptr);
}

GXApplication* GXApplication::sharedApplication() { return liveApplication.load(std::memory_order_acquire); }

void GXApplication::_setupLogging() {
    std::vector<KRXLogComponentConfiguration> components = {kKRXSystemLog, "GXLog", "KRXSWU",
                                                            kKRXPowerManagementLog};
    // The display manager may have no component of its own to log under, which an empty name
    // signals.
    KRXLogComponentConfiguration display = GXDisplayManager::logConfiguration();
    if (!display.component.empty()) components.push_back(display);
    if (KRXSettingsFacade::sharedInstance()->addSiteIsEnabled()) {
        components.push_back(kKRXJSLogComponent);
        components.push_back("FEED_PARSER");
        components.push_back("CPAPP");
    }
    // Takes the finished list, so components that depend on a setting must be added above. Those
    // named in the preferences are enabled afterwards, one by one.
    KRXLogInitialize("com.zelto.dorvane", components);

    pf::Value appenders =
        pf::PreferenceStore::sharedInstance()->copyAppValue("LogAppenderClasses", "com.zelto.dorvane");
    // A missing preference or one of another type ends the set-up here; inside an array, entries
    // that are not strings are skipped.
    if (!appenders.isArray()) return;
    for (const pf::Value& component : appenders.arrayValue())
        if (component.isString()) KRXLogEnableComponent(component.stringValue());
}

// Queue.

void GXApplication::postEvent(pf::Ref<GXEvent> event) {
    if (!event) return;
    std::lock_guard lock(_queueLock);
    // Events posted during a block are dropped, not kept for later.
    if (_eventsBlocked) return;
    // Refuses input older than the last flush. After a flush at 100.0, an event stamped 99.8 is
    // dropped even if it is posted later, while one stamped 100.2 is queued and clears the cutoff,
    // which ends the comparison until the next flush.
    if (_flushBeforeTimeStamp > 0 && event->timeStamp() < _flushBeforeTimeStamp) return;
    _flushBeforeTimeStamp = 0;
    _eventQueue.push_back(std::move(event));
    // The signal marks the source as due and the wake-up gets a sleeping run loop to notice it;
    // without the second, the event could wait for other activity.
    if (_source) _source->signal();
    if (_mainRunLoop) _mainRunLoop->wakeUp();
}

void GXApplication::dispatchEventOnEventThread(pf::Ref<GXEvent> event) {
    // A weak reference keeps a pending block from prolonging the application's life. If the
    // application is gone by the time the block runs, the event is dropped with it.
    pf::Weak<GXApplication> weakSelf(this);
    KRXPerformBlockOnMainThread([weakSelf, event = std::move(event)]() mutable {
        if (auto self = weakSelf.strongRef()) self->postEvent(std::move(event));
    });
}

void GXApplication::emptyQueue() {
    std::lock_guard lock(_queueLock);
    _eventQueue.clear();
    // Clearing the queue cannot reach events already stamped but not yet posted; this time lets
    // postEvent() refuse them.
    _flushBeforeTimeStamp = GXCurrentTimeInSeconds();
}

void GXApplication::blockEvents() {
    std::lock_guard lock(_queueLock);
    // What is already queued stays there, but _handler() stops taking it. The flag is no counter:
    // one unblockEvents() ends any number of blocks.
    _eventsBlocked = true;
}

void GXApplication::unblockEvents() {
    std::lock_guard lock(_queueLock);
    // Without a block in force this must do nothing, or a stray call would throw away live input.
    if (!_eventsBlocked) return;
    // Discards what was queued before the block and sets the cutoff, so a press made during the
    // block but posted after it is refused too.
    emptyQueue();
    _eventsBlocked = false;
}

size_t GXApplication::queuedEventCountForTesting() const {
    std::lock_guard lock(_queueLock);
    return _eventQueue.size();
}

void GXApplication::_handler() {
    // A nested run loop entered while an event is handled must not start a second drain, except
    // a modal dialog's, which gets its input only this way.
    if (_handlingEvent && !GXDialog::isInModalLoop()) return;
    // Handling an event may release the last outside reference to the application; this one keeps
    // it alive until the drain ends.
    pf::Ref<GXApplication> protectedThis(this);
    auto blocked = [this] {
        std::lock_guard lock(_queueLock);
        return _eventsBlocked;
    };
    if (blocked()) return;

    while (true) {
        pf::Ref<GXEvent> event;
        {
            // The lock covers just the removal. Handlers run without it, so they can post, block
            // or empty the queue, and the loop picks up whatever they added.
            std::lock_guard lock(_queueLock);
            if (_eventQueue.empty()) break;
            event = std::move(_eventQueue.front());
            _eventQueue.pop_front();
        }
        // A release the hold filter refuses is dropped alone; what was queued behind it still
        // goes out now rather than waiting for some later press.
        event = _willSendEventForHandling(std::move(event));
        if (!event) continue;

        auto& processes = KRXProcessManager::sharedInstance();
        // Asked again for every event, since handling the previous one may have changed which
        // application is in front.
        bool otherInFront = processes.isAnotherApplicationActive();
        // Tested before the originator, so the button works from network remotes as well. In the
        // branch below it would be lost, because usageForForwardedAction() has no usage for it.
        if (otherInFront && event->remoteAction() == kGXRemoteTopMenuButton) {
            processes.activateApplication(std::nullopt, std::nullopt, false, nullptr);
            showMainMenu();
        } else if (otherInFront && event->originator() == kGXEventOriginatorNetworkRemote) {
            sendGXEventToTopApplication(*event);
        } else {
            // Also reached with another application in front, when the event comes from something
            // other than a network remote. The old flag is restored rather than cleared: a drain
            // inside a modal dialog finds true and puts true back, so the outer drain still counts
            // as handling.
            bool wasHandling = std::exchange(_handlingEvent, true);
            _currentEvent = event;
            if (_firstGXResponder) (void)_firstGXResponder->gxEventAction(*event);
            _handlingEvent = wasHandling;
        }
        // The handler may just have blocked events. The rest of the queue is then left where it
        // is, and unblockEvents() discards it.
        if (blocked()) break;
    }
}

pf::Ref<GXEvent> GXApplication::_willSendEventForHandling(pf::Ref<GXEvent> event) {
    // Both must hold: a plain release lacks the press-and-hold mark, and the hold's own press is
    // not a release. Either one passes through unchanged.
    bool endsHold = event->value() == kGXEventValueButtonUp &&
                    event->eventDictionary()[kGXEventPressAndHoldKey].boolValue();
    if (!endsHold) return event;
    if (event->remoteAction() != kGXRemoteContextMenu) return nullptr;
    // Ending a context menu hold becomes an action of its own, with the time, originator and
    // dictionary of the original. Releases of other holds were refused above.
    return GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
        kGXRemoteContextMenuRelease, event->value(), event->timeStamp(), event->originator(),
        event->eventDictionary());
}

void GXApplication::sendGXEventToTopApplication(const GXEvent& event) {
    // Holds and repeats of network remotes stay with the shell's own handling of them.
    if (event.originator() != kGXEventOriginatorNetworkRemote || event.value() != kGXEventValueButtonDown) return;
    uint16_t page = 0, usage = 0;
    if (!usageForForwardedAction(event.remoteAction(), &page, &usage)) return;
    // The event carries seconds, while the HID event wants host time.
    uint64_t hostTime = GXHostTimeFromSeconds(event.timeStamp());
    auto& processes = KRXProcessManager::sharedInstance();
    // The remote's own release was turned away above, so each press is sent as a complete down and
    // up. Without the second event the application in front would see the button held.
    processes.sendHIDEventToTopApplication({hostTime, page, usage, true});
    processes.sendHIDEventToTopApplication({hostTime, page, usage, false});
}

// Passes Menu on to the application in front as a side effect. The answer is false on every path,
// so the caller is not told whether anything was forwarded.
bool GXApplication::_interceptHIDEvent(const GXHIDEvent& event) {
    {
        std::lock_guard lock(_queueLock);
        if (_eventsBlocked) return false;
    }
    auto& processes = KRXProcessManager::sharedInstance();
    if (!processes.isAnotherApplicationActive()) return false;
    // Unlike the presses of network remotes, down and up arrive here separately and are forwarded
    // separately; a value other than 0 counts as down.
    if (event.page() == kGenericDesktopPage && event.usage() == kMenuUsage)
        processes.sendHIDEventToTopApplication({GXHostTimeFromSeconds(event.timeStamp()), event.page(),
                                                event.usage(), event.value() != 0});
    return false;
}

bool GXApplication::_processForTypeaheadWasHandledAlready(GXEvent& event, bool handled) {
    pf::Ref<GXTypeaheadPhraseAccumulator> accumulator = GXTypeaheadPhraseAccumulator::sharedInstance();
    // A phrase lasts only while unhandled key events follow one another. Any other event, or a key
    // somebody else handled, resets it, and the caller's answer is returned as it came.
    if (handled || event.remoteAction() != kGXKeyEvent) {
        accumulator->resetAndOptionallyNotifyHandler(false);
        return handled;
    }
    // Key releases and typing the phrase's screen took count as handled too.
    if (event.value() == kGXEventValueButtonDown && accumulator->decodeEvent(event) &&
        !accumulator->notifyChangeHandler())
        return accumulator->processAsAccessibilityTypeahead();
    return true;
}

bool GXApplication::mainMenuIsOnTop() const {
    pf::Ref<KRXMainMenuController> mainMenu = KRXMainMenuController::mainMenu();
    // False as well while no main menu exists.
    return mainMenu && mainMenu->topOfStack();
}

bool GXApplication::findAndSelectControlWithAccessibilityTag(const std::string& phrase) {
    return GXControlLookup::findAndSelectControlWithAccessibilityTag(phrase, GXWindow::focusedLeafControl());
}

GXControl* GXApplication::controlWithName(const std::vector<std::string>& terms, bool prefixMatch,
                                          bool useFocusProximity) const {
    return GXControlLookup::controlWithName(terms, prefixMatch, useFocusProximity, GXWindow::focusedLeafControl(),
                                            topController());
}

void GXApplication::showMainMenu() {
    // A function set here replaces the appliance manager's way of showing the menu entirely.
    if (_showMainMenu) return _showMainMenu();
    GXApplianceManager::showMainMenu();
}

void GXApplication::registerIgnorePlayPauseForClient(bool ignore, const std::string& client) {
    // Without a delegate the request is lost; it is not kept for one set later. The two calls
    // below behave the same way.
    if (_delegate) _delegate->registerIgnorePlayPauseForClient(ignore, client);
}

void GXApplication::unregisterIgnorePlayPauseForClient(const std::string& client) {
    if (_delegate) _delegate->unregisterIgnorePlayPauseForClient(client);
}

void GXApplication::completeNormalApplicationDidFinishLaunching() {
    if (_delegate) _delegate->completeNormalApplicationDidFinishLaunching();
}

// Display and termination.

void GXApplication::setupDisplayManagement() { (void)GXDisplayManager::sharedInstance(); }

void GXApplication::adjustToDisplayChange() {
    GXWindow::adjustToDisplayChange();
    // With no main screen the scenes get an empty frame instead of asking for bounds that do not
    // exist.
    pf::Rect bounds = GXScreen::hasMainScreen() ? GXScreen::drawingBounds() : pf::Rect();
    auto& scenes = KRXSceneManager::sharedInstance();
    for (const auto& identifier : scenes.sceneIdentifiers()) {
        KRXSceneManager::SceneSettings settings;
        // The settings are copied, changed in the frame alone and written back, so a scene's other
        // settings survive. A scene whose settings cannot be read is passed over.
        if (!scenes.copySceneSettings(identifier, &settings)) continue;
        settings.frame = bounds;
        scenes.updateSceneWithSettings(identifier, settings);
    }
}

void GXApplication::applicationWillTerminate() {
    pf::Ref<pf::Error> error;
    // A failed write is logged and does not hold up termination.
    if (!KRXPreferences::synchronizeAllDomains(&error))
        _KRXLog(1, kKRXSystemLog, "Cannot write the preferences: %@", error);
}

void GXApplication::submitAggregateReportingNow() {
    callService<HNTivorelServicesInterface>("aggregate reporting",
                                            [](auto& services) { services.submitAggregateReportingNow(); });
}

// Developer dumps.

void GXApplication::performDebugAction(const std::string& action) {
    // Names must match exactly, colon included: "_dumpStackGeometry" without it does nothing, like
    // any unknown name.
    if (action == "_dumpControlGeometry:") return _dumpControlGeometry();
    if (action == "_dumpBindingInfo:") return _dumpBindingInfo();
    if (action == "_dumpAccessibilityTags:") return _dumpAccessibilityTags();
    if (action == "_dumpStackGeometry:") return _dumpStackGeometry();
}

void GXApplication::_dumpControlGeometry() {
    writeDumpLines("View hierarchy geometry:");
    writeDumpLines(recursiveDescription(*GXWindow::rootView(), 0));
}

void GXApplication::_dumpBindingInfo() {
    writeDumpLines("Dumping binding info:");
    walkControls(topController(), 0, [](GXControl& control, int) {
        pf::Ref<KRXBindingAdaptor> adaptor = KRXBindingAdaptor::existingBindingAdaptorForObject(control);
        // Answers true so that the walk goes on to the children, which may have bindings although
        // this control has none.
        if (!adaptor) return true;
        // One binding a line.
        std::string text = adaptor->description();
        // Turns "{a}, {b}" into "{a}" and, on a new line behind two tabs, "{b}". The inserted text
        // has no comma, so searching on from the same position cannot match it again.
        for (size_t at = text.find(", {"); at != std::string::npos; at = text.find(", {", at))
            text.replace(at, 3, "\n\t\t{");
        writeDumpLines(pf::format("Binding(s) for %@:\n\t%@\n", control.description(), text));
        return true;
    });
}

void GXApplication::_dumpAccessibilityTags() {
    writeDumpLines("Accessibility tags:");
    walkControls(topController(), 0, [](GXControl& control, int depth) {
        std::string label = control.accessibilityLabel();
        // A control without a label prints nothing, but its children are still visited.
        if (!label.empty())
            writeDumpLines(pf::format("%35s %@ %@", className(control), std::string(size_t(depth), '\t'),
                                      pf::lowercase(label)));
        return true;
    });
}

void GXApplication::_dumpStackGeometry() {
    writeDumpLines("Stack & Window geometries:");
    int index = 0;
    for (const auto& controller : GXApplicationStackManager::sharedInstance()->stack()->controllers()) {
        writeDumpLines(pf::format("Controller #%d begin ", index) + std::string(57, '>'));
        writeDumpLines(recursiveDescription(*controller, 0));
        writeDumpLines(pf::format("Controller #%d end ", index) + std::string(58, '<'));
        ++index;
    }
    // Windows are numbered from 0 again, separately from the controllers.
    index = 0;
    for (const auto& window : GXWindow::windowList()) {
        writeDumpLines(pf::format("Window #%d begin ", index) + std::string(57, '>'));
        // A window without content still gets its begin and end lines, so the numbering shows no
        // gaps.
        if (GXControl* content = window->content()) writeDumpLines(recursiveDescription(*content, 0));
        writeDumpLines(pf::format("Window #%d end ", index) + std::string(58, '<'));
        ++index;
    }
}
