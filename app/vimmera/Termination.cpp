/*
 * Turns SIGINT and SIGTERM into readable data on a descriptor, so that they are handled in
 * ordinary code instead of a signal handler. The run loop source and terminationSignal() drain the
 * same descriptor and share the first signal number through an atomic.
 */
#include "app/vimmera/Termination.h"

#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace vimmera {

namespace {

std::atomic<int> signalFD{-1};
std::atomic<int> receivedSignal{0};

// Reads what is pending; answers whether a signal came.
bool readSignals(int fd) {
    bool received = false;
    signalfd_siginfo info;
    // The descriptor is non-blocking, so read() fails once nothing is pending and the loop ends.
    while (read(fd, &info, sizeof info) == sizeof info) {
        int expected = 0;
        // Only the first signal is kept: SIGINT (2) followed by SIGTERM (15) leaves 2.
        receivedSignal.compare_exchange_strong(expected, int(info.ssi_signo));
        _KRXLog(3, kKRXSystemLog, "Received signal %d, stopping", int(info.ssi_signo));
        received = true;
    }
    return received;
}

}  // namespace

pf::Ref<pf::FileDescriptorSource> installTerminationHandler() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return nullptr;
    int fd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd < 0) return nullptr;
    signalFD = fd;
    auto source = pf::make<pf::FileDescriptorSource>(fd, [](int fd) {
        if (readSignals(fd)) pf::RunLoop::main()->stop();
    });
    pf::RunLoop::main()->addFileDescriptorSource(source.get(), pf::kRunLoopCommonModes);
    return source;
}

int terminationSignal() {
    int fd = signalFD;
    if (fd >= 0 && !receivedSignal) (void)readSignals(fd);
    return receivedSignal;
}

}  // namespace vimmera
