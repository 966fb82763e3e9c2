#include "ui/controls/GXMetadataLineLayer.h"

#include "ui/core/accessibility/GXAXJoinLabels.h"

#include <algorithm>
#include <cmath>

GXMetadataLineLayer::GXMetadataLineLayer(pf::Ref<GXControl> label, pf::Ref<GXControl> value)
    : _labelLayer(std::move(label)), _valueLayer(value ? std::move(value) : GXControl::control()) {
    std::vector<pf::Ref<GXControl>> children;
    if (_labelLayer) children.push_back(_labelLayer);
    children.push_back(_valueLayer);
    setControls(children);
}

GXMetadataLineLayer::~GXMetadataLineLayer() = default;

void GXMetadataLineLayer::setMaxLabelWidth(float width) {
    _maxLabelWidth = width;
    setNeedsLayout();
}

pf::Size GXMetadataLineLayer::sizeThatFits(pf::Size proposed) const {
    pf::Size label = _labelLayer ? _labelLayer->sizeThatFits(proposed) : pf::Size{};
    pf::Size value = _valueLayer->sizeThatFits(proposed);
    return {label.width + value.width, std::max(label.height, value.height)};
}

void GXMetadataLineLayer::layoutSubcontrols() {
    pf::Size size = bounds().size;
    if (_labelLayer) {
        pf::Size label = _labelLayer->sizeThatFits(size);
        _labelLayer->setFrame({std::max(0.0, double(_maxLabelWidth) - label.width),
                               size.height - label.height, label.width, label.height});
    }
    double x = _maxLabelWidth + std::ceil(0.0125 * size.width);
    pf::Size value = _valueLayer->sizeThatFits(size);
    _valueLayer->setFrame(
        {x, 0, std::min(double(value.width), std::max(0.0, size.width - x)), value.height});
}

std::string GXMetadataLineLayer::accessibilityLabel() const {
    return GXAXJoinLabels(_labelLayer ? _labelLayer->accessibilityLabel() : std::string(),
                          _valueLayer->accessibilityLabel());
}
