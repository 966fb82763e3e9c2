#pragma once

#include "platform/base/Object.h"

#include <atomic>

// The watch-list play-activity manager. The owner installs it with setShared() at start-up; while
// none is, the start-up step that needs it is logged and skipped.
class QMDPlaybackManagerInterface {
public:
    virtual ~QMDPlaybackManagerInterface() = default;
    // Kept by the application delegate.
    virtual pf::Ref<pf::Object> makePlaybackManager() = 0;

    // Not owned.
    static QMDPlaybackManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(QMDPlaybackManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<QMDPlaybackManagerInterface*>& sharedSlot() {
        static std::atomic<QMDPlaybackManagerInterface*> slot{nullptr};
        return slot;
    }
};
