#pragma once

#include "ui/textentry/KRXSettingsSaver.h"

#include <atomic>
#include <string>
#include <vector>

namespace pf {
class Object;
}

// What the screen saver asks of the photo-sharing service's monitor: to keep a collection's photos
// up to date while it is the saver's source. The photo-sharing layer installs its monitor with
// setShared(); until then nothing is monitored. As a saver it offers its saved-searches file.
class KRXFlickrMonitor : public KRXSettingsSaver {
public:
    virtual ~KRXFlickrMonitor() = default;

    virtual void registerCollectionForDataMonitoring(pf::Object* collection) = 0;
    // Starts loading the photos of a photo-sharing collection; whether a load started (a
    // collection of another kind starts none).
    virtual bool loadAssetsForCollection(pf::Object* collection) {
        (void)collection;
        return false;
    }

    // The search terms the user saved in the photo-sharing channel, in their order.
    virtual std::vector<std::string> savedSearchTerms() const { return {}; }

    // Not owned.
    static KRXFlickrMonitor* sharedInstance() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXFlickrMonitor* monitor) { sharedSlot().store(monitor, std::memory_order_release); }

private:
    static std::atomic<KRXFlickrMonitor*>& sharedSlot() {
        static std::atomic<KRXFlickrMonitor*> slot{nullptr};
        return slot;
    }
};
