#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <string>

namespace pf {
class Image;
}

// What the screens framework asks of the control library's image loading: an image of the
// application's primary resource bundle by name and type, a new one on every call, null when
// the bundle has none. The control library installs it with setShared().
class GXImageLoaderInterface {
public:
    virtual ~GXImageLoaderInterface() = default;
    virtual pf::Ref<pf::Image> imageFromPrimaryBundle(const std::string& name,
                                                      const std::string& type) = 0;

    static GXImageLoaderInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXImageLoaderInterface* loader) {
        sharedSlot().store(loader, std::memory_order_release);
    }

private:
    static std::atomic<GXImageLoaderInterface*>& sharedSlot() {
        static std::atomic<GXImageLoaderInterface*> slot{nullptr};
        return slot;
    }
};
