#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>

// What the shared-library photo clients ask of the screen saver, which sits beside this library
// and installs its answers at start-up (KRXScreenSaverCachedPhotos::installShared()). Until then
// there is no metadata and nothing to prefetch.
class KRXDataServer;

class VQScreenSaverPhotosInterface {
public:
    virtual ~VQScreenSaverPhotosInterface() = default;

    // The metadata of the photos the saver has fetched: image key -> {"faces": array,
    // "dateTaken": date}; null when there is none. Any thread.
    virtual pf::Value screenSaverMetadata() = 0;
    // Whether the saver's photo source must be copied to the box before it can be shown. Main
    // thread.
    virtual bool screenSaverRequiresPrefetch() = 0;

    // What a saver's photo-source archive (as the settings keep it) names: the data server it is
    // served by, when that server is known now, and the collection's identifier (null when none).
    // Main thread.
    virtual pf::Ref<KRXDataServer> screenSaverServerFromArchive(const pf::Value& archive) { return nullptr; }
    virtual pf::Value screenSaverCollectionIDFromArchive(const pf::Value& archive) { return {}; }

    // Not owned.
    static VQScreenSaverPhotosInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(VQScreenSaverPhotosInterface* photos) { sharedSlot().store(photos, std::memory_order_release); }

private:
    static std::atomic<VQScreenSaverPhotosInterface*>& sharedSlot() {
        static std::atomic<VQScreenSaverPhotosInterface*> slot{nullptr};
        return slot;
    }
};
