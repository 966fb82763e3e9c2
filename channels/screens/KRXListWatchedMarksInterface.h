#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class GXMerchant;

// The store's watched marks of TV episodes, as a list page of the store reads and changes them:
// the store services keep the per-episode show information, which the channel screens may not
// reach themselves. The store installs it at start-up; without it no page shows marks.
class KRXListWatchedMarksInterface {
public:
    // An episode row's mark parameters: the store item and its length in seconds.
    struct Episode {
        int64_t itemID = 0;
        double duration = 0;
        bool operator==(const Episode&) const = default;
    };
    // The watched states.
    static constexpr int kWatched = 0;
    static constexpr int kPartlyWatched = 1;
    static constexpr int kUnwatched = 2;

    // Whether the merchant is the media store's own.
    virtual bool isStoreMerchant(const GXMerchant* merchant) = 0;
    virtual int watchedStateForEpisode(const Episode& episode) = 0;
    // Asks the store for the episodes' show information; answers arrive as show-data changes.
    virtual void fetchShowInfo(const std::vector<int64_t>& itemIDs, double timeout) = 0;
    // Marks them all in one bulk change; the completion may run on any thread.
    virtual void markEpisodes(const std::vector<Episode>& episodes, bool watched, std::function<void()> completion) = 0;
    // The notification posted (from any sender) when show information changed.
    virtual std::string showDataChangedNotificationName() = 0;

    // Not owned; may be none.
    static KRXListWatchedMarksInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXListWatchedMarksInterface* marks) { sharedSlot().store(marks, std::memory_order_release); }

protected:
    ~KRXListWatchedMarksInterface() = default;

private:
    static std::atomic<KRXListWatchedMarksInterface*>& sharedSlot() {
        static std::atomic<KRXListWatchedMarksInterface*> slot{nullptr};
        return slot;
    }
};
