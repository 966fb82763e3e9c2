#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <optional>
#include <string>

namespace pf {
class URL;
}
class KRXImage;

// What the media model asks of the image managers. GXImageManager implements it and installs its
// general-purpose cache with setShared(); until then there is no cache and nothing is fetched.
class GXImageManagerInterface {
public:
    virtual ~GXImageManagerInterface() = default;

    // The image id under which the image of that URL is (or will be) stored.
    virtual std::optional<std::string> imageNameFromURL(const pf::URL& url) = 0;
    // The cached image, or null.
    virtual pf::Ref<KRXImage> imageNamed(const std::string& name) = 0;
    // Fetches and stores the image in the background; it is announced under imageNameFromURL().
    virtual void writeImageFromURL(const pf::URL& url) = 0;

    // The general-purpose manager, or null while none is installed. Not owned.
    static GXImageManagerInterface* generalPurposeManager() {
        return sharedSlot().load(std::memory_order_acquire);
    }
    static void setShared(GXImageManagerInterface* manager) {
        sharedSlot().store(manager, std::memory_order_release);
    }

private:
    static std::atomic<GXImageManagerInterface*>& sharedSlot() {
        static std::atomic<GXImageManagerInterface*> slot{nullptr};
        return slot;
    }
};
