#include "vaz/vurozu-core/src/ZADO/ZadoHeartbeatManager.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/ZADO/HeartbeatMessages.h"
#include "vaz/vurozu-core/src/ZADO/IPlaydataPersistor.h"
#include "vaz/vurozu-core/src/ZADO/MoviePlaydata.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

namespace duzuraz::zado {

using DURAdiroz::ScopedLock;
using DURAdiroz::Time;

namespace {

constexpr uint64_t kPauseAfterSend = 10000;
constexpr uint64_t kPauseSeconds = kPauseAfterSend / 1000;

std::shared_ptr<HeartbeatRequest> heartbeatOfRunningReport() {
    std::shared_ptr<IPlaydataPersistor> persistor = ZadoRegistry::getPlaydataPersistor();
    return persistor ? persistor->createHeartbeatRequest() : nullptr;
}

}  // namespace

HeartbeatSender::HeartbeatSender(std::shared_ptr<IZadoHandler> handler)
    : Thread("HeartbeatSender"), mHandler(std::move(handler)) {}

HeartbeatSender::~HeartbeatSender() {
    {
        ScopedLock hold(mLock);
        if (!mStopped) stop();
    }
    (void)Wait();
}

void HeartbeatSender::start(bool keepSkip) {
    ScopedLock hold(mLock);
    mStopped = false;
    ++mStarts;
    if (!keepSkip) mSkipNextResume = false;
    // A send still finishing keeps its own reference to the transaction it began with.
    mZado = std::make_shared<Zado>(mHandler, 0);
    if (mRunning) return;
    // A thread that has left its loop may not have ended yet; it is joined before it runs anew.
    if (state() == Running || state() == Finished) (void)Wait();
    mRunning = true;
    (void)Start(16384);
}

void HeartbeatSender::stop() {
    ScopedLock hold(mLock);
    mStopped = true;
    if (mZado) mZado->abortTransaction();
    // A start while the thread ran may have replaced the transaction its send uses.
    if (mSending && mSending != mZado) mSending->abortTransaction();
    mIntervalWake.broadcast();
    mDelayWake.broadcast();
}

bool HeartbeatSender::isStopped() {
    ScopedLock hold(mLock);
    return mStopped;
}

void HeartbeatSender::notifySuspend() {
    std::shared_ptr<HeartbeatRequest> request = heartbeatOfRunningReport();
    if (!request) return;
    request->setHeartbeatType(HeartbeatRequest::kSuspend);
    makePending(std::move(request));
}

void HeartbeatSender::notifyResume(uint64_t positionMs) {
    {
        ScopedLock hold(mLock);
        if (mSkipNextResume) {
            mSkipNextResume = false;
            return;
        }
    }
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    const uint32_t serverTime = data ? data->predictedServerTime() : 0;
    std::shared_ptr<HeartbeatRequest> request = heartbeatOfRunningReport();
    if (!request) return;
    request->setHeartbeatType(HeartbeatRequest::kResume);
    request->setCurrentPosition(static_cast<uint32_t>((positionMs + 500) / 1000), serverTime);
    makePending(std::move(request));
}

void HeartbeatSender::makePending(std::shared_ptr<HeartbeatRequest> request) {
    ScopedLock hold(mLock);
    mPending = std::move(request);
    mIntervalWake.broadcast();
}

std::shared_ptr<Zado> HeartbeatSender::takeTransaction() {
    // Cleared here, under the lock a stop takes, and not when the send begins: a stop that comes
    // between the two still ends the send.
    mSending = mZado;
    mSending->clearAbort();
    return mSending;
}

template <typename Done>
void HeartbeatSender::waitUntil(DURAdiroz::ConditionVariable& condition, uint64_t limitMs, Done done) {
    const uint64_t deadline = Time::mono().ms() + limitMs;
    while (!done()) {
        if (limitMs == 0) {
            (void)condition.wait(&mLock);
            continue;
        }
        const uint64_t now = Time::mono().ms();
        if (now >= deadline) return;
        (void)condition.wait(&mLock, Time::fromMs(deadline - now));
    }
}

void HeartbeatSender::Run() {
    for (;;) {
        uint64_t starts;
        {
            ScopedLock hold(mLock);
            starts = mStarts;
        }
        loop();
        ScopedLock hold(mLock);
        // A start that came while the loop was ending found this thread still running and made
        // none of its own: the loop goes on for it.
        if (mStopped || mStarts == starts) {
            mRunning = false;
            return;
        }
    }
}

void HeartbeatSender::loop() {
    uint64_t adjust = 0;
    for (;;) {
        std::shared_ptr<HeartbeatRequest> request;
        std::shared_ptr<Zado> zado;
        {
            ScopedLock hold(mLock);
            if (mStopped) return;
            std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
            const uint64_t interval = data ? data->heartbeatInterval() : 0;
            const uint64_t waitMs = interval == 0 ? 0 : (interval > adjust ? (interval - adjust) * 1000 : 1000);
            waitUntil(mIntervalWake, waitMs, [&] { return mStopped || mPending != nullptr; });
            if (mStopped) return;
            request = std::move(mPending);
            zado = takeTransaction();
        }
        if (!request) {
            request = heartbeatOfRunningReport();
            if (!request) return;
            request->setHeartbeatType(HeartbeatRequest::kInterval);
        }
        // After each send only a stop cuts the pause short; what came meanwhile goes after it.
        while (request) {
            (void)request->execute(*zado)->isParseSuccess();
            ScopedLock hold(mLock);
            if (mStopped) return;
            waitUntil(mDelayWake, kPauseAfterSend, [&] { return mStopped; });
            if (mStopped) return;
            request = std::move(mPending);
            if (request) zado = takeTransaction();
            adjust = kPauseSeconds;
        }
    }
}

ZadoHeartbeatManager::ZadoHeartbeatManager(std::shared_ptr<IZadoHandler> handler)
    : SystemDataListener(config::SystemDataRegistry::instance().get().get()), mHandler(std::move(handler)) {}

ZadoHeartbeatManager::~ZadoHeartbeatManager() {
    // First no change of the setting reaches the manager any more, and one being told on another
    // thread (a heartbeat's answer turns them off on the sender's own thread) has ended: the
    // sender is then held here alone, so it ends and is joined here and never on its own thread,
    // which could not wait for itself and would go on in freed memory.
    if (config::SystemData* data = systemData()) data->removeListener(this);
    std::shared_ptr<HeartbeatSender> ending;
    {
        std::lock_guard guard(mMutex);
        ending = std::move(mSender);
    }
    ending.reset();
}

std::shared_ptr<HeartbeatSender> ZadoHeartbeatManager::sender() {
    std::lock_guard guard(mMutex);
    return mSender;
}

void ZadoHeartbeatManager::start(bool keepSkip) {
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    if (!data || !data->sendHeartbeats()) return;
    std::shared_ptr<HeartbeatSender> running;
    {
        std::lock_guard guard(mMutex);
        if (!mSender) mSender = std::make_shared<HeartbeatSender>(mHandler);
        running = mSender;
    }
    running->start(keepSkip);
}

void ZadoHeartbeatManager::stop() {
    if (std::shared_ptr<HeartbeatSender> running = sender()) running->stop();
}

void ZadoHeartbeatManager::notifySuspend() {
    if (std::shared_ptr<HeartbeatSender> running = sender()) running->notifySuspend();
}

void ZadoHeartbeatManager::notifyResume(uint64_t positionMs) {
    if (std::shared_ptr<HeartbeatSender> running = sender()) running->notifyResume(positionMs);
}

void ZadoHeartbeatManager::datumChanged(config::SystemDataKey::Key key) {
    if (key != config::SystemDataKey::SendHeartbeats) return;
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    std::shared_ptr<HeartbeatSender> running = sender();
    if (data && data->sendHeartbeats()) {
        if (!running || running->isStopped()) start(false);
    } else if (running) {
        running->stop();
    }
}

}  // namespace duzuraz::zado
