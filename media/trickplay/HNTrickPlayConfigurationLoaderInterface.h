#pragma once

#include "platform/base/Value.h"

#include <functional>
#include <string>

class GXMerchantInterface;

// Reads a trick-play track configuration the channels know how to read: a property list served
// for a merchant, or a channel page whose root is a "trickPlayConfig" element. The channel
// runtime installs one at start; without it only property lists are read.
class HNTrickPlayConfigurationLoaderInterface {
public:
    // `completion` runs once, on the main thread, with the dictionary in the property-list key
    // form, or null when nothing usable came.
    using Completion = std::function<void(pf::Value configuration)>;

    virtual ~HNTrickPlayConfigurationLoaderInterface() = default;
    virtual void loadConfiguration(const std::string& url, GXMerchantInterface* merchant, Completion completion) = 0;
    // A media's own "trickPlayConfig" that is a page element, as that dictionary; null otherwise.
    virtual pf::Value configurationFromObject(const pf::Value& value) = 0;

    static HNTrickPlayConfigurationLoaderInterface* shared() { return slot(); }
    static void setShared(HNTrickPlayConfigurationLoaderInterface* loader) { slot() = loader; }

private:
    static HNTrickPlayConfigurationLoaderInterface*& slot() {
        static HNTrickPlayConfigurationLoaderInterface* installed = nullptr;
        return installed;
    }
};
