// The shell's program entry. With no options it starts the shell as the box starts it; the options
// below are for developers only.

#include "app/vimmera/HeadlessRun.h"
#include "platform/base/Date.h"
#include "platform/base/Error.h"
#include "platform/base/LeakCheckerSuppressions.h"
#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Output.h"
#include "platform/graphics/PFLayer.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXLog.h"
#include "ui/core/display/GXSystemDisplayServices.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options {
    std::string root;
    bool showVersion = false;
};

void printUsage(FILE* out) {
    std::fprintf(out,
                 "usage: vimmera [--root DIR] [--version] [--headless] [--screenshot FILE [--after SECONDS]]\n"
                 "  --root DIR          keep the box's files under DIR\n"
                 "  --version           print the version and exit\n"
                 "  --headless          compose frames without opening a window\n"
                 "  --screenshot FILE   write the composited frame as PNG and exit\n"
                 "  --after SECONDS     wait that long before the screenshot\n"
                 "  --events FILE       play the timed remote events of FILE headless, then write\n"
                 "                      the --screenshot and the --dump FILE of the screen and exit\n");
}

// Returns false (after saying why) on an option it does not know.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--version") {
            options.showVersion = true;
        } else if (arg == "--root" && i + 1 < argc) {
            options.root = argv[++i];
        } else if (arg.rfind("--root=", 0) == 0) {
            options.root = arg.substr(7);
        } else if (arg == "--headless") {
            // Output options are read, with their values, by pf::parseOutputOptions.
        } else if ((arg == "--screenshot" || arg == "--after") && i + 1 < argc) {
            ++i;
        } else if (isScriptedRunOptionWithValue(arg) && i + 1 < argc) {
            ++i;
        } else if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            std::exit(0);
        } else {
            std::fprintf(stderr, "vimmera: unknown option '%s'\n", arg.c_str());
            printUsage(stderr);
            return false;
        }
    }
    return true;
}

// Temporary files go to the box's own /var/tmp/, under the root like every other box path.
void setDefaultTemporaryFolder() {
    if (std::getenv("TMPDIR")) return;
    std::string folder = pf::boxPath("/var/tmp/");
    if (folder.empty()) return;
    pf::Ref<pf::Error> error;
    if (!pf::createDirectory(folder, true, &error))
        _KRXLog(1, kKRXSystemLog, "Cannot create %@: %@", folder, error);
    setenv("TMPDIR", folder.c_str(), 0);
    _KRXLog(1, kKRXSystemLog, "TMPDIR was not set by OS, setting the env manually to /var/tmp/");
}

void setUpLogging() {
    KRXLogInitialize("com.zelto.dorvane",
                     {kKRXSystemLog, "GXLog", "KRXSWU", kKRXPowerManagementLog});
    pf::Value appenders =
        pf::PreferenceStore::sharedInstance()->copyAppValue("LogAppenderClasses", "com.zelto.dorvane");
    if (!appenders.isArray()) return;
    for (const pf::Value& component : appenders.arrayValue()) {
        if (component.isString()) KRXLogEnableComponent(component.stringValue());
    }
}

// SIGINT and SIGTERM end the main run loop, so the program leaves through its normal exit path.
// The signals are blocked before any thread starts and read from a signalfd on the main loop.
pf::Ref<pf::FileDescriptorSource> installTerminationHandler() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return nullptr;
    int fd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd < 0) return nullptr;
    auto source = pf::make<pf::FileDescriptorSource>(fd, [](int fd) {
        signalfd_siginfo info;
        while (read(fd, &info, sizeof info) == sizeof info) {
            _KRXLog(3, kKRXSystemLog, "Received signal %d, stopping", int(info.ssi_signo));
            pf::RunLoop::main()->stop();
        }
    });
    pf::RunLoop::main()->addFileDescriptorSource(source.get(), pf::kRunLoopCommonModes);
    return source;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) return 2;
    if (options.showVersion) {
        std::printf("vimmera %s\n", VIMMERA_VERSION);
        return 0;
    }
    if (!options.root.empty()) pf::setBoxRoot(options.root);
    std::string outputMessage;
    auto outputOptions = pf::parseOutputOptions(argc, argv, &outputMessage);
    if (!outputOptions) {
        std::fprintf(stderr, "vimmera: %s\n", outputMessage.c_str());
        return 2;
    }

    auto termination = installTerminationHandler();
    setUpLogging();
    setDefaultTemporaryFolder();
    GXInstallSystemDisplayServices();
    if (!termination) _KRXLog(1, kKRXSystemLog, "Cannot watch for termination signals");

    _KRXLog(3, kKRXSystemLog, "vimmera %@ starting, root %@", VIMMERA_VERSION, pf::boxRoot());
    if (wantsScriptedRun(argc, argv)) return runScriptedEvents(argc, argv);
    auto output = pf::Output::start(*outputOptions, pf::makeRootLayerForMainDisplay());
    pf::RunLoop::main()->runUntilDate(pf::Date::distantFuture());

    pf::Ref<pf::Error> error;
    if (!pf::PreferenceStore::sharedInstance()->synchronizeAll(&error))
        _KRXLog(1, kKRXSystemLog, "Cannot write the preferences: %@", error);
    _KRXLog(3, kKRXSystemLog, "vimmera stopped");
    return output->exitStatus();
}
