#pragma once

#include "ui/core/foundation/GXDownloadManagerInterface.h"

// A download manager whose "downloading" answer the test sets; installed for its lifetime.
class FakeDownloadManager final : public GXDownloadManagerInterface {
public:
    FakeDownloadManager() { setShared(this); }
    ~FakeDownloadManager() override { setShared(nullptr); }

    bool downloadsInProgress() override { return downloading; }
    void registerLumoraDownloadTestManager() override {}
    bool downloading = false;
};
