/*
 * Joins the non-empty labels with ", ", the two-label form going through the array form, so
 * {"Play", "", "Trailer"} gives "Play, Trailer".
 */
#include "ui/accessibility/GXAXJoinLabels.h"

std::string GXAXJoinLabels(const std::string& first, const std::string& second) {
    return GXAXJoinLabelsInArray({first, second});
}

std::string GXAXJoinLabelsInArray(const std::vector<std::string>& labels) {
    std::string joined;
    for (const auto& label : labels) {
        if (label.empty()) continue;
        if (!joined.empty()) joined += ", ";
        joined += label;
    }
    return joined;
}
