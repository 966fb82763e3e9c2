#pragma once

#include "vaz/vurozu-core/src/Configuration/SystemDataListener.h"
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"
#include "vaz/vurozu-partners/src/Kernel/Thread.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace duzuraz::zado {

class HeartbeatRequest;
class IZadoHandler;
class Zado;

// Sends the heartbeats of one playback: one at every interval, and a suspend or resume at once
// (after the fixed pause that follows each send). It ends when stopped or when no report runs.
class HeartbeatSender : private DURAdiroz::Thread {
public:
    explicit HeartbeatSender(std::shared_ptr<IZadoHandler> handler);
    ~HeartbeatSender() override;

    // With keepSkip the first resume after this start is not sent (it ends the first buffering).
    void start(bool keepSkip);
    void stop();
    void notifySuspend();
    void notifyResume(uint64_t positionMs);
    bool isStopped();

private:
    void Run() override;
    void loop();
    // Waits (the lock held) until `done` holds or `limitMs` pass; 0 waits without limit.
    template <typename Done>
    void waitUntil(DURAdiroz::ConditionVariable& condition, uint64_t limitMs, Done done);
    void makePending(std::shared_ptr<HeartbeatRequest> request);
    // With the lock held: the transaction for the next send, cleared of any earlier abort.
    std::shared_ptr<Zado> takeTransaction();

    bool mStopped = true;
    DURAdiroz::Mutex mLock;
    DURAdiroz::ConditionVariable mIntervalWake;
    DURAdiroz::ConditionVariable mDelayWake;
    std::shared_ptr<IZadoHandler> mHandler;
    std::shared_ptr<Zado> mZado;
    std::shared_ptr<Zado> mSending;  // the transaction the thread took last
    std::shared_ptr<HeartbeatRequest> mPending;
    bool mSkipNextResume = true;
    bool mRunning = false;  // from start until the thread leaves its loop
    uint64_t mStarts = 0;   // starts so far, so a thread leaving its loop sees one that came meanwhile
};

// The heartbeats of one authorized playback, while the service has them on ("sendheartbeats").
class ZadoHeartbeatManager : public config::SystemDataListener {
public:
    explicit ZadoHeartbeatManager(std::shared_ptr<IZadoHandler> handler);
    ~ZadoHeartbeatManager() override;

    void datumChanged(config::SystemDataKey::Key key) override;

    void start(bool keepSkip);
    void stop();
    void notifySuspend();
    void notifyResume(uint64_t positionMs);

private:
    std::shared_ptr<HeartbeatSender> sender();

    std::shared_ptr<IZadoHandler> mHandler;
    std::mutex mMutex;  // guards mSender
    std::shared_ptr<HeartbeatSender> mSender;
};

}  // namespace duzuraz::zado
