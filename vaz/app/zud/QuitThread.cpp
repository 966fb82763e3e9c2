#include "vaz/app/zud/QuitThread.h"

#include "vaz/app/zud/ZUD.h"
#include "vaz/vurozu-partners/src/Kernel/Clock.h"

#include <cassert>

namespace duzuraz::zud {

QuitThread::~QuitThread() { (void)Wait(); }

void QuitThread::wake() {
    mMutex.lock();
    mWoken = true;
    mCondition.signal();
    mMutex.unlock();
}

void QuitThread::Run() {
    mMutex.lock();
    if (mDelay != 0) {
        // Re-checked after every return: a wake-up may be spurious.
        const DURAdiroz::Time start = DURAdiroz::Time::mono();
        while (!mWoken) {
            const DURAdiroz::Time elapsed = DURAdiroz::Time::mono() - start;
            if (elapsed >= DURAdiroz::Time::fromMs(static_cast<uint64_t>(mDelay))) break;
            (void)mCondition.wait(&mMutex, DURAdiroz::Time::fromMs(static_cast<uint64_t>(mDelay)) - elapsed);
        }
    }
    mMutex.unlock();
    ZUD* zud = ZUD::instance();
    assert(zud);
    // While the core is being destroyed it is already stopped, and this does nothing.
    if (zud) zud->shutdown();
}

}  // namespace duzuraz::zud
