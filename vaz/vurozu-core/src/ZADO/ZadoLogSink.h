#pragma once

#include "vaz/vurozu-core/src/Configuration/SystemDataListener.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Utilities/PeriodicAction.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace duzuraz::util {
class PeriodicWorker;
}

namespace duzuraz::zado {

class ZadoLogSink;

using LogBatch = std::deque<DURAdiroz::Log::Message>;

// Runs the sink's poll once the log interval has passed without a message. It reaches the sink
// through a link that the sink cuts when it goes, so a poll still waiting in the worker finds
// nobody instead of a destroyed sink.
class ZadoLogSinkPollAction : public util::PeriodicAction {
public:
    struct Link {
        std::mutex mutex;
        ZadoLogSink* sink = nullptr;
    };

    ZadoLogSinkPollAction(std::shared_ptr<Link> link, uint64_t periodSeconds);
    void execute(const std::shared_ptr<IZadoInternal>& zado) override;

private:
    std::shared_ptr<Link> mLink;
};

// Posts one finished batch, closed by the configuration store's write count, as one "logblob".
class ZadoLogSinkSendAction : public util::PeriodicAction {
public:
    ZadoLogSinkSendAction(std::shared_ptr<LogBatch> batch, uint32_t sequenceNumber);
    void execute(const std::shared_ptr<IZadoInternal>& zado) override;

    // The batch as the service reads it: one line a message (none for messages without a
    // level), in order; `serverSeconds` and `monoNowMs` place the receipt times on its clock.
    static std::string text(const LogBatch& batch, uint32_t serverSeconds, uint64_t monoNowMs, const std::string& esn);

private:
    std::shared_ptr<LogBatch> mBatch;
    const uint32_t mSequenceNumber;
};

// Collects the log records that go up to the service, from the service's level on ("loglevel";
// until it arrives everything is kept, within the size bound, and nothing is sent), and hands
// each finished batch to the periodic worker: after the log interval without a message, at 200
// messages, at the maximum size, or at once for a "flush". It registers itself as a sink while
// it lives.
class ZadoLogSink : public DURAdiroz::Log::Sink, public config::SystemDataListener {
public:
    ZadoLogSink();
    ~ZadoLogSink() override;

    void receive(const DURAdiroz::Log::Message& message) override;
    void datumChanged(config::SystemDataKey::Key key) override;
    // Empty: the waiting batch goes to the old worker at once, and nothing is sent after.
    void setPeriodicWorker(std::shared_ptr<util::PeriodicWorker> worker);
    void send(bool force);
    void poll();

    // A copy of the waiting batch.
    std::vector<DURAdiroz::Log::Message> messages() const;
    std::shared_ptr<util::PeriodicWorker> periodicWorker() const;

private:
    // Keeps a batch that cannot be sent within the maximum size: the oldest plain messages go
    // first, then the oldest of any type. With the lock held.
    void trim();
    void dropPollAction(const std::shared_ptr<util::PeriodicWorker>& worker);

    mutable DURAdiroz::Mutex mBatchLock;
    std::shared_ptr<util::PeriodicWorker> mWorker;
    std::shared_ptr<LogBatch> mBatch;
    size_t mBatchSize = 0;
    uint32_t mSequenceNumber = 0;
    size_t mMaxCount = 200;
    size_t mMaxSize = 8000000;
    std::atomic<int32_t> mThreshold{0};
    uint64_t mLastMessageMs;  // on the monotonic clock
    DURAdiroz::Mutex mPollLock;
    std::shared_ptr<ZadoLogSinkPollAction> mPollAction;
    std::shared_ptr<ZadoLogSinkPollAction::Link> mLink;
    std::atomic<bool> mSending{false};
};

}  // namespace duzuraz::zado
