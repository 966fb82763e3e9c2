#pragma once

#include "platform/services/KRXBackgroundTask.h"

// The store catalog's six-hourly background task (heavy kind, first run after six hours). The
// store services refresh what the catalog shows on their own, so a run has nothing to do here.
class KRXMusicStoreCatalogRefreshTask final : public KRXBackgroundTask {
public:
    static constexpr double kInterval = 21600;

    KRXMusicStoreCatalogRefreshTask() : KRXBackgroundTask(1, kInterval, kInterval, false) {}
    bool perform() override { return false; }

private:
    ~KRXMusicStoreCatalogRefreshTask() override = default;
};
