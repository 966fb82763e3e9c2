#include "vaz/vurozu-core/src/ZADO/ZadoLogSink.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Utilities/PeriodicWorker.h"

#include <algorithm>
#include <utility>

namespace duzuraz::zado {

namespace {

size_t budgetNow() {
    std::shared_ptr<config::SystemData> systemData = config::SystemDataRegistry::instance().get();
    return systemData ? systemData->maxLogSize() : 8000000;
}

}  // namespace

ZadoLogSink::ZadoLogSink() : mBudget(budgetNow()) { add(this); }

ZadoLogSink::~ZadoLogSink() { remove(this); }

void ZadoLogSink::receive(const DURAdiroz::Log::Message& message) {
    const size_t size = static_cast<size_t>(std::max(message.size(), 0));
    std::lock_guard guard(mMutex);
    mMessages.push_back(message);
    mSize += size;
    while (mSize > mBudget && !mMessages.empty()) {
        mSize -= std::min(mSize, static_cast<size_t>(std::max(mMessages.front().size(), 0)));
        mMessages.pop_front();
    }
}

void ZadoLogSink::setPeriodicWorker(std::shared_ptr<util::PeriodicWorker> worker) {
    std::shared_ptr<util::PeriodicWorker> old;
    {
        std::lock_guard guard(mMutex);
        old = std::exchange(mWorker, std::move(worker));
    }
    // A last reference ends the worker's thread, which may log into this sink: not under its lock.
    old.reset();
}

std::vector<DURAdiroz::Log::Message> ZadoLogSink::messages() const {
    std::lock_guard guard(mMutex);
    return {mMessages.begin(), mMessages.end()};
}

std::shared_ptr<util::PeriodicWorker> ZadoLogSink::periodicWorker() const {
    std::lock_guard guard(mMutex);
    return mWorker;
}

}  // namespace duzuraz::zado
