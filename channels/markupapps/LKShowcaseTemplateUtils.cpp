/*
 * Translates a showcase template's mode list into carousel layout names and stores the result on
 * the template itself. Later calls find the stored array and return it without reading the modes
 * again, so a mode attribute changed after the first call has no effect.
 */
#include "channels/markupapps/LKShowcaseTemplateUtils.h"

#include "channels/markupapps/KRXAppLayoutNames.h"
#include "platform/base/Value.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/markupkit/LKElementNames.h"
#include "platform/services/KRXLog.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr const char* kAllowedCarouselLayoutsKey = "AllowedCarouselLayouts";

// The mode attribute lists its modes separated by blanks or commas.
std::vector<std::string> modesOf(const LKShowcaseTemplate& showcase) {
    std::string text = showcase.stringForProperty("mode");
    // With commas turned into blanks, reading word by word swallows runs of separators, so no
    // empty mode comes out.
    std::replace(text.begin(), text.end(), ',', ' ');
    std::istringstream words(text);
    std::vector<std::string> modes;
    for (std::string word; words >> word;) modes.push_back(word);
    return modes;
}

}  // namespace

std::vector<std::string> allowedCarouselLayouts(LKShowcaseTemplate& showcase) {
    std::vector<std::string> layouts;
    const pf::Value cached = showcase.objectForKeyedSubscript(kAllowedCarouselLayoutsKey);
    if (cached.isArray()) {
        for (const auto& layout : cached.arrayValue()) layouts.push_back(layout.stringValue());
        return layouts;
    }
    const std::vector<std::string> modes = modesOf(showcase);
    // Duplicates are dropped and first positions kept: showcase, oneup, showcase gives coverflow,
    // then oneup.
    for (const auto& mode : modes) {
        const char* layout = mode == LKShowcaseModeOneup       ? KRXAppCarouselLayoutOneup
                             : mode == LKShowcaseModeShowcase ? KRXAppCarouselLayoutCoverflow
                                                              : nullptr;
        if (layout && std::find(layouts.begin(), layouts.end(), layout) == layouts.end()) layouts.push_back(layout);
    }
    if (layouts.empty()) {
        // Only a list with unknown modes is logged; an absent one gets the default silently.
        if (!modes.empty()) {
            pf::Value listed = pf::Value::array();
            for (const auto& mode : modes) listed.append(mode);
            _KRXLog(4, "CPAPP", "Showcase defaulting to coverflow; configured with invalid allowed modes: %@", listed);
        }
        layouts.push_back(KRXAppCarouselLayoutCoverflow);
    }
    // The default is stored too, so the message above appears once per template.
    pf::Value stored = pf::Value::array();
    for (const auto& layout : layouts) stored.append(layout);
    showcase.setObjectForKeyedSubscript(stored, kAllowedCarouselLayoutsKey);
    return layouts;
}
