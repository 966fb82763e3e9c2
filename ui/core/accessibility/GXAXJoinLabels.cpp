#include "ui/core/accessibility/GXAXJoinLabels.h"

#include "platform/base/Value.h"
#include "ui/core/accessibility/GXAccessibilityObject.h"
#include "ui/core/controls/GXControl.h"

std::string GXAXJoinLabels(const std::vector<std::string>& labels) {
    std::string joined;
    for (const auto& label : labels) {
        if (label.empty()) continue;
        if (!joined.empty()) joined += ", ";
        joined += label;
    }
    return joined;
}

std::string GXAXJoinLabelsInArray(const std::vector<const GXControl*>& controls) {
    std::vector<std::string> labels;
    labels.reserve(controls.size());
    for (const GXControl* control : controls)
        if (control) labels.push_back(control->accessibilityLabel());
    return GXAXJoinLabels(labels);
}

std::string GXAXJoinLabelsInValueArray(const pf::Value& array) {
    std::vector<std::string> labels;
    if (!array.isArray()) return {};
    for (const pf::Value& element : array.arrayValue())
        if (GXAXAnswersLabel(element)) labels.push_back(GXAXLabelForValue(element));
    return GXAXJoinLabels(labels);
}
