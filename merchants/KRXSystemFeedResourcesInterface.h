#pragma once

#include "platform/base/Value.h"

#include <atomic>
#include <string>

// What merchants ask of the system feed resources: the box's own values by name within a
// merchant's namespace. KRXSystemFeedResources implements it and installs itself with
// setShared(); while none is installed there are no such values.
class KRXSystemFeedResourcesInterface {
public:
    virtual ~KRXSystemFeedResourcesInterface() = default;
    // Null when the name has no value.
    virtual pf::Value feedResourceNamedInNamespace(const std::string& name, const std::string& nameSpace) = 0;

    // Not owned.
    static KRXSystemFeedResourcesInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXSystemFeedResourcesInterface* resources) { sharedSlot().store(resources, std::memory_order_release); }

private:
    static std::atomic<KRXSystemFeedResourcesInterface*>& sharedSlot() {
        static std::atomic<KRXSystemFeedResourcesInterface*> slot{nullptr};
        return slot;
    }
};
