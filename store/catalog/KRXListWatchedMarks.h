#pragma once

#include "channels/screens/KRXListWatchedMarksInterface.h"

// The watched marks of store list pages, over the store's per-episode show information and its
// watched-state rules. Installed at start-up beside the store's catalog agent. Any thread, as the
// show information is.
class KRXListWatchedMarks final : public KRXListWatchedMarksInterface {
public:
    static void install();

    bool isStoreMerchant(const GXMerchant* merchant) override;
    int watchedStateForEpisode(const Episode& episode) override;
    void fetchShowInfo(const std::vector<int64_t>& itemIDs, double timeout) override;
    void markEpisodes(const std::vector<Episode>& episodes, bool watched, std::function<void()> completion) override;
    std::string showDataChangedNotificationName() override;
};
