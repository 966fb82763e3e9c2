#pragma once

#include "sharing/library/VQScreenSaverPhotosInterface.h"

// The screen saver's answers to the shared-library photo clients: its metadata file and whether
// its photo source is prefetched.
class KRXScreenSaverCachedPhotos final : public VQScreenSaverPhotosInterface {
public:
    pf::Value screenSaverMetadata() override;
    bool screenSaverRequiresPrefetch() override;

    // Makes the process-wide one the shared answers.
    static void installShared();
};
