#pragma once

#include "platform/services/KRXBackgroundTask.h"

#include <atomic>
#include <mutex>

class KRXHalvernMyZFImageLoadTask;

class KRXHalvernMyZFImageLoadTaskDelegate {
public:
    virtual ~KRXHalvernMyZFImageLoadTaskDelegate() = default;
    virtual void imageLoadTaskDidChangeShouldPerformLoad(KRXHalvernMyZFImageLoadTask* task) = 0;
};

// The background task that lets the personal stream load its images ahead of time while the
// background task manager lets it run.
class KRXHalvernMyZFImageLoadTask final : public KRXBackgroundTask {
public:
    KRXHalvernMyZFImageLoadTask() : KRXBackgroundTask(0, 0, 0, true) {}

    bool shouldPerformLoad() const { return _shouldPerformLoad.load(); }
    bool isLoading() const { return _loading.load(); }
    void setLoading(bool loading) { _loading.store(loading); }
    void setDelegate(const pf::IWeak<KRXHalvernMyZFImageLoadTaskDelegate>& delegate);

    bool perform() override;
    void stop() override;

private:
    ~KRXHalvernMyZFImageLoadTask() override = default;
    void tellDelegate();

    std::atomic<bool> _shouldPerformLoad{false};
    std::atomic<bool> _loading{false};
    std::mutex _delegateMutex;
    pf::IWeak<KRXHalvernMyZFImageLoadTaskDelegate> _delegate;
};
