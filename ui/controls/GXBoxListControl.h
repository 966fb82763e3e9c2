#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <vector>

class GXBackdropGradientControl;
class GXListControl;
class GXProvider;

// A box of a context menu: a list of providers' rows over a backdrop gradient.
class GXBoxListControl final : public GXControl {
public:
    GXBoxListControl();

    void setProvider(pf::IRef<GXProvider> provider);
    void setProviders(std::vector<pf::IRef<GXProvider>> providers);
    const std::vector<pf::IRef<GXProvider>>& providers() const;
    void setSelectedIndex(int64_t index);
    float listHeightToMaximum(float maximum) const;
    GXListControl* list() const { return _list.get(); }

    void layoutSubcontrols() override;

private:
    ~GXBoxListControl() override;

    pf::Ref<GXListControl> _list;
    pf::Ref<GXBackdropGradientControl> _gradient;
};
