#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <functional>

class GXController;
class GXImageProxy;

// The cloud photo service's root screen as the photo choosers open it: mode 1 chooses the
// screen saver's photos, mode 2 one photo, which goes to the block. The cloud photo screens
// install their maker at start-up; without one the service cannot be chosen from Settings.
// In mode 2 the chosen photo's image proxy goes to the block, as every other source's does.
class SettingsCloudPhotoRootMaker {
public:
    using PhotoBlock = std::function<void(pf::IRef<GXImageProxy> imageProxy)>;
    using Maker = std::function<pf::Ref<GXController>(int32_t mode, PhotoBlock photoBlock)>;

    static const Maker& shared() { return slot(); }
    // Main thread, at start-up (tests: their double, then none).
    static void setShared(Maker maker) { slot() = std::move(maker); }

private:
    static Maker& slot() {
        static Maker maker;
        return maker;
    }
};
