#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <functional>

class GXController;
class GXPhotoMediaCollection;

// The slideshow settings screen a page's `krx.slideShow.showSettings` pushes. The photo feature's
// screen lives above the channels, so the program installs it through this slot; without one the
// script's call shows nothing.
class KRXSlideshowSettingsScreenInterface {
public:
    // Given the settings screen, whose start action it is.
    using PlayHandler = std::function<void(GXController* settings)>;

    // Main thread: the settings screen over the collection's photos; without a play handler it
    // has no start action.
    virtual pf::Ref<GXController> slideshowSettingsScreenWithMediaCollectionPlayHandler(
        pf::Ref<GXPhotoMediaCollection> collection, PlayHandler playHandler) = 0;

    static KRXSlideshowSettingsScreenInterface* shared() { return slot().load(std::memory_order_acquire); }
    static void setShared(KRXSlideshowSettingsScreenInterface* screens) { slot().store(screens, std::memory_order_release); }

protected:
    ~KRXSlideshowSettingsScreenInterface() = default;

private:
    static std::atomic<KRXSlideshowSettingsScreenInterface*>& slot() {
        static std::atomic<KRXSlideshowSettingsScreenInterface*> shared{nullptr};
        return shared;
    }
};
