#pragma once

#include "ui/core/controls/GXControl.h"

// One label/value row of the metadata lines: the label right-aligned against the label column
// and standing at the top, the value a little after the column.
class GXMetadataLineLayer : public GXControl {
public:
    // A null value becomes an empty control, so a row always has one.
    GXMetadataLineLayer(pf::Ref<GXControl> label, pf::Ref<GXControl> value);

    GXControl* label() const { return _labelLayer.get(); }
    GXControl* value() const { return _valueLayer.get(); }
    float maxLabelWidth() const { return _maxLabelWidth; }
    void setMaxLabelWidth(float width);

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~GXMetadataLineLayer() override;

private:
    pf::Ref<GXControl> _labelLayer;
    pf::Ref<GXControl> _valueLayer;
    float _maxLabelWidth = 0;
};
