#include "store/catalog/KRXMusicStoreShowInfo.h"

#include <utility>

namespace {

struct BulkState {
    std::recursive_mutex lock;  // the show-info lock, held from begin to commit
    std::mutex stateMutex;
    bool changed = false;
    KRXMusicStoreShowInfo::Writer writer;
};

BulkState& state() {
    static auto* shared = new BulkState;
    return *shared;
}

}  // namespace

void KRXMusicStoreShowInfo::beginBulkUpdate() {
    state().lock.lock();
    std::lock_guard guard(state().stateMutex);
    state().changed = false;
}

void KRXMusicStoreShowInfo::noteChange() {
    std::lock_guard guard(state().stateMutex);
    state().changed = true;
}

void KRXMusicStoreShowInfo::setWriter(Writer writer) {
    std::lock_guard guard(state().stateMutex);
    state().writer = std::move(writer);
}

void KRXMusicStoreShowInfo::commitBulkUpdate(std::function<void()> completion) {
    bool changed;
    Writer writer;
    {
        std::lock_guard guard(state().stateMutex);
        changed = std::exchange(state().changed, false);
        writer = state().writer;
    }
    state().lock.unlock();
    if (!completion) completion = [] {};
    if (!changed || !writer) {
        completion();
        return;
    }
    writer(std::move(completion));
}
