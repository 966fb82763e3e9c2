#include "platform/services/KRXBookmarkService.h"

#include "platform/services/KRXBookmark.h"
#include "platform/services/KRXBookmarkKey.h"
#include "platform/services/KRXMainThread.h"

pf::Ref<KRXBookmarkService> KRXBookmarkService::sharedInstance() {
    static auto* service = new pf::Ref<KRXBookmarkService>(pf::make<KRXBookmarkService>());
    return *service;
}

KRXBookmarkService::KRXBookmarkService() = default;

KRXBookmarkService::~KRXBookmarkService() = default;

pf::Ref<KRXBookmark> KRXBookmarkService::bookmarkForKey(const pf::Ref<KRXBookmarkKey>& key) const {
    if (!key) return nullptr;
    std::lock_guard<std::mutex> guard(_lock);
    auto it = _bookmarks.find(key->storageKey());
    return it == _bookmarks.end() ? pf::make<KRXBookmark>(key) : it->second->copy();
}

void KRXBookmarkService::updateBookmark(const pf::Ref<KRXBookmark>& bookmark) {
    if (!bookmark || !bookmark->key()) return;
    std::lock_guard<std::mutex> guard(_lock);
    _bookmarks[bookmark->key()->storageKey()] = bookmark->copy();
}

void KRXBookmarkService::synchronizeWithCompletion(std::function<void()> completion) {
    pf::Ref<KRXBookmarkService> protectedThis(this);
    KRXPerformBlockOnMainThread([protectedThis, completion = std::move(completion)] {
        KRXPostNotificationOnMainThread(KRXBookmarkServiceUpdatedNotification, protectedThis);
        if (completion) completion();
    });
}

void KRXBookmarkService::resetForRetailWithCompletion(std::function<void()> completion) {
    {
        std::lock_guard<std::mutex> guard(_lock);
        _bookmarks.clear();
    }
    KRXPerformBlockOnMainThread([completion = std::move(completion)] {
        if (completion) completion();
    });
}
