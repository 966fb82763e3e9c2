#include "app/vimmera/UIHarness.h"

#include "app/vimmera/UserInterface.h"

#include "platform/base/Error.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Compositor.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/KeyEvent.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXJavaScriptContext.h"
#include "platform/services/KRXLog.h"
#include "platform/speech/FakeSpeechEngine.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXPopUpManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/events/GXGlobalGestureRecognizerManager.h"
#include "ui/core/events/GXKeyCommandControl.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/window/GXWindow.h"
#include "ui/reader/GXSaylineReader.h"
#include "ui/reader/GXSaylineSpeechManager.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <filesystem>

namespace vimmera {

namespace {

// The remote's press types, by the action their tap, hold or repeating press sends.
enum class Gesture { Tap, Hold, Repeating };
struct RemoteButton {
    int32_t action;
    int32_t buttonType;
    Gesture gesture;
};
constexpr RemoteButton kRemoteButtons[] = {
    {kGXRemoteMenuButton, 3, Gesture::Tap},
    {kGXRemoteTopMenuButton, 3, Gesture::Hold},
    {kGXRemoteUpButton, 5, Gesture::Repeating},
    {kGXRemoteDownButton, 6, Gesture::Repeating},
    {kGXRemoteLeftButton, 7, Gesture::Repeating},
    {kGXRemoteRightButton, 8, Gesture::Repeating},
    {kGXRemotePlayPauseSelectButton, 1, Gesture::Tap},
    {kGXRemoteContextMenu, 1, Gesture::Hold},
    {kGXRemotePlayPauseButton, 4, Gesture::Tap},
    {kGXRemotePlayPauseButtonHold, 4, Gesture::Hold},
    {kGXRemotePause, 10, Gesture::Tap},
    {kGXRemoteStop, 11, Gesture::Tap},
    {kGXRemoteRewind, 12, Gesture::Tap},
    {kGXRemoteFastForward, 13, Gesture::Tap},
    {kGXRemoteChapterAhead, 14, Gesture::Tap},
    {kGXRemoteChapterBack, 15, Gesture::Tap},
    {kGXRemoteSkipAhead, 16, Gesture::Tap},
    {kGXRemoteSkipBack, 17, Gesture::Tap},
    {kGXRemoteVolumeUp, 102, Gesture::Repeating},
    {kGXRemoteVolumeDown, 103, Gesture::Repeating},
};

const RemoteButton* remoteButtonFor(int32_t action) {
    for (const auto& button : kRemoteButtons)
        if (button.action == action) return &button;
    return nullptr;
}

// Longer than the hold recognizers wait, so that a hold is recognised.
constexpr double kHoldDuration = 0.6;
// The frame interval while something animates.
constexpr double kFrameInterval = 1.0 / 60;
constexpr double kSettleStep = 0.1;
// Real seconds a scripted run gives the scripts' threads each time the main loop runs dry.
constexpr double kScriptWaitLimit = 5;
// Real seconds without a block handed back after which the scripts count as waiting for us.
constexpr double kScriptStallLimit = 1;
}  // namespace

struct UIHarness::Recorder {
    std::mutex mutex;
    std::vector<int32_t> sounds;
    std::vector<std::string> notifications;
    std::vector<LogLineRecord> logLines;
    pf::Ref<pf::Object> notificationToken;
};

UIHarness::UIHarness() : UIHarness(Options()) {}

UIHarness::UIHarness(const Options& options) : _options(options) { start(options); }

void UIHarness::start(const Options& options) {
    if (options.manualClock) _clock = pf::ManualClock::install(pf::Date(options.clockStart));
    // A run starts as a box just switched on: background work that an earlier run held off (a
    // player holds it off while it plays) is free, not waiting for a timer dated on that run's clock.
    if (auto* manager = GXBackgroundTaskManager::existingInstance()) manager->_endHoldOffsForTesting();

    if (!options.bundlePath.empty()) {
        // A sound that cannot be copied only stays silent, which the sound records then show.
        std::error_code error;
        std::filesystem::create_directories(options.bundlePath, error);
        if (!options.soundsFolder.empty()) {
            for (const auto& entry : std::filesystem::directory_iterator(options.soundsFolder, error)) {
                auto target = std::filesystem::path(options.bundlePath) / entry.path().filename();
                std::filesystem::copy_file(entry.path(), target,
                                           std::filesystem::copy_options::overwrite_existing, error);
            }
        }
        _previousBundlePath = pf::Bundle::mainBundle()->bundlePath();
        pf::Bundle::setMainBundlePath(options.bundlePath);
    }

    _recorder = std::make_shared<Recorder>();
    std::weak_ptr<Recorder> weak = _recorder;
    GXSoundHandler::setPlayObserver([weak](int32_t index) {
        if (auto recorder = weak.lock()) {
            std::lock_guard lock(recorder->mutex);
            recorder->sounds.push_back(index);
        }
    });
    _recorder->notificationToken =
        pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            "", nullptr, nullptr, [weak](pf::Notification* notification) {
                if (auto recorder = weak.lock()) {
                    std::lock_guard lock(recorder->mutex);
                    recorder->notifications.push_back(notification->name());
                }
            });
    KRXLogSetTestSink([weak](const KRXLogLine& line) {
        if (auto recorder = weak.lock()) {
            std::lock_guard lock(recorder->mutex);
            recorder->logLines.push_back({line.level, line.component, line.message});
        }
    });
    GXSoundHandler::setSoundSuppressed(false);
    GXSoundHandler::reloadSoundPreference();

    UserInterfaceOptions framework;
    framework.width = options.width;
    framework.height = options.height;
    startUserInterface(framework);

    _compositor = pf::make<pf::Compositor>(options.width, options.height);
    _compositor->setRootLayer(pf::Ref<PFLayer>(GXWindow::rootLayer()));
    runUntilIdle();
}

UIHarness::~UIHarness() {
    if (auto* popUps = GXPopUpManager::existingInstance()) popUps->_removeAllPopUpsForTesting();
    stopUserInterface();
    KRXLogSetTestSink(nullptr);
    if (_previousLogLevel >= 0) KRXLogSetLevel(_previousLogLevel);
    GXSoundHandler::setPlayObserver(nullptr);
    pf::NotificationCenter::defaultCenter()->removeObserver(_recorder->notificationToken.get());
    // Back to the bundle of before: a test program may have set one up for all its tests.
    if (!_options.bundlePath.empty()) pf::Bundle::setMainBundlePath(_previousBundlePath);
    if (_clock) pf::Clock::setCurrent(nullptr);
}

// Time.

bool UIHarness::runReady() {
    if (!_options.waitsForScripts) return runReadyWork();
    // A script that waits for the main thread is answered by the main loop turned here, and what
    // a script hands back may give a script more work. A script thread that hands nothing back
    // for a while may be waiting for this very caller (a dialog it asked for, run modally here):
    // that state is waited out once, not at every turn of the loop.
    using Clock = std::chrono::steady_clock;
    bool didWork = false;
    const auto start = Clock::now();
    auto lastProgress = start;
    uint64_t handedBack = KRXJavaScriptContext::handedBackWorkCount();
    while (true) {
        if (runReadyWork()) {
            didWork = true;
            lastProgress = Clock::now();
            continue;
        }
        if (!KRXJavaScriptContext::anyContextHasUnfinishedWork()) break;
        const uint64_t now = KRXJavaScriptContext::handedBackWorkCount();
        if (now != handedBack) {
            handedBack = now;
            lastProgress = Clock::now();
            _scriptsStalledAt.reset();
        }
        if (_scriptsStalledAt == handedBack) break;
        const auto elapsed = Clock::now();
        if (elapsed - lastProgress >= std::chrono::duration<double>(kScriptStallLimit)) {
            _scriptsStalledAt = handedBack;
            break;
        }
        if (elapsed - start >= std::chrono::duration<double>(kScriptWaitLimit)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return didWork;
}

void UIHarness::renderIfNeeded() {
    if (_compositor->needsFrame()) _compositor->renderFrame(pf::graphicsNow());
}

void UIHarness::runUntilIdle() {
    runReady();
    // A frame runs layout and finished animations' reports, which may queue more work.
    renderIfNeeded();
    runReady();
}

void UIHarness::layOutPending() {
    if (PFLayer* root = GXWindow::rootLayer()) root->layoutIfNeeded();
}

// The recording speech engine speaks on the clock, on a thread of its own, and the screen reader
// hands its utterances over on another: what is due by now is spoken, its end reported and the
// reader's next utterance begun before the main loop turns, however busy the machine.
static void catchUpWithSpeech() {
    auto* engine = pf::FakeSpeechEngine::existingInstance();
    if (!engine) return;
    engine->waitUntilCaughtUp(kScriptWaitLimit);
    if (auto* reader = dynamic_cast<GXSaylineReader*>(GXSayline::shared()))
        if (auto* manager = reader->speechManager()) manager->synchronize();
}

void UIHarness::advance(double seconds) {
    double end = pf::Clock::currentUptime() + std::max(seconds, 0.0);
    auto loop = pf::RunLoop::main();
    while (true) {
        if (_clock) catchUpWithSpeech();
        runUntilIdle();
        double left = end - pf::Clock::currentUptime();
        if (left <= 0 || !_clock) break;
        double step = left;
        double untilTimer = loop->secondsUntilNextTimer(pf::kRunLoopDefaultMode);
        if (untilTimer > 0 && untilTimer < step) step = untilTimer;
        if (_compositor->needsFrame()) step = std::min(step, kFrameInterval);
        _clock->advance(step);
    }
}

void UIHarness::settle(double limit) {
    runUntilIdle();
    // Only the resting frame matters here, so the frames on the way are drawn far apart.
    for (double waited = 0; _clock && _compositor->needsFrame() && waited < limit;
         waited += kSettleStep) {
        _clock->advance(kSettleStep);
        runUntilIdle();
    }
}

double UIHarness::now() const { return pf::Clock::currentUptime(); }

// Input.

bool UIHarness::isRemoteButton(int32_t action) { return remoteButtonFor(action) != nullptr; }

void UIHarness::pressDown(int32_t action) {
    if (const RemoteButton* button = remoteButtonFor(action)) {
        GXWindow::rootView()->pressBegan(button->buttonType);
    } else {
        GXGlobalGestureRecognizerManager::sharedInstance()
            ->_dispatchEventActionAndValueButtonTypeRepeatCountOriginatorExtraEventInfo(
                action, kGXEventValueButtonDown, 0, 0, kGXEventOriginatorRemote, {});
    }
    runUntilIdle();
}

void UIHarness::release(int32_t action) {
    if (const RemoteButton* button = remoteButtonFor(action)) {
        GXWindow::rootView()->pressEnded(button->buttonType);
    } else {
        GXGlobalGestureRecognizerManager::sharedInstance()
            ->_dispatchEventActionAndValueButtonTypeRepeatCountOriginatorExtraEventInfo(
                action, kGXEventValueButtonUp, 0, 0, kGXEventOriginatorRemote, {});
    }
    runUntilIdle();
}

void UIHarness::press(int32_t action) {
    const RemoteButton* button = remoteButtonFor(action);
    if (!button) {
        // A tap sends its press alone.
        GXGlobalGestureRecognizerManager::sharedInstance()
            ->_dispatchEventActionAndValueButtonTypeRepeatCountOriginatorExtraEventInfo(
                action, kGXEventValueButtonDown, 0, 0, kGXEventOriginatorRemote, {});
        runUntilIdle();
        return;
    }
    if (button->gesture == Gesture::Hold) return hold(action, kHoldDuration);
    pressDown(action);
    release(action);
}

void UIHarness::hold(int32_t action, double seconds) {
    pressDown(action);
    advance(seconds);
    release(action);
}

void UIHarness::typeText(const std::string& text) {
    pf::KeyEvent event;
    event.type = pf::KeyEvent::Type::Text;
    event.text = text;
    sendKey(event);
}

void UIHarness::sendKey(const pf::KeyEvent& event) {
    deliverWindowKey(event);
    runUntilIdle();
}

void UIHarness::postEvent(pf::Ref<GXEvent> event) {
    GXApplicationInterface* application = GXApplicationInterface::shared();
    if (application && event) application->postEvent(std::move(event));
    runUntilIdle();
}

// Screens.

GXControllerStack& UIHarness::stack() const {
    return *GXApplicationStackManager::sharedInstance()->stack();
}

void UIHarness::pushController(pf::Ref<GXControl> controller) {
    if (auto* asController = pf::dynamicCast<GXController>(controller.get()))
        stack().pushController(pf::Ref<GXController>(asController));
    runUntilIdle();
}

// Inspection.

std::vector<ControllerInfo> UIHarness::controllerStack() const {
    std::vector<ControllerInfo> infos;
    auto controllers = stack().controllers();
    for (auto it = controllers.rbegin(); it != controllers.rend(); ++it)
        infos.push_back({controlClassName(**it), (*it)->title()});
    return infos;
}

GXControl* UIHarness::focusedControl() const { return GXWindow::focusedLeafControl(); }

std::vector<GXControl*> UIHarness::focusChain() const {
    std::vector<GXControl*> chain;
    for (GXControl* control = GXWindow::rootView(); control; control = control->focusedControl())
        chain.push_back(control);
    return chain;
}

ControlSnapshot UIHarness::topScreen() const {
    GXController* top = stack().peekController();
    return top ? snapshotControl(*top) : ControlSnapshot();
}

ControlSnapshot UIHarness::screen() const { return snapshotControl(*GXWindow::rootView()); }

std::string UIHarness::dump() const {
    std::string out = "Controller stack (top first):\n";
    for (const auto& info : controllerStack())
        out += "  " + info.className + (info.title.empty() ? "" : " \"" + info.title + "\"") + "\n";
    GXControl* focused = focusedControl();
    out += "Focused: " + (focused ? controlClassName(*focused) + (focused->name().empty()
                                                                      ? std::string()
                                                                      : " \"" + focused->name() + "\"")
                                  : std::string("none")) +
           "\n";
    out += "Screen:\n" + screen().description();
    return out;
}

std::vector<int32_t> UIHarness::soundsPlayed() const {
    std::lock_guard lock(_recorder->mutex);
    return _recorder->sounds;
}

std::vector<std::string> UIHarness::notificationsPosted() const {
    std::lock_guard lock(_recorder->mutex);
    return _recorder->notifications;
}

size_t UIHarness::notificationsRecorded() const {
    std::lock_guard lock(_recorder->mutex);
    return _recorder->notifications.size();
}

size_t UIHarness::notificationCount(const std::string& name, size_t from) const {
    std::lock_guard lock(_recorder->mutex);
    const auto& names = _recorder->notifications;
    // A mark taken before clearRecords() counts from the records' new end.
    from = std::min(from, names.size());
    return size_t(std::count(names.begin() + std::ptrdiff_t(from), names.end(), name));
}

std::vector<LogLineRecord> UIHarness::logLines() const {
    std::lock_guard lock(_recorder->mutex);
    return _recorder->logLines;
}

void UIHarness::captureLog(const std::vector<std::string>& components, int level) {
    if (_previousLogLevel < 0) _previousLogLevel = KRXLogLevel();
    KRXLogSetLevel(level);
    for (const auto& component : components)
        KRXLogEnableComponent(component, [](const std::string&) {});
}

void UIHarness::clearRecords() {
    std::lock_guard lock(_recorder->mutex);
    _recorder->sounds.clear();
    _recorder->notifications.clear();
    _recorder->logLines.clear();
}

pf::Ref<pf::Image> UIHarness::screenshot() {
    runUntilIdle();
    return _compositor->snapshot();
}

pf::Rect UIHarness::pixelFrame(const GXControl& control) const {
    // The root view's layer flips the tree's y-up geometry, so its own coordinates count down
    // from the top edge, as pixels do.
    GXControl* root = GXWindow::rootView();
    pf::Rect bounds = control.bounds();
    pf::Point a = control.convertPointToControl(bounds.origin, root);
    pf::Point b = control.convertPointToControl(
        {bounds.origin.x + bounds.size.width, bounds.origin.y + bounds.size.height}, root);
    double scaleX = _options.width / std::max(root->bounds().size.width, 1.0);
    double scaleY = _options.height / std::max(root->bounds().size.height, 1.0);
    return pf::Rect(std::min(a.x, b.x) * scaleX, std::min(a.y, b.y) * scaleY,
                    std::abs(b.x - a.x) * scaleX, std::abs(b.y - a.y) * scaleY);
}

bool UIHarness::writeScreenshot(const std::string& path, std::string* message) {
    pf::Ref<pf::Error> error;
    if (screenshot()->writePNGToFile(path, &error)) return true;
    if (message) *message = "cannot write " + path + ": " + error->localizedDescription();
    return false;
}

bool UIHarness::writeDump(const std::string& path, std::string* message) const {
    pf::Ref<pf::Error> error;
    if (pf::writeFileAtomically(path, dump(), &error)) return true;
    if (message) *message = "cannot write " + path + ": " + error->localizedDescription();
    return false;
}

}  // namespace vimmera
