#include "vaz/vurozu-core/src/ZADO/Zado.h"

#include "vaz/vurozu-core/src/ZADO/IZadoHandler.h"
#include "vaz/vurozu-partners/src/Kernel/Clock.h"

namespace duzuraz::zado {

using DURAdiroz::ScopedLock;

Zado::Zado(std::shared_ptr<IZadoHandler> handler, unsigned number) : mHandler(std::move(handler)), mNumber(number) {}

Zado::~Zado() = default;

void Zado::abortTransaction() {
    ScopedLock guard(mMutex);
    mAborted = true;
    ++mAbortCount;
    mCondition.broadcast();
}

bool Zado::isAborted() const {
    ScopedLock guard(mMutex);
    return mAborted;
}

bool Zado::waitUntilAborted(DURAdiroz::Time timeout) {
    ScopedLock guard(mMutex);
    const uint64_t deadline = DURAdiroz::Clock::monoMs() + timeout.ms();
    while (!mAborted) {
        if (timeout.ms() == 0) {
            (void)mCondition.wait(&mMutex);
            continue;
        }
        const uint64_t now = DURAdiroz::Clock::monoMs();
        if (now >= deadline) break;
        (void)mCondition.wait(&mMutex, DURAdiroz::Time::fromMs(deadline - now));
    }
    return mAborted;
}

int Zado::abortCount() const {
    ScopedLock guard(mMutex);
    return mAbortCount;
}

}  // namespace duzuraz::zado
