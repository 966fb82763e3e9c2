#pragma once

#include "media/trickplay/HNTrickPlayConfigurationLoaderInterface.h"

class KRXFeedTrickPlayConfigElement;

// Reads a trick-play track configuration for a merchant: a property list as it stands, or a
// channel page whose root is a "trickPlayConfig" element.
class KRXTrickPlayConfigurationLoader final : public HNTrickPlayConfigurationLoaderInterface {
public:
    void loadConfiguration(const std::string& url, GXMerchantInterface* merchant, Completion completion) override;
    pf::Value configurationFromObject(const pf::Value& value) override;

    // The element's fields under the property list's keys.
    static pf::Value configurationFromElement(const KRXFeedTrickPlayConfigElement& element);
};
