#pragma once

#include "shell/services/KRXVideoCacheManagerInterface.h"

class KRXVideoCacheManager;

// The start-up's handle on the video cache: its repositories and its figures for the
// configuration report. Main thread.
class KRXVideoCacheManagerService final : public KRXVideoCacheManagerInterface {
public:
    explicit KRXVideoCacheManagerService(KRXVideoCacheManager& cache) : _cache(cache) {}

    void setupCacheRepositories() override;
    uint64_t mainRepositoryRequestedSize() override;
    uint64_t secondaryRepositoryRequestedSize() override;
    std::string configurationInfo() override;

    // Makes the program's video cache, installs it as the shared one and this service over it.
    // Both live until the program ends.
    static void installShared();

private:
    KRXVideoCacheManager& _cache;
};
