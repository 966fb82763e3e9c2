#include "app/vimmera/HeadlessRun.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "tests/support/ui/EventScript.h"
#include "tests/support/ui/UIHarness.h"

#include <cstdio>
#include <cstring>

namespace {

struct ScriptedRunOptions {
    std::string eventsPath;
    std::string screenshotPath;
    std::string dumpPath;
};

ScriptedRunOptions scriptedRunOptions(int argc, char** argv) {
    ScriptedRunOptions options;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--events") == 0) options.eventsPath = argv[++i];
        else if (std::strcmp(argv[i], "--screenshot") == 0) options.screenshotPath = argv[++i];
        else if (std::strcmp(argv[i], "--dump") == 0) options.dumpPath = argv[++i];
    }
    return options;
}

}  // namespace

bool isScriptedRunOptionWithValue(const std::string& argument) {
    return argument == "--events" || argument == "--dump";
}

bool wantsScriptedRun(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--events") == 0) return true;
    return false;
}

int runScriptedEvents(int argc, char** argv,
                      const std::function<void(vtest::UIHarness&)>& startScreens) {
    ScriptedRunOptions options = scriptedRunOptions(argc, argv);
    if (options.eventsPath.empty()) {
        std::fprintf(stderr, "vimmera: --events needs a file name\n");
        return 2;
    }
    pf::Ref<pf::Error> error;
    auto text = pf::readTextFile(options.eventsPath, &error);
    if (!text) {
        std::fprintf(stderr, "vimmera: cannot read %s: %s\n", options.eventsPath.c_str(),
                     error ? error->localizedDescription().c_str() : "unknown error");
        return 2;
    }
    std::string message;
    auto events = vtest::parseEventScript(*text, &message);
    if (!events) {
        std::fprintf(stderr, "vimmera: %s: %s\n", options.eventsPath.c_str(), message.c_str());
        return 2;
    }

    vtest::UIHarness harness;
    if (startScreens) startScreens(harness);
    harness.settle();
    vtest::playEventScript(harness, *events);
    harness.settle();

    int status = 0;
    if (!options.screenshotPath.empty() && !harness.writeScreenshot(options.screenshotPath, &message)) {
        std::fprintf(stderr, "vimmera: %s\n", message.c_str());
        status = 1;
    }
    if (!options.dumpPath.empty() && !harness.writeDump(options.dumpPath, &message)) {
        std::fprintf(stderr, "vimmera: %s\n", message.c_str());
        status = 1;
    }
    std::printf("vimmera: played %zu events\n", events->size());
    return status;
}
