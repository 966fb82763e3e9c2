#pragma once

#include "vaz/vurozu-core/src/Logging/Log.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace duzuraz::util {
class PeriodicWorker;
}

namespace duzuraz::zado {

// Collects the log records that go up to the service. It registers itself as a sink while it
// lives. The upload itself, handed to the periodic worker, comes with the control protocol;
// until then the records wait here, the oldest dropped beyond the budget.
class ZadoLogSink : public DURAdiroz::Log::Sink {
public:
    ZadoLogSink();
    ~ZadoLogSink() override;

    void receive(const DURAdiroz::Log::Message& message) override;
    // Empty: the worker is forgotten (after a last hand-over, once uploads exist).
    void setPeriodicWorker(std::shared_ptr<util::PeriodicWorker> worker);

    std::vector<DURAdiroz::Log::Message> messages() const;
    std::shared_ptr<util::PeriodicWorker> periodicWorker() const;

private:
    mutable std::mutex mMutex;
    std::deque<DURAdiroz::Log::Message> mMessages;
    size_t mSize = 0;
    size_t mBudget;
    std::shared_ptr<util::PeriodicWorker> mWorker;
};

}  // namespace duzuraz::zado
