#pragma once

#include "platform/base/Object.h"

namespace pf {
class FileDescriptorSource;
}

namespace vimmera {

// SIGINT and SIGTERM end the program through its normal exit path: they are blocked before any
// thread starts and read from a signalfd, on the main run loop (which a signal stops) and by
// terminationSignal(). Null when the signals cannot be watched.
pf::Ref<pf::FileDescriptorSource> installTerminationHandler();

// The first termination signal received so far, or 0. Also reads a pending one, so that long
// work between turns of the run loop (an events run) sees it at once.
int terminationSignal();

}  // namespace vimmera
