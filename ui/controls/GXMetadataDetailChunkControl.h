#pragma once

#include "ui/controls/GXMetadataContainer.h"
#include "ui/core/controls/GXControl.h"

// One column of a detail page: a label on top and its entries under it, without gaps; what does
// not fit the height is not shown.
class GXMetadataDetailChunkControl : public GXControl, public GXMetadataContainer {
public:
    GXMetadataDetailChunkControl();

    // Values and labels are controls; only the first label is used.
    void setMetadataWithLabels(const pf::Value& values, const pf::Value& labels) override;
    bool leftAlignLabel() const { return _leftAlignLabel; }
    void setLeftAlignLabel(bool left) { _leftAlignLabel = left; }

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~GXMetadataDetailChunkControl() override;

private:
    bool _leftAlignLabel = false;
};
