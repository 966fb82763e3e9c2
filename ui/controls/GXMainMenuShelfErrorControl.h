#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXTextControl;

// The top shelf's error message: a line of text over a line of subtext.
class GXMainMenuShelfErrorControl : public GXControl {
public:
    GXMainMenuShelfErrorControl();

    void setText(const std::string& text);
    std::string text() const;
    void setSubtext(const std::string& subtext);
    std::string subtext() const;
    GXTextControl* textControl() const { return _text.get(); }
    GXTextControl* subtextControl() const { return _subtext.get(); }

    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~GXMainMenuShelfErrorControl() override;

private:
    pf::Ref<GXTextControl> _text;
    pf::Ref<GXTextControl> _subtext;
};
