#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>
#include <vector>

class GXMultiPartWidgetLayer;
class GXTextControl;
class KRXImage;

// One tab of a tab bar: a label over a three-part background (left edge, stretched centre,
// right edge) that the bar picks by the tab's place and state.
class GXTabControlItem : public GXControl {
public:
    GXTabControlItem();

    pf::Value opaqueIdentifier() const { return _opaqueIdentifier; }
    void setOpaqueIdentifier(pf::Value identifier) { _opaqueIdentifier = std::move(identifier); }
    std::string label() const;
    void setLabel(const std::string* label);
    void setLabel(const std::string& label) { setLabel(&label); }
    void setLabelAttributes(const pf::Value& attributes);
    void setLabelOpacity(float opacity);
    // Left edge, centre and right edge; an empty array is ignored.
    void setTabImages(const std::vector<pf::Ref<KRXImage>>& images);
    const std::vector<pf::Ref<KRXImage>>& tabImages() const { return _tabImages; }
    GXTextControl* labelControl() const { return _label.get(); }

    void layoutSubcontrols() override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

protected:
    ~GXTabControlItem() override;

private:
    pf::Value _opaqueIdentifier;
    pf::Ref<GXMultiPartWidgetLayer> _baseControl;
    pf::Ref<GXTextControl> _label;
    std::vector<pf::Ref<KRXImage>> _tabImages;
};
