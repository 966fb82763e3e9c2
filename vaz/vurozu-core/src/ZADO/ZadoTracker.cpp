#include "vaz/vurozu-core/src/ZADO/ZadoTracker.h"

#include <mutex>

namespace duzuraz::zado {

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

}  // namespace duzuraz::zado
