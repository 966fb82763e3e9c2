#pragma once

#include "platform/base/Object.h"

#include <functional>

class GXController;

namespace pf {
class Output;
struct KeyEvent;
struct OutputOptions;
}  // namespace pf

namespace vimmera {

// What the UI framework starts with.
struct UserInterfaceOptions {
    // The interface size, when the display offers a mode of that size; 0 x 0 keeps the mode the
    // display manager picks.
    int width = 0;
    int height = 0;
    // The first controller of the main stack; none leaves the stack empty (until the shell
    // brings its main menu, the program's root screen is empty).
    std::function<pf::Ref<GXController>()> rootScreen;
};

// The UI framework's objects as every mode of the program runs them: the application's event
// queue (drained one event at a time into the window's dispatch), the display manager and the
// main display's mode, the window with its root view (which installs the remote-button,
// keyboard and touch recognizers), and the main controller stack shown with its root screen.
// Every platform service the framework needs is installed here, so that a window, a headless run,
// a screenshot, an events file and the tests of screens all see the same framework.
// Main thread; once until stopUserInterface().
void startUserInterface(const UserInterfaceOptions& options = {});
// Takes the screens off the main stack and the windows off the root view, and uninstalls the
// event queue, so that a later start begins from nothing (the harness starts one per test).
void stopUserInterface();

// A key of the platform window, or text it typed, as the framework hears it: the root view turns
// it into presses (arrows, Return -> Select, Escape -> Menu, space -> Play/Pause) or typed text,
// which reach the focused control as events through the application's queue.
void deliverWindowKey(const pf::KeyEvent& event);

// Runs what is ready on the main run loop (events, performs, due timers) until nothing is left;
// answers whether anything ran.
bool runReadyWork();

// The program's screens on its output: the framework started, its root layer composed into a
// window (or off-screen, or into a screenshot), the window's keys delivered to it.
pf::Ref<pf::Output> showUserInterface(const pf::OutputOptions& output,
                                      const UserInterfaceOptions& options = {});

}  // namespace vimmera
