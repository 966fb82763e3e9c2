/*
 * Turns the starting and stopping of a background task into a flag, and tells a weakly held
 * delegate after each change, so that it reads the new value.
 */
#include "photos/KRXHalvernMyZFImageLoadTask.h"

void KRXHalvernMyZFImageLoadTask::setDelegate(const pf::IWeak<KRXHalvernMyZFImageLoadTaskDelegate>& delegate) {
    std::lock_guard lock(_delegateMutex);
    _delegate = delegate;
}

void KRXHalvernMyZFImageLoadTask::tellDelegate() {
    pf::IRef<KRXHalvernMyZFImageLoadTaskDelegate> delegate;
    {
        // The lock covers only taking the reference; calling out while holding it would deadlock a
        // delegate that calls setDelegate.
        std::lock_guard lock(_delegateMutex);
        delegate = _delegate.strongRef();
    }
    if (delegate) delegate->imageLoadTaskDidChangeShouldPerformLoad(this);
}

bool KRXHalvernMyZFImageLoadTask::perform() {
    pf::Ref<KRXHalvernMyZFImageLoadTask> self(this);
    _shouldPerformLoad.store(true);
    tellDelegate();
    return true;
}

void KRXHalvernMyZFImageLoadTask::stop() {
    pf::Ref<KRXHalvernMyZFImageLoadTask> self(this);
    KRXBackgroundTask::stop();
    _shouldPerformLoad.store(false);
    tellDelegate();
}
