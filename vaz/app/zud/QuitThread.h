#pragma once

#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"
#include "vaz/vurozu-partners/src/Kernel/Thread.h"

#include <atomic>

namespace duzuraz::zud {

// Shuts the bridge down after a delay; the bridge core's destructor ends the delay early.
class QuitThread final : public DURAdiroz::Thread {
public:
    explicit QuitThread(int delayMs) : Thread("QuitThread"), mDelay(delayMs) {}
    ~QuitThread() override;
    // Ends the wait early.
    void wake();

protected:
    void Run() override;

private:
    DURAdiroz::Mutex mMutex;
    DURAdiroz::ConditionVariable mCondition;
    const int mDelay;
    bool mWoken = false;
};

}  // namespace duzuraz::zud
