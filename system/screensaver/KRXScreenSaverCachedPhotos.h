#pragma once

#include "sharing/library/VQScreenSaverPhotosInterface.h"

// The screen saver's answers to the shared-library photo clients: its metadata file and whether
// its photo source is prefetched, and what a photo-source archive names.
class KRXScreenSaverCachedPhotos final : public VQScreenSaverPhotosInterface {
public:
    pf::Value screenSaverMetadata() override;
    bool screenSaverRequiresPrefetch() override;
    pf::Ref<KRXDataServer> screenSaverServerFromArchive(const pf::Value& archive) override;
    pf::Value screenSaverCollectionIDFromArchive(const pf::Value& archive) override;

    // Makes the process-wide one the shared answers.
    static void installShared();
};
