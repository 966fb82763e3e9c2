#pragma once

#include "ui/core/controls/GXControl.h"

class GXHeaderControl;
class GXTabControl;

// A screen header with a bar of tabs under it, focused as one control: every remote event goes
// to the tabs, so Left and Right change the tab while the header only shows the title.
class KRXRadioHeaderWithTabControl final : public GXControl {
public:
    KRXRadioHeaderWithTabControl();

    GXHeaderControl* headerControl() const { return _headerControl.get(); }
    GXTabControl* tabControl() const { return _tabControl.get(); }
    // Normalised height between the header and the tabs.
    double spacing() const { return _spacing; }
    void setSpacing(double spacing);

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;
    std::string accessibilityLabel() const override;

private:
    ~KRXRadioHeaderWithTabControl() override;

    pf::Ref<GXHeaderControl> _headerControl;
    pf::Ref<GXTabControl> _tabControl;
    double _spacing = 0;
};
