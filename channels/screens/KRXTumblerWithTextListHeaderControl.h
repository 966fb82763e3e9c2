#pragma once

#include "ui/core/controls/GXControl.h"

class GXTextControl;
class GXTumblerControl;

// The header of a list page that steps through lists with a tumbler, with a line of text above
// or (by default) below it. Remote events go to the tumbler; the hosting screen is its data
// source and delegate and fills the text and the width limit. Main thread.
class KRXTumblerWithTextListHeaderControl final : public GXControl {
public:
    KRXTumblerWithTextListHeaderControl();

    GXTumblerControl* tumbler() const { return _tumbler.get(); }
    GXTextControl* customText() const { return _customText.get(); }
    bool customTextOnTop() const { return _customTextOnTop; }
    void setCustomTextOnTop(bool onTop);
    // 0 means no limit.
    float tumblerMaxWidth() const { return _tumblerMaxWidth; }
    void setTumblerMaxWidth(float width) { _tumblerMaxWidth = width; }

    bool gxEventAction(GXEvent& event) override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~KRXTumblerWithTextListHeaderControl() override;

private:
    pf::Ref<GXTumblerControl> _tumbler;
    pf::Ref<GXTextControl> _customText;
    bool _customTextOnTop = false;
    float _tumblerMaxWidth = 0;
};
