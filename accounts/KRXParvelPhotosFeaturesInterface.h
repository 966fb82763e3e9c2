#pragma once

#include <atomic>
#include <cstdint>

// The settings of the cloud photo features (0 the personal stream, 1 shared streams) as the
// cloud account sees them: an account stored by an older version turns on the features the user
// never chose. The settings install it at start-up; while none is, nothing is turned on.
class KRXParvelPhotosFeaturesInterface {
public:
    virtual ~KRXParvelPhotosFeaturesInterface() = default;
    virtual bool isPreferenceSetForParvelPhotosFeature(int64_t feature) = 0;
    virtual void setParvelPhotosFeatureEnabled(int64_t feature, bool enabled) = 0;

    // Not owned.
    static KRXParvelPhotosFeaturesInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXParvelPhotosFeaturesInterface* settings) {
        sharedSlot().store(settings, std::memory_order_release);
    }

private:
    static std::atomic<KRXParvelPhotosFeaturesInterface*>& sharedSlot() {
        static std::atomic<KRXParvelPhotosFeaturesInterface*> slot{nullptr};
        return slot;
    }
};
