#pragma once

#include "vaz/vurozu-core/src/ZADO/IPlaydataPersistor.h"
#include "vaz/vurozu-core/src/ZADO/IZadoHandler.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include <deque>
#include <memory>
#include <string>

namespace duzuraz::zado {

class MoviePlaydata;

// Keeps the report of the running playback and the finished ones until the service has them,
// in memory and in the stored "PD" (running) and "PDQ" (waiting, oldest first), and has its own
// thread send them one by one.
//
// Lock order: the report lock, the queue lock, the configuration's lock; the sender's lock may be
// taken with the report lock held, never with the queue lock held.
class ZadoPlaydataPersistor : public IPlaydataPersistor {
public:
    static constexpr size_t kMaxQueued = 10;

    // Restores what was stored and, when that was anything, has it sent.
    explicit ZadoPlaydataPersistor(std::shared_ptr<IZadoHandler> handler);
    ~ZadoPlaydataPersistor() override;

    void start(uint32_t movieId, const Ticks& startPosition) override;
    void updateStartTime(const Ticks& startPosition) override;
    void update(mediacontrol::IMediaControl::StreamType type, const std::string& downloadableId,
                const Ticks& playedTime, const Ticks& currentPosition) override;
    void end(const Ticks& position) override;
    void retrySend() override;
    // Also aborts the send in progress, so that nothing dropped here reaches the service later.
    void clear() override;
    void transition(std::shared_ptr<IZadoHandler> handler, const Ticks& position) override;
    std::shared_ptr<HeartbeatRequest> createHeartbeatRequest() override;

    // The oldest waiting report of an account that still exists; reports of removed accounts
    // are dropped on the way.
    std::shared_ptr<MoviePlaydata> getNextPlaydata();
    // `report` has its final answer and leaves the queue (if a clear has not taken it already).
    void confirmSend(const std::shared_ptr<MoviePlaydata>& report);

    class Sender;

private:
    void trysend(bool store);
    bool loadCache();
    void storeCache();

    DURAdiroz::Mutex mReportLock;
    DURAdiroz::Mutex mQueueLock;
    DURAdiroz::Time mLastStore;
    std::deque<std::shared_ptr<MoviePlaydata>> mQueue;
    std::unique_ptr<MoviePlaydata> mCurrent;
    std::unique_ptr<Sender> mSender;
};

// Binds a transaction's callbacks to the account of the report being sent. For another account
// than the current one they never reach the wrapped handler, and a renewal the service asks for
// renews that account.
class ZadoPlaydataZadoHandler : public IZadoHandler {
public:
    // A nested handler belongs to a renewal run for another account and starts no further one.
    ZadoPlaydataZadoHandler(std::shared_ptr<IZadoHandler> wrapped, std::string accountKey, bool nested = false)
        : mWrapped(std::move(wrapped)), mAccountKey(std::move(accountKey)), mNested(nested) {}

    void setAccountKey(const std::string& accountKey) { mAccountKey = accountKey; }

    void startTransaction(IZado* zado) override;
    void stopTransaction(uint32_t actionId, uint32_t reasonCode, const std::string& userText,
                         const std::string& language) override;
    int handleActionId(IZado* zado, uint32_t actionId, uint32_t reasonCode, const std::string& userText,
                       const std::string& language, uint32_t retryControl, uint32_t retryCount) override;
    void reportNetworkingError() override;

private:
    bool forCurrentAccount() const;

    std::shared_ptr<IZadoHandler> mWrapped;
    std::string mAccountKey;
    bool mNested;
};

}  // namespace duzuraz::zado
