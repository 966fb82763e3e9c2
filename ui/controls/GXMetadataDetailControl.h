#pragma once

#include "ui/controls/GXMetadataContainer.h"
#include "ui/core/controls/GXControl.h"

// A detail page: a row of equal-width columns ("Cast", "Director" …), each added as a label with
// its entries. The first column reaches a little below the page.
class GXMetadataDetailControl : public GXControl, public GXMetadataContainer {
public:
    GXMetadataDetailControl();

    void setMetadataWithLabels(const pf::Value& values, const pf::Value& labels) override;
    // A new column of these entry controls under the label (none when null).
    void addDetailsWithLabel(const pf::Value& values, pf::Ref<GXControl> label);

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~GXMetadataDetailControl() override;
};
