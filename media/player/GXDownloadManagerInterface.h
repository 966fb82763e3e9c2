#pragma once

#include <atomic>

// What the UI framework asks of the download managers. GXDownloadManager implements it and
// installs itself with setShared(); the framework, below the media layer, sees only this.
class GXDownloadManagerInterface {
public:
    virtual ~GXDownloadManagerInterface() = default;

    // Whether any download of any registered manager is downloading now.
    virtual bool downloadsInProgress() = 0;

    // The installed manager, or null while none exists (then nothing is downloading). Not owned.
    static GXDownloadManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXDownloadManagerInterface* manager) {
        sharedSlot().store(manager, std::memory_order_release);
    }

private:
    static std::atomic<GXDownloadManagerInterface*>& sharedSlot() {
        static std::atomic<GXDownloadManagerInterface*> slot{nullptr};
        return slot;
    }
};
