#pragma once

#include "ui/controls/GXMetadataContainer.h"
#include "ui/core/controls/GXControl.h"

#include <vector>

class GXMetadataLineLayer;

// A column of label/value lines (year, genre, length …) as many as fit the height. Lines whose
// value shows as nothing take no room.
class GXMetadataLinesLayer : public GXControl, public GXMetadataContainer {
public:
    GXMetadataLinesLayer();

    // Stores the arrays; the rows are built at the next layout.
    void setMetadataWithLabels(const pf::Value& values, const pf::Value& labels) override;
    // Builds the rows now for these arrays (not stored) and takes the size they need.
    void setMetadataWithLabelsFrameWidthMaxHeight(const pf::Value& values, const pf::Value& labels,
                                                  float frameWidth, float maxHeight);
    void resetFrameWidthMaxHeight(float frameWidth, float maxHeight);

    bool delimeterDisabled() const { return _delimeterDisabled; }
    void setDelimeterDisabled(bool disabled) { _delimeterDisabled = disabled; }
    bool useMultiLineMetadata() const { return _useMultiLineMetadata; }
    void setUseMultiLineMetadata(bool use) { _useMultiLineMetadata = use; }
    float extraLineHeight() const { return _extraLineHeight; }
    void setExtraLineHeight(float height) { _extraLineHeight = height; }
    const std::vector<pf::Ref<GXMetadataLineLayer>>& lineLayers() const { return _lineLayers; }
    const pf::Value& values() const { return _values; }
    const pf::Value& labels() const { return _labels; }
    float lineHeight() const { return _lineHeight; }

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~GXMetadataLinesLayer() override;

private:
    void _setLineHeightUsingValuesAndLabels(const pf::Value& values, const pf::Value& labels);
    std::vector<size_t> _visibleMetadataIndexesForHeightAndValues(float height,
                                                                  const pf::Value& values) const;
    void _buildLineLayersForValuesAndLabelsUsingIndexes(const pf::Value& values,
                                                        const pf::Value& labels,
                                                        const std::vector<size_t>& indexes);
    float _widthOfWidestLabel() const;
    void _layoutLines();
    void _installRows();

    pf::Size _sizeThatFits;
    float _lineHeight = 0;
    bool _delimeterDisabled = false;
    bool _useMultiLineMetadata = false;
    std::vector<pf::Ref<GXMetadataLineLayer>> _lineLayers;
    pf::Value _values;
    pf::Value _labels;
    float _extraLineHeight = 0;
};
