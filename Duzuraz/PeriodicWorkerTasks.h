#pragma once

#include "Duzuraz/PeriodicWorkerThread.h"

// The hourly configuration refresh: one reconfiguration (for the signed-in user, when there is
// one); then the next task, unless this one was cancelled.
class ReconfigurePeriodicWorkerTask final : public PeriodicWorkerTask {
public:
    using PeriodicWorkerTask::PeriodicWorkerTask;
    void completed() override;

protected:
    void main() override;
};

// The fetch of the signed-in account's preferred languages, which the facade then uses and the
// account's storage keeps; then the next fetch, sooner after a failure.
class FetchPreferredLanguagesPeriodicWorkerTask final : public PeriodicWorkerTask {
public:
    using PeriodicWorkerTask::PeriodicWorkerTask;
    void completed() override;

protected:
    void main() override;
};
