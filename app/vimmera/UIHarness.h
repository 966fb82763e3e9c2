#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "app/vimmera/ControlSnapshot.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class GXControl;
class GXControllerStack;
class GXEvent;

namespace pf {
class Compositor;
class Image;
class ManualClock;
struct KeyEvent;
}  // namespace pf

namespace vimmera {

// One controller of the main stack as a test sees it.
struct ControllerInfo {
    std::string className;
    std::string title;
    bool operator==(const ControllerInfo&) const = default;
};

struct LogLineRecord {
    int level;
    std::string component;
    std::string message;
};

// The UI framework running headless on the main thread, driven the way a user drives it and
// watched the way a user sees it.
//
// It stands still on a manual clock: advance() moves time and runs the timers, animations and
// run-loop work that became due on the way, in order. Input goes in as the remote and the
// window's keyboard deliver it (button presses of the root view, key events, typed text) and
// travels the application's event queue to the window's dispatch. What comes out is plain data:
// the main controller stack, the focus chain, the control tree, the interface sounds played, the
// notifications posted and the log lines written, and the composited frame.
//
// Main thread only; one at a time.
class UIHarness {
public:
    struct Options {
        int width = 1280;  // 1280 x 720 or 1920 x 1080
        int height = 720;
        // A folder that becomes the main bundle (created when missing). With no string tables
        // in it every lookup answers its key. Empty keeps the main bundle as it is.
        std::string bundlePath;
        // Interface sounds (.aif) copied into that bundle so that they play.
        std::string soundsFolder;
        // False keeps the clock that is current (the program's own runs still want a manual one).
        bool manualClock = true;
        // The manual clock's date at the start (seconds since the reference date); what runs on
        // the network time wants a year after 2009.
        double clockStart = 0;
        // Lets the scripts' threads hand back what they were given before the main loop counts
        // as idle (real time, a few seconds at most), as a scripted run of the program wants.
        bool waitsForScripts = false;
    };

    UIHarness();
    explicit UIHarness(const Options& options);
    ~UIHarness();
    UIHarness(const UIHarness&) = delete;
    UIHarness& operator=(const UIHarness&) = delete;

    // Time.
    // Runs what is ready now (events, performs, due timers, a frame when one is needed) until
    // nothing is left.
    void runUntilIdle();
    // Lays out what work since the last frame left waiting for the next one (a button an icon's
    // arrival rebuilt), so that a description of the screen shows it placed, as it will be drawn.
    void layOutPending();
    // Moves the clock forward, stopping at every timer and frame that falls due on the way.
    void advance(double seconds);
    double now() const;
    // Moves the clock on in tenths of a second until no animation runs (at most `limit` seconds):
    // what the user sees once the screen has come to rest. Timers due on the way run at the end
    // of their tenth; use advance() where their exact moment matters.
    void settle(double limit = 5);

    // Input. Actions are the kGXRemote… codes; buttons of the remote are pressed as the remote
    // presses them (through the root view's recognizers), other codes are made by the gesture
    // manager as the recognizers would.
    void press(int32_t action);        // a tap; for arrows, a press and its release
    void pressDown(int32_t action);    // held until release()
    void release(int32_t action);
    void hold(int32_t action, double seconds);
    void typeText(const std::string& text);
    void sendKey(const pf::KeyEvent& event);
    // An event posted as the application's queue receives it.
    void postEvent(pf::Ref<GXEvent> event);
    // Whether the action is a button of the remote (pressed through the recognizers).
    static bool isRemoteButton(int32_t action);

    // Screens.
    GXControllerStack& stack() const;
    void pushController(pf::Ref<GXControl> controller);

    // Inspection.
    std::vector<ControllerInfo> controllerStack() const;  // top first
    GXControl* focusedControl() const;                    // the leaf of the focus chain
    std::vector<GXControl*> focusChain() const;           // root view first, leaf last
    ControlSnapshot topScreen() const;                    // the shown controller's tree
    ControlSnapshot screen() const;                       // everything under the root view
    std::string dump() const;                             // screen() as indented text
    std::vector<int32_t> soundsPlayed() const;
    std::vector<std::string> notificationsPosted() const;
    size_t notificationsRecorded() const;  // notificationsPosted().size(), without the copy
    // The postings of `name` recorded from the `from`th on: with notificationsRecorded() taken
    // as a mark, what came after it.
    size_t notificationCount(const std::string& name, size_t from = 0) const;
    std::vector<LogLineRecord> logLines() const;
    // Also writes the lines of these components, up to `level` (6: all), for the rest of the
    // run; they go to the records only, not to stderr or the log file.
    void captureLog(const std::vector<std::string>& components, int level = 6);
    void clearRecords();

    // The frame as the screen shows it now (y down, the root view's size).
    pf::Ref<pf::Image> screenshot();
    // A control's frame in screenshot pixels.
    pf::Rect pixelFrame(const GXControl& control) const;
    // Writes the screenshot (PNG) and the dump; false with a message on failure.
    [[nodiscard]] bool writeScreenshot(const std::string& path, std::string* message = nullptr);
    [[nodiscard]] bool writeDump(const std::string& path, std::string* message = nullptr) const;

private:
    struct Recorder;
    void start(const Options& options);
    void renderIfNeeded();
    bool runReady();

    Options _options;
    // The count of handed-back script blocks at which the scripts last stopped handing back.
    std::optional<uint64_t> _scriptsStalledAt;
    std::string _previousBundlePath;
    int _previousLogLevel = -1;
    std::shared_ptr<pf::ManualClock> _clock;
    pf::Ref<pf::Compositor> _compositor;
    std::shared_ptr<Recorder> _recorder;
};

}  // namespace vimmera
