// olventd [--root DIR] [--call-timeout SECONDS]
//
// The receiver service of one box root: the user interface connects at
// boxPath("/var/run/olvent/ui.sock"), senders at "sender.sock" beside it. SIGINT or SIGTERM ends
// it; exit status 1 when the folder or the sockets cannot be had.
#include "platform/base/Error.h"
#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/receiver/OlventChannel.h"
#include "platform/receiver/OlventReceiverService.h"

#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Turns two listening sockets and a signal descriptor into sources of the main run loop, so
// connections and shutdown are handled in turn by one loop. Accepted connections become channels
// for one shared service, which takes them through a different entry for each socket. The order of
// the set-up matters: the box root is set before the run folder is asked for, and the folder's
// lock is held before the sockets are made. A failure during set-up prints one line and returns
// early, while teardown runs only once the loop has been stopped.
int failure(const std::string& what, const pf::Ref<pf::Error>& error) {
    std::fprintf(stderr, "olventd: %s: %s\n", what.c_str(), error ? error->description().c_str() : "failed");
    return 1;
}

// Accepts every connection waiting at `fd`, handing those of our own user to `accept`.
template <typename Accept> pf::Ref<pf::FileDescriptorSource> acceptOn(int fd, Accept accept) {
    auto source = pf::make<pf::FileDescriptorSource>(fd, [accept](int fd) {
        // Takes connections until accept4 fails. The listening descriptor must be non-blocking, or
        // the call after the last waiting connection would hold up the main loop.
        while (true) {
            int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) return;
            // A null channel is skipped without leaving the loop, so a refused connection does not
            // hold back those queued behind it.
            if (auto channel = pf::OlventSocketChannel::adopt(connection)) accept(channel);
        }
    });
    pf::RunLoop::main()->addFileDescriptorSource(source.get(), pf::kRunLoopDefaultMode);
    return source;
}

}  // namespace

int main(int argc, char** argv) {
    double callTimeout = pf::OlventReceiverService::kDefaultCallTimeout;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--root" && i + 1 < argc) {
            pf::setBoxRoot(argv[++i]);
        } else if (argument == "--call-timeout" && i + 1 < argc) {
            char* end = nullptr;
            callTimeout = std::strtod(argv[++i], &end);
            // "2.5" passes; "5s" fails because strtod stops at the "s". Writing the test as !(x >
            // 0) also rejects "nan", for which every comparison is false.
            if (!end || *end || !(callTimeout > 0)) {
                std::fprintf(stderr, "olventd: --call-timeout wants a number of seconds above 0\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: olventd [--root DIR] [--call-timeout SECONDS]\n");
            return 2;
        }
    }

    pf::Ref<pf::Error> error;
    std::string folder = pf::olventRunFolder(&error);
    if (folder.empty()) return failure("the socket folder", error);
    // Fails at once instead of waiting for the holder. The lock lives until main returns, so the
    // sockets are also unlinked under it and a successor's cannot be removed by mistake.
    pf::FileLock lock(folder + "/olventd.lock", 0700, pf::FileLock::Wait::No);
    if (!lock.isHeld()) return failure("another olventd runs on this root", lock.error());

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Unblocked, these signals would end the process by default before the teardown; blocked, they
    // stay pending and make the signalfd readable.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    int signalFD = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signalFD < 0) return failure("signals", pf::Error::posix(errno, {}));

    const std::string uiPath = folder + "/ui.sock", senderPath = folder + "/sender.sock";
    int uiFD = pf::olventListen(uiPath, &error);
    if (uiFD < 0) return failure(uiPath, error);
    int senderFD = pf::olventListen(senderPath, &error);
    if (senderFD < 0) return failure(senderPath, error);

    auto service = pf::make<pf::OlventReceiverService>(callTimeout);
    auto uiSource = acceptOn(uiFD, [service](const pf::Ref<pf::OlventSocketChannel>& channel) {
        service->acceptDelegateChannel(channel);
    });
    auto senderSource = acceptOn(senderFD, [service](const pf::Ref<pf::OlventSocketChannel>& channel) {
        service->acceptSenderChannel(channel);
    });
    auto signalSource = pf::make<pf::FileDescriptorSource>(signalFD, [](int) { pf::RunLoop::main()->stop(); });
    pf::RunLoop::main()->addFileDescriptorSource(signalSource.get(), pf::kRunLoopCommonModes);

    // A run can also end because its 3600 seconds are over, so only the result Stopped leaves the
    // loop.
    while (pf::RunLoop::main()->runInMode(pf::kRunLoopDefaultMode, 3600, false) != pf::RunLoop::RunResult::Stopped) {
    }

    // The sources are invalidated before their descriptors are closed, so the loop does not watch
    // a closed number.
    service->invalidate();
    uiSource->invalidate();
    senderSource->invalidate();
    signalSource->invalidate();
    ::unlink(uiPath.c_str());
    ::unlink(senderPath.c_str());
    ::close(uiFD);
    ::close(senderFD);
    ::close(signalFD);
    return 0;
}
