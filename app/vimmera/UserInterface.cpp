#include "app/vimmera/UserInterface.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/KeyEvent.h"
#include "platform/graphics/Output.h"
#include "platform/graphics/PFDisplay.h"
#include "platform/graphics/PFDisplayMode.h"
#include "platform/graphics/PFLayer.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXControlLibrary.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXKeyCommandControl.h"
#include "ui/core/window/GXWindow.h"

#include <deque>
#include <mutex>
#include <utility>

namespace vimmera {

namespace {

// Bounds the draining, so that work that keeps making work cannot hold the caller for ever.
constexpr int kMaximumBatches = 100000;

// Left empty on the box: this stands in for the application object only until the shell
// installs its own, so it keeps nothing but the event queue, drained on the main thread one event
// at a time into the window's dispatch.
class QueueApplication final : public GXApplicationInterface {
public:
    void postEvent(pf::Ref<GXEvent> event) override {
        if (!event) return;
        {
            std::lock_guard lock(_mutex);
            _queue.push_back(std::move(event));
        }
        pf::RunLoop::performOnMainThread([this] { drainOne(); });
    }
    void adjustToDisplayChange() override { GXWindow::adjustToDisplayChange(); }
    GXEvent* currentEvent() const override { return _current.get(); }
    void discardPendingEvents() override {
        std::lock_guard lock(_mutex);
        _queue.clear();
    }

private:
    void drainOne() {
        pf::Ref<GXEvent> event;
        {
            std::lock_guard lock(_mutex);
            if (_queue.empty()) return;
            event = std::move(_queue.front());
            _queue.pop_front();
        }
        // An event dispatched from inside another's handling puts the outer one back after.
        pf::Ref<GXEvent> outer = std::exchange(_current, event);
        (void)GXWindow::dispatchEvent(*event);  // what nobody handles is simply dropped here
        _current = std::move(outer);
    }

    std::mutex _mutex;
    std::deque<pf::Ref<GXEvent>> _queue;
    pf::Ref<GXEvent> _current;  // main thread only
};

QueueApplication& queueApplication() {
    // Lives for the process: main-thread performs may still name it after a run ends.
    static auto* application = new QueueApplication;
    return *application;
}

void selectDisplayMode(int width, int height) {
    if (width <= 0 || height <= 0) return;
    auto display = PFDisplay::mainDisplay();
    for (const auto& mode : display->availableModes())
        if (int(mode->width()) == width && int(mode->height()) == height)
            (void)display->setCurrentMode(mode.get());  // without such a mode the display's stays
}

}  // namespace

bool runReadyWork() {
    bool didWork = false;
    auto loop = pf::RunLoop::main();
    for (int i = 0; i < kMaximumBatches; ++i) {
        if (loop->runOnce(0) != pf::RunLoop::RunResult::HandledSource) break;
        didWork = true;
    }
    return didWork;
}

void startUserInterface(const UserInterfaceOptions& options) {
    if (!GXApplicationInterface::shared()) GXApplicationInterface::setShared(&queueApplication());
    GXInstallControlLibrary();

    // The display manager picks its own mode when it starts; a size asked for comes after.
    (void)GXDisplayManager::sharedInstance();
    runReadyWork();
    selectDisplayMode(options.width, options.height);
    runReadyWork();
    GXWindow::adjustToDisplayChange();

    auto stackManager = GXApplicationStackManager::sharedInstance();
    stackManager->show();
    if (options.rootScreen) {
        if (pf::Ref<GXController> root = options.rootScreen())
            stackManager->stack()->pushController(std::move(root));
    }
    runReadyWork();
}

void stopUserInterface() {
    // What one run leaves on the main stack must not show in the next one of the process.
    GXApplicationStackManager::sharedInstance()->stack()->_removeAllControllersForTesting();
    runReadyWork();
    GXWindow::_resetForTesting();
    runReadyWork();
    if (GXApplicationInterface::shared() == &queueApplication())
        GXApplicationInterface::setShared(nullptr);
}

void deliverWindowKey(const pf::KeyEvent& event) { GXWindow::rootView()->handleKeyEvent(event); }

pf::Ref<pf::Output> showUserInterface(const pf::OutputOptions& output,
                                      const UserInterfaceOptions& options) {
    startUserInterface(options);
    return pf::Output::start(output, pf::Ref<PFLayer>(GXWindow::rootLayer()), deliverWindowKey);
}

}  // namespace vimmera
