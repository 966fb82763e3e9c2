// vimmera-launchd --root DIR --entries FOLDER: starts the box's on-demand programs when the
// notifications their launch entries name are posted, until SIGTERM or SIGINT.
#include "platform/base/Error.h"
#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/launch/LaunchOnDemand.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <syslog.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

// A program named without a folder is looked for where the build puts it, beside this one's
// folder ("app/<name>/<name>"), then on the PATH's usual places.
std::string resolveProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string folder(self, size_t(length));
        folder = folder.substr(0, folder.rfind('/'));
        std::string sibling = folder + "/../" + program + "/" + program;
        if (access(sibling.c_str(), X_OK) == 0) return sibling;
    }
    for (const char* bin : {"/usr/local/bin/", "/usr/bin/", "/bin/"}) {
        std::string candidate = bin + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return program;
}

}  // namespace

int main(int argc, char** argv) {
    std::string entries;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--root" && i + 1 < argc) {
            pf::setBoxRoot(argv[++i]);
        } else if (argument == "--entries" && i + 1 < argc) {
            entries = argv[++i];
        } else {
            entries.clear();
            break;
        }
    }
    if (entries.empty()) {
        std::fprintf(stderr, "usage: vimmera-launchd [--root DIR] --entries FOLDER\n");
        return 2;
    }
    openlog("vimmera-launchd", LOG_PID | LOG_PERROR, LOG_USER);
    signal(SIGPIPE, SIG_IGN);  // an instance that closed its pipe loses that event, nothing more

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    int signalFD = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signalFD < 0) {
        std::perror("vimmera-launchd: signalfd");
        return 1;
    }

    pf::Ref<pf::Error> error;
    auto launcher = pf::LaunchOnDemand::create(pf::LaunchOnDemand::readEntries(entries), resolveProgram, &error);
    if (!launcher) {
        std::fprintf(stderr, "vimmera-launchd: cannot observe notifications: %s\n",
                     error ? error->description().c_str() : "unknown");
        return 1;
    }
    pf::Ref<pf::RunLoop> loop = pf::RunLoop::current();
    auto stopSource = pf::make<pf::FileDescriptorSource>(signalFD, [loop](int) { loop->stop(); });
    loop->addFileDescriptorSource(stopSource.get(), pf::kRunLoopDefaultMode);
    while (loop->runInMode(pf::kRunLoopDefaultMode, 3600.0, false) != pf::RunLoop::RunResult::Stopped) {
    }
    stopSource->invalidate();
    close(signalFD);
    closelog();
    return 0;
}
