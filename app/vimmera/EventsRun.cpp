#include "app/vimmera/EventsRun.h"

#include "app/vimmera/EventScript.h"
#include "app/vimmera/ProgramOptions.h"
#include "app/vimmera/Termination.h"
#include "app/vimmera/UIHarness.h"

#include <cstdio>

namespace vimmera {

std::optional<std::vector<ScriptedEvent>> loadEventsFile(const std::string& path, std::string* message) {
    auto text = readEventScriptFile(path, message);
    if (!text) return std::nullopt;
    std::string why;
    auto events = parseEventScript(*text, &why);
    if (!events && message) *message = path + ": " + why;
    return events;
}

int runEvents(const ProgramOptions& options, const std::vector<ScriptedEvent>& events,
              const std::function<void(UIHarness&)>& startScreens) {
    std::string message;
    UIHarness harness;
    if (startScreens) startScreens(harness);
    harness.settle();
    size_t played = playEventScript(harness, events, [] { return terminationSignal() != 0; });
    if (int signal = terminationSignal()) {
        std::fprintf(stderr, "vimmera: signal %d after %zu of %zu events; nothing written\n", signal,
                     played, events.size());
        return 128 + signal;
    }
    harness.settle();

    int status = 0;
    if (!options.output.screenshotPath.empty() &&
        !harness.writeScreenshot(options.output.screenshotPath, &message)) {
        std::fprintf(stderr, "vimmera: %s\n", message.c_str());
        status = 1;
    }
    if (!options.dumpPath.empty() && !harness.writeDump(options.dumpPath, &message)) {
        std::fprintf(stderr, "vimmera: %s\n", message.c_str());
        status = 1;
    }
    std::printf("vimmera: played %zu events\n", events.size());
    return status;
}

}  // namespace vimmera
