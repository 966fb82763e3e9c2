#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/services/KRXImage.h"

#include <atomic>
#include <optional>
#include <string>

namespace pf {
class URL;
}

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

    // Variants of an id's image at a size; none where the manager keeps none.
    virtual pf::Ref<KRXImage> imageNamedScaledToSize(const std::string&, const pf::Size&) {
        return nullptr;
    }
    virtual pf::Ref<KRXImage> imageNamedCroppedToSizeCreate(const std::string&, const pf::Size&,
                                                            bool) {
        return nullptr;
    }
    virtual void writeCroppedImageNamed(const pf::Ref<KRXImage>&, const std::string&) {}
    // Stores the image under the id itself, in the background.
    virtual void writeImageNamed(const pf::Ref<KRXImage>&, const std::string&) {}
    // The image scaled to fit the size (and stored under the id's scaled key when writing);
    // none where the manager cannot scale.
    virtual pf::Ref<KRXImage> downSampleImageNameScaledToSizeWriteToDisk(const pf::Ref<KRXImage>&,
                                                                        const std::string&,
                                                                        const pf::Size&, bool) {
        return nullptr;
    }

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
