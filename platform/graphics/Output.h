#pragma once

#include "platform/base/Object.h"
#include "platform/graphics/KeyEvent.h"
#include "platform/graphics/PFDisplay.h"

#include <functional>
#include <string>

class PFLayer;

namespace pf {

// How the program shows its frames: in a window when a display is there, else off-screen;
// "--screenshot FILE [--after SECONDS]" writes the frame as PNG and ends, "--headless" never
// opens a window.
struct OutputOptions {
    std::string screenshotPath;
    double screenshotAfter = 0;
    bool headless = false;
};

// The root layer sized for the display: 1920 x 1080 when the display is in such a mode, else
// 1280 x 720, y up below it.
Ref<PFLayer> makeRootLayerForMainDisplay();

class Compositor;
class Timer;
class WindowOutput;

// Composes `root` at the main display's size on the main run loop, once a frame while something
// changed, into a window or off-screen. Key events of the window go to the key handler, or
// without one to the platform window's first responder. A
// screenshot, once written, and a closed window stop the main run loop.
class Output final : public Object, public DisplayObserver {
public:
    static Ref<Output> start(const OutputOptions& options, Ref<PFLayer> root,
                             std::function<void(const KeyEvent&)> keys = {});
    // 0, or 1 when the screenshot could not be written.
    int exitStatus() const { return _exitStatus; }
    Compositor& compositor() const { return *_compositor; }
    void setKeyHandler(std::function<void(const KeyEvent&)> keys) { _keys = std::move(keys); }
    // The window's key path: every key of the window goes through here to the key handler, and
    // a run without a window takes keys here as a window would give them.
    void deliverKey(const KeyEvent& event) const;
    void stop();

private:
    Output(const OutputOptions& options, Ref<PFLayer> root, std::function<void(const KeyEvent&)> keys);
    ~Output() override;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
    void frame();
    // Follows the display's mode, root context and overscan compensation: the frame takes the
    // display's size with the root scaled to it, or the root's own size when the root is not
    // scaled, inset by the display's overscan margin.
    void displayDidChangeValueForKey(PFDisplay& display, std::string_view key) override;
    void followDisplay(PFDisplay& display);

    OutputOptions _options;
    Ref<PFLayer> _root;
    std::function<void(const KeyEvent&)> _keys;
    Ref<Compositor> _compositor;
    Ref<WindowOutput> _window;
    Ref<Timer> _timer;
    double _start = 0;
    int _exitStatus = 0;
};

// Starts the output and runs the main run loop until it stops; answers the exit status.
int runOutput(const OutputOptions& options, PFLayer& root, std::function<void(const KeyEvent&)> keys = {});

}  // namespace pf
