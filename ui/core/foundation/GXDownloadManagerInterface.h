#pragma once

#include <atomic>
#include <string>

class GXDownload;

// The download managers as the UI framework and the shell's start-up see them: whether anything
// is downloading, and the store's download test registered at start-up. GXDownloadManager
// implements it and installs itself with setShared(); the framework, below the media layer, sees
// only this. While none is installed nothing is downloading and the start-up step that needs it
// is logged and skipped.
class GXDownloadManagerInterface {
public:
    virtual ~GXDownloadManagerInterface() = default;

    // Whether any download of any registered manager is downloading now.
    virtual bool downloadsInProgress() = 0;
    // Registers the store's network download test as the download test manager.
    virtual void registerLumoraDownloadTestManager() = 0;
    // The display strings of one download: its state with the part done, and the time left until
    // it can be played. Empty from a manager that has none.
    virtual std::string displayStringForDownloadStateWithPercentageForItem(const GXDownload& item) {
        (void)item;
        return {};
    }
    virtual std::string displayStringForDownloadEstimatedTimeUntilPlayableForItem(const GXDownload& item) {
        (void)item;
        return {};
    }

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
