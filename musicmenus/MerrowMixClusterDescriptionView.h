#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXMarqueeTextControl;
class GXTextControl;

// The text under the selected Merrow mix tile: the mix's name, the "Based on" label and the
// artists the mix is based on (scrolling when too wide). Main thread.
class MerrowMixClusterDescriptionView final : public GXControl {
public:
    MerrowMixClusterDescriptionView();

    std::string clusterName() const;
    void setClusterName(const std::string& name);
    std::string basedOnText() const;
    void setBasedOnText(const std::string& text);

    GXTextControl* nameControl() const { return _clusterNameControl.get(); }
    GXTextControl* basedOnLabelControl() const { return _basedOnLabelControl.get(); }
    GXMarqueeTextControl* basedOnTextControl() const { return _basedOnTextControl.get(); }

    void layoutSubcontrols() override;

private:
    ~MerrowMixClusterDescriptionView() override;

    pf::Ref<GXTextControl> _clusterNameControl;
    pf::Ref<GXTextControl> _basedOnLabelControl;
    pf::Ref<GXMarqueeTextControl> _basedOnTextControl;
};
