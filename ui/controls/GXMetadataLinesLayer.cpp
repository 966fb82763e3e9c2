#include "ui/controls/GXMetadataLinesLayer.h"

#include "platform/graphics/AttributedString.h"
#include "ui/controls/GXMetadataLineLayer.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/CollectionGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cfloat>
#include <cmath>

namespace {

pf::Ref<GXTextControl> textControl(const std::string& text, const pf::Value& attributes) {
    auto control = pf::make<GXTextControl>();
    control->setTextWithAttributes(text, attributes);
    return control;
}

// The text a row's label shows, when it is a text control.
std::string labelText(const GXMetadataLineLayer& row) {
    auto* text = dynamic_cast<GXTextControl*>(row.label());
    return text ? text->text() : std::string();
}

}  // namespace

GXMetadataLinesLayer::GXMetadataLinesLayer() = default;
GXMetadataLinesLayer::~GXMetadataLinesLayer() = default;

void GXMetadataLinesLayer::setMetadataWithLabels(const pf::Value& values, const pf::Value& labels) {
    _lineLayers.clear();
    _values = values;
    _labels = labels;
    _lineHeight = 0;
    _sizeThatFits = {};
}

void GXMetadataLinesLayer::setMetadataWithLabelsFrameWidthMaxHeight(const pf::Value& values,
                                                                    const pf::Value& labels,
                                                                    float frameWidth,
                                                                    float maxHeight) {
    _setLineHeightUsingValuesAndLabels(values, labels);
    auto indexes = _visibleMetadataIndexesForHeightAndValues(maxHeight, values);
    _buildLineLayersForValuesAndLabelsUsingIndexes(values, labels, indexes);
    _sizeThatFits = {frameWidth, double(_lineHeight) * double(indexes.size())};
    setFrame({0, 0, _sizeThatFits.width, _sizeThatFits.height});
    _layoutLines();
    _installRows();
}

void GXMetadataLinesLayer::resetFrameWidthMaxHeight(float frameWidth, float maxHeight) {
    setMetadataWithLabelsFrameWidthMaxHeight(_values, _labels, frameWidth, maxHeight);
}

pf::Size GXMetadataLinesLayer::sizeThatFits(pf::Size proposed) const {
    (void)proposed;
    return _sizeThatFits;
}

void GXMetadataLinesLayer::layoutSubcontrols() {
    pf::Size size = bounds().size;
    if (size.width == 0 || size.height == 0 || !_lineLayers.empty()) return;
    _setLineHeightUsingValuesAndLabels(_values, _labels);
    auto indexes = _visibleMetadataIndexesForHeightAndValues(float(size.height), _values);
    _buildLineLayersForValuesAndLabelsUsingIndexes(_values, _labels, indexes);
    _layoutLines();
    _installRows();
}

std::string GXMetadataLinesLayer::accessibilityLabel() const {
    std::string text;
    for (const auto& row : _lineLayers) {
        if (!text.empty()) text += ", ";
        text += row->accessibilityLabel();
    }
    return text;
}

void GXMetadataLinesLayer::_setLineHeightUsingValuesAndLabels(const pf::Value& values,
                                                             const pf::Value& labels) {
    if (values.count() == 0 || labels.count() == 0) {
        _lineHeight = 0;
        return;
    }
    auto theme = GXThemeInfo::sharedTheme();
    const pf::Value& label = labels[0];
    pf::Ref<pf::AttributedString> measured;
    if (auto text = label.objectValueAs<GXTextControl>()) {
        // An empty label text says nothing about the height: the earlier one stays.
        if (!text->attributedString() || text->text().empty()) return;
        measured = pf::make<pf::AttributedString>(text->text(),
                                                  text->attributedString()->attributesAtIndex(0));
    } else if (label.isNull()) {
        measured = pf::make<pf::AttributedString>(displayString(values[0]),
                                                  theme->metadataLineAttributes());
    } else {
        measured = pf::make<pf::AttributedString>(displayString(label),
                                                  theme->metadataLabelAttributes());
    }
    _lineHeight = float(typographicBounds(*measured).height) + _extraLineHeight;
}

std::vector<size_t> GXMetadataLinesLayer::_visibleMetadataIndexesForHeightAndValues(
    float height, const pf::Value& values) const {
    std::vector<size_t> indexes;
    if (height <= 0 || _lineHeight <= 0 || height < _lineHeight) return indexes;
    auto most = size_t(std::trunc(height / _lineHeight));
    for (size_t i = 0; i < values.count() && indexes.size() < most; ++i) {
        const pf::Value& value = values[i];
        // A control always shows something; other values only when their text is not empty.
        if (!value.objectValueAs<GXControl>() && displayString(value).empty()) continue;
        indexes.push_back(i);
    }
    return indexes;
}

void GXMetadataLinesLayer::_buildLineLayersForValuesAndLabelsUsingIndexes(
    const pf::Value& values, const pf::Value& labels, const std::vector<size_t>& indexes) {
    auto theme = GXThemeInfo::sharedTheme();
    std::vector<pf::Ref<GXMetadataLineLayer>> rows;
    for (size_t index : indexes) {
        const pf::Value& labelValue = labels[index];
        pf::Ref<GXControl> label = labelValue.objectValueAs<GXControl>();
        if (!label && !labelValue.isNull()) {
            std::string text = displayString(labelValue);
            if (!_delimeterDisabled) text += GXLocalizedString("MetadataLabelSeparator");
            label = textControl(text, theme->metadataLabelAttributes());
        }
        const pf::Value& valueValue = values[index];
        pf::Ref<GXControl> value = valueValue.objectValueAs<GXControl>();
        if (!value && !valueValue.isNull()) {
            value = textControl(displayString(valueValue),
                                _useMultiLineMetadata ? theme->multiLineMetadataLineAttributes()
                                                      : theme->metadataLineAttributes());
        }
        rows.push_back(pf::make<GXMetadataLineLayer>(std::move(label), std::move(value)));
    }
    _lineLayers = std::move(rows);
}

float GXMetadataLinesLayer::_widthOfWidestLabel() const {
    double widest = 0;
    for (const auto& row : _lineLayers) {
        auto* text = dynamic_cast<GXTextControl*>(row->label());
        if (!text || !text->attributedString()) continue;
        widest = std::max(widest, typographicBounds(*text->attributedString()).width);
    }
    return float(widest);
}

void GXMetadataLinesLayer::_layoutLines() {
    float labelWidth = _widthOfWidestLabel();
    pf::Size size = bounds().size;
    double e = _extraLineHeight;
    double y = size.height - e;
    for (const auto& row : _lineLayers) {
        row->setMaxLabelWidth(labelWidth);
        double h = row->sizeThatFits({size.width, DBL_MAX}).height;
        y -= h;
        // A blank label continues the line above, without the spacing between lines.
        if (labelText(*row) == " ") y += e;
        row->setFrame({0, y, size.width, h});
        y -= e;
    }
}

void GXMetadataLinesLayer::_installRows() {
    std::vector<pf::Ref<GXControl>> children(_lineLayers.begin(), _lineLayers.end());
    setControls(children);
}
