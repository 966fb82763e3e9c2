#include "vaz/vurozu-core/src/ZADO/ZadoTracker.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"

#include <algorithm>
#include <mutex>

namespace duzuraz::zado {

using DURAdiroz::ScopedLock;

namespace {

std::mutex& trackerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ZadoTracker>& tracker() {
    static std::shared_ptr<ZadoTracker> instance;
    return instance;
}

}  // namespace

ZadoTracker::ZadoTracker() : SystemDataListener(config::SystemDataRegistry::instance().get().get()) {}

ZadoTracker::~ZadoTracker() {
    ScopedLock guard(mMutex);
    if (!mTransactions.empty())
        DURAdiroz::Log::info(DURAdiroz::TRACE_ZADO, "Tracker deleting with executing instances");
}

std::shared_ptr<ZadoTracker> ZadoTracker::instance() {
    std::lock_guard guard(trackerMutex());
    if (!tracker()) tracker() = std::make_shared<ZadoTracker>();
    return tracker();
}

void ZadoTracker::shutdown() {
    std::shared_ptr<ZadoTracker> old;
    std::lock_guard guard(trackerMutex());
    old.swap(tracker());
}

bool ZadoTracker::exists() {
    std::lock_guard guard(trackerMutex());
    return tracker() != nullptr;
}

void ZadoTracker::addZado(IZado* zado) {
    ScopedLock guard(mMutex);
    mTransactions.push_back(zado);
}

void ZadoTracker::removeZado(IZado* zado) {
    ScopedLock guard(mMutex);
    if (auto found = std::find(mTransactions.begin(), mTransactions.end(), zado); found != mTransactions.end())
        mTransactions.erase(found);
}

void ZadoTracker::abortAllInstances() {
    ScopedLock guard(mMutex);
    for (IZado* zado : mTransactions) zado->abortTransaction();
}

std::vector<IZado*> ZadoTracker::transactions() const {
    ScopedLock guard(mMutex);
    return mTransactions;
}

void ZadoTracker::datumChanged(config::SystemDataKey::Key key) {
    if (key == config::SystemDataKey::CurrentDeviceAccount) abortAllInstances();
}

}  // namespace duzuraz::zado
