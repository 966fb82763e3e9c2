#pragma once

#include <string>
#include <vector>

// The non-empty labels joined with ", ", as a screen reader speaks several labels as one.
inline std::string GXAXJoinLabelsInArray(const std::vector<std::string>& labels) {
    std::string joined;
    for (const auto& label : labels) {
        if (label.empty()) continue;
        if (!joined.empty()) joined += ", ";
        joined += label;
    }
    return joined;
}

template <typename... Labels> std::string GXAXJoinLabels(const Labels&... labels) {
    return GXAXJoinLabelsInArray({std::string(labels)...});
}
