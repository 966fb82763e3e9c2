/*
 * Drives drawing from a repeating timer on the main run loop. start sizes a compositor to the
 * display, opens a window if one is wanted and possible, then schedules frame, which polls the
 * window, composes when something changed and writes a due screenshot. Display changes reach
 * followDisplay, which resizes the compositor and window together. stop drops the timer and ends
 * the run loop, and so lets runOutput return.
 */
#include "platform/graphics/Output.h"

#include "platform/base/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Compositor.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFDisplay.h"
#include "platform/graphics/PFDisplayMode.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/PFWindow.h"
#include "platform/graphics/Transaction.h"
#include "platform/graphics/WindowOutput.h"

#include <cstdio>
#include <cstdlib>

namespace pf {

Ref<PFLayer> makeRootLayerForMainDisplay() {
    auto display = PFDisplay::mainDisplay();
    PFDisplayMode* mode = display->currentMode();
    // Only an exact match counts: a 3840 x 2160 mode, or no mode, gives 1280 x 720.
    bool full = mode && mode->width() == 1920 && mode->height() == 1080;
    double w = full ? 1920 : 1280, h = full ? 1080 : 720;
    auto root = PFLayer::layer();
    Transaction::begin();
    Transaction::setDisableActions(true);
    root->setBounds(Rect(0, 0, w, h));
    // The default anchor point is the middle, so a 1280 x 720 root at (640, 360) has its corner at
    // the origin.
    root->setPosition({w / 2, h / 2});
    root->setGeometryFlipped(true);
    Transaction::commit();
    return root;
}

Output::Output(const OutputOptions& options, Ref<PFLayer> root, std::function<void(const KeyEvent&)> keys)
    : _options(options), _root(std::move(root)), _keys(std::move(keys)) {}

Output::~Output() {
    // Ends the timer even when the output is released without stop.
    if (_timer) _timer->invalidate();
}

Ref<Output> Output::start(const OutputOptions& options, Ref<PFLayer> root, std::function<void(const KeyEvent&)> keys) {
    auto output = make<Output>(options, std::move(root), std::move(keys));
    // A starting size, which stays only if the display's bounds are empty. followDisplay must run
    // before the size is read for the window below.
    output->_compositor = make<Compositor>(1280, 720);
    output->_compositor->setRootLayer(output->_root);
    output->followDisplay(*PFDisplay::mainDisplay());
    int width = output->_compositor->outputWidth(), height = output->_compositor->outputHeight();
    // Without a display server there is nothing to open a window on; asking SDL anyway only
    // makes it probe (and keep) video back ends that cannot work.
    const bool displayServer = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (options.screenshotPath.empty() && !options.headless && !displayServer)
        std::fprintf(stderr, "vimmera: no display; running headless\n");
    if (options.screenshotPath.empty() && !options.headless && displayServer) {
        Ref<Error> error;
        output->_window = WindowOutput::open(width, height, "Vimmera", &error);
        if (!output->_window) std::fprintf(stderr, "vimmera: %s; running headless\n", error->localizedDescription().c_str());
    }
    PFDisplay::mainDisplay()->addObserver(output);
    output->_start = graphicsNow();
    double frameTime = PFDisplay::mainDisplay()->refreshRate();
    // The output holds the timer and the timer holds its block; a strong reference in the block
    // would close a cycle and keep the output alive.
    Weak<Output> weak(output);
    output->_timer = Timer::monotonicTimerWithTimeIntervalRepeatsBlock(frameTime > 0 ? frameTime : 1.0 / 60, true, [weak](Timer*) {
        if (Ref<Output> strong = weak.strongRef()) strong->frame();
    });
    RunLoop::main()->addTimer(output->_timer.get(), kRunLoopCommonModes);
    // The first frame is drawn at once rather than a frame later.
    RunLoop::main()->perform([weak] {
        if (Ref<Output> strong = weak.strongRef()) strong->frame();
    });
    return output;
}

void Output::displayDidChangeValueForKey(PFDisplay& display, std::string_view key) {
    // These are the display values followDisplay reads; other keys need no resize.
    if (key == "currentMode" || key == "scalesRootLayer" || key == "overscanInset") followDisplay(display);
}

void Output::followDisplay(PFDisplay& display) {
    Rect bounds = display.bounds();
    if (bounds.width() <= 0 || bounds.height() <= 0) return;  // unplugged: keep the last size
    bool scales = display.scalesRootLayer();
    Rect own = _root ? _root->bounds() : Rect();
    // An unscaled 1280 x 720 root on a 1920 x 1080 display gives a 1280 x 720 output. An empty
    // root falls back to the display's size.
    if (!scales && own.width() > 0 && own.height() > 0) bounds = own;
    _compositor->setScalesRootLayerToOutput(scales);
    _compositor->setOverscanInset(display.overscanInset());
    _compositor->setOutputSize(int(bounds.width()), int(bounds.height()));
    if (_window) _window->setSize(int(bounds.width()), int(bounds.height()));
}

void Output::stop() {
    if (_timer) _timer->invalidate();
    // A null timer also marks the output as stopped, which frame checks.
    _timer = nullptr;
    RunLoop::main()->stop();
}

void Output::deliverKey(const KeyEvent& event) const {
    // A key handler takes every key; the platform window sees keys only when there is none.
    if (_keys) {
        _keys(event);
        return;
    }
    (void)PFWindow::mainWindow()->sendKeyEvent(event);  // no responder: the key goes nowhere
}

void Output::frame() {
    // The first frame is queued apart from the timer, so it can still arrive after stop.
    if (!_timer) return;
    // The key handler may drop the last outside reference during polling; this one keeps the
    // members valid until frame returns.
    Ref<Output> protectedThis(this);
    if (_window && !_window->pollEvents([this](const KeyEvent& key) { deliverKey(key); })) return stop();
    // A root shown at its own size may have been given a new one since the last frame.
    if (!_compositor->scalesRootLayerToOutput()) followDisplay(*PFDisplay::mainDisplay());
    if (_compositor->needsFrame()) {
        _compositor->renderFrame();
        if (_window) _window->present(*_compositor);
    }
    // Counted from _start: with 2, frames go on as usual until two seconds have passed, and with 0
    // the first frame is written.
    if (_options.screenshotPath.empty() || graphicsNow() - _start < _options.screenshotAfter) return;
    Ref<Error> error;
    if (!_compositor->snapshot()->writePNGToFile(_options.screenshotPath, &error)) {
        std::fprintf(stderr, "vimmera: cannot write %s: %s\n", _options.screenshotPath.c_str(),
                     error->localizedDescription().c_str());
        // Set before stop, so that runOutput finds it once the loop has ended.
        _exitStatus = 1;
    }
    stop();
}

int runOutput(const OutputOptions& options, PFLayer& root, std::function<void(const KeyEvent&)> keys) {
    // The timer reaches the output only weakly, so this reference has to last as long as the loop
    // runs.
    auto output = Output::start(options, Ref<PFLayer>(&root), std::move(keys));
    RunLoop::main()->runUntilDate(Date::distantFuture());
    return output->exitStatus();
}

}  // namespace pf
