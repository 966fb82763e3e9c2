#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class GXControl;
class GXMerchant;
class KRXFeedElement;

// What the channel screens give every control they make from a page: its event handlers (actions
// of a property-list item, scripts of an XML element) and its accessibility label.
class KRXFeedUtils {
public:
    // Makes these the channel screens' configuring. Once, at start-up.
    static void installStartupService();

    static void configureControlWithFeedDictionaryWithMerchant(GXControl& control, const pf::Value& item,
                                                               const pf::Ref<GXMerchant>& merchant);
    static void configureControlWithFeedElement(GXControl& control, KRXFeedElement& element);
    // "left" 0, "right" 1, "center" 2, "justified" 3; any other word (or none) the default.
    static int64_t textAlignmentFromFeedAlignmentDefaultTextAlignment(const std::optional<std::string>& alignment,
                                                                      int64_t defaultAlignment);
};
