// A launcher's event pipe from any bytes: reading never crashes, and every event handed on is a
// dictionary of the reader's stream whose line was within the bound.
#include "platform/base/Check.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/launch/LaunchEvents.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input must fit the pipe, which is written whole before it is read.
    if (size > 60000) return 0;
    int fds[2];
    if (pipe(fds) != 0) return 0;
    fcntl(fds[1], F_SETPIPE_SZ, 65536);
    if (size && write(fds[1], data, size) != ssize_t(size)) {
        close(fds[0]);
        close(fds[1]);
        return 0;
    }
    close(fds[1]);
    size_t events = 0;
    auto reader = pf::make<pf::LaunchEvents>(fds[0], "s", pf::DispatchQueue::main(), [&](const pf::Value& event) {
        PF_CHECK(event.isDictionary());
        PF_CHECK(event[pf::kLaunchEventStreamKey].stringValue() == "s");
        ++events;
    });
    // Each pass reads what is there; the reader closes the pipe at its end.
    for (int pass = 0; pass < 64; ++pass) pf::RunLoop::current()->runOnce(0);
    PF_CHECK(events <= size / 2 + 1);
    return 0;
}
