#include "platform/store/RadioItemLookupRequestUtilities.h"

#include <cmath>

std::optional<std::string> RadioItemLookupRequestUtilities::findArtworkWithClosestHeight(const pf::Value& artwork,
                                                                                        int64_t height) {
    std::optional<std::string> found;
    double closest = INFINITY;
    for (const auto& entry : artwork.arrayValue()) {
        const pf::Value& entryHeight = entry["height"];
        const pf::Value& url = entry["url"];
        if (!entryHeight.isNumber() || !url.isString()) continue;
        const double distance = std::fabs(entryHeight.doubleValue() - double(height));
        // Strictly closer only, so that the first of equally close entries stays.
        if (distance < closest) {
            closest = distance;
            found = url.stringValue();
        }
    }
    return found;
}
