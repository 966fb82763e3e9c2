/*
 * Parses the output options and runs a blocking loop that draws a root layer. Each pass polls the
 * window, composes if something changed, writes a due screenshot, then waits about a frame. The
 * loop returns 0 when the window's polling reports the end or the screenshot is written, and 1
 * when writing fails. With neither window nor screenshot it has no exit of its own.
 */
#include "platform/graphics/OutputRunner.h"

#include "platform/base/Error.h"
#include "platform/graphics/Compositor.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFDisplay.h"
#include "platform/graphics/PFDisplayMode.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "platform/graphics/WindowOutput.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace pf {

std::optional<OutputOptions> parseOutputOptions(int argc, char** argv, std::string* message) {
    OutputOptions options;
    // Starts after the program name. Unknown arguments are passed over, and a repeated option
    // overrides the earlier one.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            options.headless = true;
        } else if (std::strcmp(argv[i], "--screenshot") == 0) {
            if (i + 1 >= argc) {
                if (message) *message = "--screenshot needs a file name";
                return std::nullopt;
            }
            options.screenshotPath = argv[++i];
        } else if (std::strcmp(argv[i], "--after") == 0) {
            char* end = nullptr;
            double seconds = i + 1 < argc ? std::strtod(argv[i + 1], &end) : -1;
            // The missing value is tested first, because end is still null then and must not be
            // read. "2.5" passes; "2s" leaves text at end and is refused, as are an empty value,
            // -1 and 3601.
            if (i + 1 >= argc || end == argv[i + 1] || *end || seconds < 0 || seconds > 3600) {
                if (message) *message = "--after needs a number of seconds";
                return std::nullopt;
            }
            options.screenshotAfter = seconds;
            // Steps over the number so that it isn't read as an option.
            ++i;
        }
    }
    return options;
}

Ref<PFLayer> makeRootLayerForMainDisplay() {
    auto display = PFDisplay::mainDisplay();
    PFDisplayMode* mode = display->currentMode();
    bool full = mode && mode->width() == 1920 && mode->height() == 1080;
    double w = full ? 1920 : 1280, h = full ? 1080 : 720;
    auto root = PFLayer::layer();
    Transaction::begin();
    // Actions are off while the root gets its first geometry, so these changes don't start any.
    Transaction::setDisableActions(true);
    root->setBounds(Rect(0, 0, w, h));
    root->setPosition({w / 2, h / 2});
    root->setGeometryFlipped(true);
    Transaction::commit();
    return root;
}

static void sleepFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

int runOutput(const OutputOptions& options, PFLayer& root, std::function<void(const KeyEvent&)> keys) {
    Rect bounds = PFDisplay::mainDisplay()->bounds();
    // Width and height fall back separately, and are read once: the loop keeps this size
    // throughout.
    int width = bounds.width() > 0 ? int(bounds.width()) : 1280;
    int height = bounds.height() > 0 ? int(bounds.height()) : 720;
    auto compositor = make<Compositor>(width, height);
    compositor->setRootLayer(Ref<PFLayer>(&root));

    bool screenshot = !options.screenshotPath.empty();
    Ref<WindowOutput> window;
    if (!screenshot && !options.headless) {
        Ref<Error> error;
        window = WindowOutput::open(width, height, "Vimmera", &error);
        // A failed open leaves window null, and the loop goes on off-screen.
        if (!window) std::fprintf(stderr, "vimmera: %s; running headless\n", error->localizedDescription().c_str());
    }

    double start = graphicsNow();
    double frameTime = PFDisplay::mainDisplay()->refreshRate();
    if (frameTime <= 0) frameTime = 1.0 / 60;
    for (;;) {
        if (window && !window->pollEvents(keys)) return 0;
        if (compositor->needsFrame()) {
            compositor->renderFrame();
            if (window) window->present(*compositor);
        }
        if (screenshot && graphicsNow() - start >= options.screenshotAfter) {
            // Draws again even if nothing changed since the last frame, so the picture shows the
            // layers as they are when the time is up.
            compositor->renderFrame();
            Ref<Error> error;
            if (!compositor->snapshot()->writePNGToFile(options.screenshotPath, &error)) {
                std::fprintf(stderr, "vimmera: cannot write %s: %s\n", options.screenshotPath.c_str(),
                             error->localizedDescription().c_str());
                return 1;
            }
            return 0;
        }
        // Both branches pace the loop; without a wait it would spin while nothing changes.
        if (window) window->waitForEvents(frameTime);
        else sleepFor(frameTime);
    }
}

}  // namespace pf
