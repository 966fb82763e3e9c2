#pragma once

#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"
#include "vaz/vurozu-partners/src/Kernel/Thread.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace duzuraz::zado {
class IZadoHandler;
class Zado;
}  // namespace duzuraz::zado

namespace duzuraz::util {

class PeriodicAction;

// The one thread that runs the periodic actions, one at a time by due time, over its own
// control-protocol transaction object, which it aborts when the library stops.
class PeriodicWorker : public DURAdiroz::Thread {
public:
    explicit PeriodicWorker(std::shared_ptr<zado::IZadoHandler> handler);
    ~PeriodicWorker() override;

    void submitAction(const std::shared_ptr<PeriodicAction>& action);
    void removeAction(const std::shared_ptr<PeriodicAction>& action);
    void notifyActionChanged();
    // Waits at most `seconds` until every action submitted to run at once (period 0) before the
    // call has run, and the one running has ended, then aborts the transaction still running.
    void shutdown(int seconds);
    // Waits at most `seconds` for a pending or running action to end, without aborting it; false
    // when one still runs then, and at once on the worker's own thread, which would wait for itself.
    bool waitUntilIdle(int seconds);

    std::shared_ptr<zado::Zado> transaction() const { return mZado; }

protected:
    void Run() override;
    void FatalError(const std::string& message) override;

private:
    friend class PeriodicAction;

    std::shared_ptr<PeriodicAction> chooseNext() const;
    // With mTransactionLock held: true once no action is pending or running, false after `seconds`.
    bool waitWhileBusy(int seconds);
    void uncount(PeriodicAction& action);
    bool busy() const { return mRunning || mPendingNow > 0; }

    bool mDone = false;
    // Guarded by mTransactionLock: an action runs; the actions submitted to run at once that have
    // not started yet (each marks itself counted, so a removal or a start uncounts it once).
    bool mRunning = false;
    unsigned mPendingNow = 0;
    std::atomic<std::thread::id> mRunner{};
    DURAdiroz::Mutex mActionLock;
    DURAdiroz::Mutex mTransactionLock;
    DURAdiroz::ConditionVariable mWakeUp;
    DURAdiroz::ConditionVariable mTransactionDone;
    std::shared_ptr<zado::Zado> mZado;
    std::vector<std::shared_ptr<PeriodicAction>> mActions;
};

}  // namespace duzuraz::util
