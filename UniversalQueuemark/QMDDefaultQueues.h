#pragma once

#include "platform/base/Object.h"

namespace pf {
class DispatchQueue;
class OperationQueue;
}  // namespace pf

// The reporting side's two process-wide queues, made on first use and never released: a serial
// work queue ("com.zelto.queuemarkd.defaultworkqueue") for the live reporter's work and the
// manager's retries, and an operation queue running one request at a time for every request the
// reporters send.
pf::Ref<pf::DispatchQueue> QMDDefaultWorkQueue();
pf::Ref<pf::OperationQueue> QMDDefaultOperationQueue();
