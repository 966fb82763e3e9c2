#include "ui/controls/GXMetadataDetailChunkControl.h"

#include "ui/core/accessibility/GXAXJoinLabels.h"

#include <algorithm>
#include <cmath>

GXMetadataDetailChunkControl::GXMetadataDetailChunkControl() = default;
GXMetadataDetailChunkControl::~GXMetadataDetailChunkControl() = default;

void GXMetadataDetailChunkControl::setMetadataWithLabels(const pf::Value& values,
                                                         const pf::Value& labels) {
    setControls({});
    if (auto label = labels[0].objectValueAs<GXControl>()) addSubview(label);
    for (const auto& value : values.arrayValue())
        if (auto control = value.objectValueAs<GXControl>()) addSubview(control);
    setNeedsLayout();
}

pf::Size GXMetadataDetailChunkControl::sizeThatFits(pf::Size proposed) const {
    if (subviews().empty()) return {};
    double widest = 0, sum = 0;
    for (const auto& child : subviews()) {
        pf::Size size = child->sizeThatFits(proposed);
        widest = std::max(widest, size.width);
        sum += size.height;
    }
    double n = double(subviews().size());
    return {std::ceil(widest), std::ceil(sum + 0.6 * sum / n)};
}

void GXMetadataDetailChunkControl::layoutSubcontrols() {
    pf::Size size = bounds().size;
    double used = 0;
    for (const auto& child : subviews()) {
        pf::Size fit = child->sizeThatFits(size);
        double width = std::floor(std::min(fit.width, size.width));
        double height = std::floor(std::min(fit.height, size.height));
        // Once one entry overflows, the used height stays past the bottom: the rest hide too.
        if (used + height > size.height) {
            child->setFrame({});
        } else {
            child->setFrame({0, size.height - used - height, width, height});
        }
        used += height;
    }
}

std::string GXMetadataDetailChunkControl::accessibilityLabel() const {
    std::vector<const GXControl*> children;
    for (const auto& child : subviews()) children.push_back(child.get());
    return GXAXJoinLabelsInArray(children);
}
