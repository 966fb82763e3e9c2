#pragma once

#include "ui/core/foundation/GXDownloadManagerInterface.h"

#include <map>
#include <string>
#include <vector>

// A download manager whose "downloading" answer and display texts the test sets; installed for
// its lifetime. The texts are given per download and every question is recorded.
class FakeDownloadManager final : public GXDownloadManagerInterface {
public:
    FakeDownloadManager() { setShared(this); }
    ~FakeDownloadManager() override { setShared(nullptr); }

    bool downloadsInProgress() override { return downloading; }
    void registerLumoraDownloadTestManager() override {}
    std::string displayStringForDownloadStateWithPercentageForItem(const GXDownload& item) override {
        asked.push_back("state");
        auto it = stateTexts.find(&item);
        return it == stateTexts.end() ? std::string() : it->second;
    }
    std::string displayStringForDownloadEstimatedTimeUntilPlayableForItem(const GXDownload& item) override {
        asked.push_back("time");
        auto it = timeTexts.find(&item);
        return it == timeTexts.end() ? std::string() : it->second;
    }

    bool downloading = false;
    std::map<const GXDownload*, std::string> stateTexts, timeTexts;
    std::vector<std::string> asked;
};
