#pragma once

#include "platform/base/Object.h"
#include "platform/graphics/KeyEvent.h"

#include <functional>
#include <optional>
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

// Reads the output options out of the arguments; other arguments are left to the caller.
// Nullopt with a message for a malformed option.
std::optional<OutputOptions> parseOutputOptions(int argc, char** argv, std::string* message);

// The root layer sized for the display: 1920 x 1080 when the display is in such a mode, else
// 1280 x 720, y up below it.
Ref<PFLayer> makeRootLayerForMainDisplay();

// Composes `root` at the main display's size until the window closes (or, for a screenshot,
// until the frame is written). Key events of the window go to `keys`. Answers the exit status.
int runOutput(const OutputOptions& options, PFLayer& root, std::function<void(const KeyEvent&)> keys = {});

}  // namespace pf
