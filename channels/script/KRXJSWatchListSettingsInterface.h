#pragma once

#include <atomic>

// The watch list's settings, as the store channel's script reads them. The watch-list library
// sits beside the channels, so the program installs its settings through this slot; without one
// private mode reads as off.
class KRXJSWatchListSettingsInterface {
public:
    // Any thread; answers without waiting for the main thread.
    virtual bool privateModeEnabled() = 0;

    static KRXJSWatchListSettingsInterface* shared() { return slot().load(std::memory_order_acquire); }
    static void setShared(KRXJSWatchListSettingsInterface* settings) { slot().store(settings, std::memory_order_release); }

protected:
    ~KRXJSWatchListSettingsInterface() = default;

private:
    static std::atomic<KRXJSWatchListSettingsInterface*>& slot() {
        static std::atomic<KRXJSWatchListSettingsInterface*> shared{nullptr};
        return shared;
    }
};
