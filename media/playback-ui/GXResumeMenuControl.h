#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXImageControl;
class GXListControl;
class GXTextControl;
class PFColor;
namespace pf {
class Image;
}

// A small centred menu over a blurred, dimmed picture: an optional title over a list, and an
// optional footnote near the bottom. The owner gives the list its provider. Main thread.
class GXResumeMenuControl : public GXControl {
public:
    GXResumeMenuControl();

    static PFColor* blurControlBackgroundColor();

    void setTitle(const std::string& title);
    std::optional<std::string> title() const;
    void setFootnote(const std::string& footnote);
    std::optional<std::string> footnote() const;
    GXListControl* list() const { return _resumeMenu.get(); }
    GXImageControl* blurControl() const { return _blurControl.get(); }
    GXTextControl* titleControl() const { return _title.get(); }
    GXTextControl* footnoteControl() const { return _footnote.get(); }
    // Shown blurred behind the menu.
    void setImage(pf::Ref<pf::Image> image);
    float blurOversizeFactor() const { return _blurOversizeFactor; }
    void setBlurOversizeFactor(float factor);

    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;

private:
    ~GXResumeMenuControl() override;

    pf::Ref<GXTextControl> _title;
    pf::Ref<GXTextControl> _footnote;
    pf::Ref<GXListControl> _resumeMenu;
    pf::Ref<GXImageControl> _blurControl;
    float _blurOversizeFactor = 1.0f;
};
