#include "vaz/vurozu-core/src/Utilities/PeriodicWorker.h"

#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Utilities/PeriodicAction.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "vaz/vurozu-partners/src/Kernel/Clock.h"

#include <algorithm>
#include <atomic>

namespace duzuraz::util {

using DURAdiroz::ScopedLock;
using DURAdiroz::Time;

namespace {

std::atomic<PeriodicWorker*> sInstance{nullptr};

}  // namespace

PeriodicWorker::PeriodicWorker(std::shared_ptr<zado::IZadoHandler> handler)
    : Thread("PeriodicWorker"), mZado(std::make_shared<zado::Zado>(std::move(handler), 0)) {
    PeriodicWorker* expected = nullptr;
    PF_CHECK(sInstance.compare_exchange_strong(expected, this));
    if (Start(16384) != DZErr_OK)
        DURAdiroz::Log::error(DURAdiroz::TRACE_PERIODIC_WORKER, "PeriodicWorker thread could not be started");
}

PeriodicWorker::~PeriodicWorker() {
    {
        ScopedLock guard(mActionLock);
        mDone = true;
        mZado->abortTransaction();
        mWakeUp.broadcast();
    }
    (void)Wait();
    ScopedLock guard(mActionLock);
    for (const auto& action : mActions) {
        action->mWorker = nullptr;
        action->mCountedNow = false;
    }
    mActions.clear();
    sInstance = nullptr;
}

void PeriodicWorker::submitAction(const std::shared_ptr<PeriodicAction>& action) {
    PF_CHECK(action);
    ScopedLock guard(mActionLock);
    PF_CHECK(!action->mWorker.load());
    action->setLastActionTime();
    mActions.push_back(action);
    action->mWorker = this;
    // Counted before the worker can pick it, so that a shutdown right after waits for it, also
    // while another action still runs.
    if (action->period() == 0) {
        ScopedLock transaction(mTransactionLock);
        action->mCountedNow = true;
        ++mPendingNow;
    }
    mWakeUp.broadcast();
}

void PeriodicWorker::removeAction(const std::shared_ptr<PeriodicAction>& action) {
    ScopedLock guard(mActionLock);
    auto it = std::find(mActions.begin(), mActions.end(), action);
    if (it != mActions.end()) {
        (*it)->mWorker = nullptr;
        uncount(**it);
        mActions.erase(it);
    }
    mWakeUp.broadcast();
}

void PeriodicWorker::notifyActionChanged() {
    ScopedLock guard(mActionLock);
    mWakeUp.broadcast();
}

void PeriodicWorker::uncount(PeriodicAction& action) {
    ScopedLock guard(mTransactionLock);
    if (!action.mCountedNow) return;
    action.mCountedNow = false;
    --mPendingNow;
    mTransactionDone.broadcast();
}

bool PeriodicWorker::waitWhileBusy(int seconds) {
    const uint64_t limitMs = seconds > 0 ? static_cast<uint64_t>(seconds) * 1000 : 0;
    const uint64_t deadline = DURAdiroz::Clock::monoMs() + limitMs;
    while (busy()) {
        const uint64_t now = DURAdiroz::Clock::monoMs();
        if (now >= deadline) return false;
        (void)mTransactionDone.wait(&mTransactionLock, Time::fromMs(deadline - now));
    }
    return true;
}

void PeriodicWorker::shutdown(int seconds) {
    ScopedLock guard(mTransactionLock);
    if (waitWhileBusy(seconds)) return;
    DURAdiroz::Log::info(DURAdiroz::TRACE_PERIODIC_WORKER,
                         "Aborting periodc worker transaction taking too long: %d seconds", seconds);
    mZado->abortTransaction();
}

bool PeriodicWorker::waitUntilIdle(int seconds) {
    if (std::this_thread::get_id() == mRunner.load()) return false;
    ScopedLock guard(mTransactionLock);
    return waitWhileBusy(seconds);
}

std::shared_ptr<PeriodicAction> PeriodicWorker::chooseNext() const {
    std::shared_ptr<PeriodicAction> next;
    for (const auto& action : mActions)
        if (!next || action->nextActionTime() < next->nextActionTime()) next = action;
    return next;
}

void PeriodicWorker::Run() {
    mRunner.store(std::this_thread::get_id());
    for (;;) {
        std::shared_ptr<PeriodicAction> action;
        {
            ScopedLock guard(mActionLock);
            if (mDone) return;
            if (mActions.empty()) {
                (void)mWakeUp.wait(&mActionLock);
                continue;
            }
            action = chooseNext();
            const Time now = Time::mono();
            const Time due = action->nextActionTime();
            const Time delay = due > now ? due - now : Time::fromMs(1);
            const DZErrors waited = mWakeUp.wait(&mActionLock, std::max(delay, Time::fromMs(1)));
            if (mDone) return;
            if (waited != DZErr_TimedOut) continue;  // something changed: choose again
            // Cleared here, under the lock the destruction's abort takes, and not when the
            // action's first post begins: an abort that comes between the two still ends it.
            mZado->clearAbort();
        }

        {
            ScopedLock guard(mTransactionLock);
            mRunning = true;
            if (action->mCountedNow) {
                action->mCountedNow = false;
                --mPendingNow;
            }
        }
        action->execute(mZado);
        {
            ScopedLock guard(mTransactionLock);
            mRunning = false;
            mTransactionDone.broadcast();
        }

        if (action->repeat()) {
            ScopedLock guard(mActionLock);
            action->setLastActionTime();
        } else {
            removeAction(action);
        }
    }
}

void PeriodicWorker::FatalError(const std::string& message) {
    DURAdiroz::Log::error(DURAdiroz::TRACE_PERIODIC_WORKER, "%s", message.c_str());
}

}  // namespace duzuraz::util
