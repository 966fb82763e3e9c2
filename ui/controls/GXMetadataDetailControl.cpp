#include "ui/controls/GXMetadataDetailControl.h"

#include "ui/controls/GXMetadataDetailChunkControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>
#include <cmath>

GXMetadataDetailControl::GXMetadataDetailControl() = default;
GXMetadataDetailControl::~GXMetadataDetailControl() = default;

void GXMetadataDetailControl::setMetadataWithLabels(const pf::Value& values,
                                                    const pf::Value& labels) {
    addDetailsWithLabel(values, labels[0].objectValueAs<GXControl>());
}

void GXMetadataDetailControl::addDetailsWithLabel(const pf::Value& values,
                                                  pf::Ref<GXControl> label) {
    auto column = pf::make<GXMetadataDetailChunkControl>();
    pf::Value labels = pf::Value::array();
    if (label) labels.append(pf::Value(label));
    column->setMetadataWithLabels(values, labels);
    addSubview(column);
    setNeedsLayout();
}

pf::Size GXMetadataDetailControl::sizeThatFits(pf::Size proposed) const {
    double tallest = 0;
    for (const auto& column : subviews())
        tallest = std::max(tallest, column->sizeThatFits(proposed).height);
    return {GXThemeInfo::sharedTheme()->titleSafeFrame().size.width, std::ceil(tallest)};
}

void GXMetadataDetailControl::layoutSubcontrols() {
    const auto& columns = subviews();
    if (columns.empty()) return;
    pf::Size size = bounds().size;
    double width = std::floor(size.width / double(columns.size()));
    double height = std::floor(size.height);
    double below = GXScaleHeightToScreen(25);
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i == 0) {
            columns[i]->setFrame({0, -below, width, height + below});
        } else {
            columns[i]->setFrame({width * double(i), 0, width, height});
        }
    }
}

std::string GXMetadataDetailControl::accessibilityLabel() const {
    std::vector<const GXControl*> columns;
    for (const auto& column : subviews()) columns.push_back(column.get());
    return GXAXJoinLabelsInArray(columns);
}
