#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXTextControl;
namespace pf {
class AttributedString;
class Image;
}  // namespace pf

// The activity indicator: a picture of twelve spokes, drawn once, turned in twelve steps a second
// by a layer animation while the control is active and spins. An inactive spinner shows nothing.
class GXWaitSpinnerControl : public GXControl {
public:
    GXWaitSpinnerControl();
    static constexpr const char* kAnimationKey = "SpinnerGroupAnimation";

    bool spins() const { return _spins; }
    void setSpins(bool spins);
    pf::Image* spinnerImage() const { return _spinnerImage.get(); }

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

protected:
    ~GXWaitSpinnerControl() override;

private:
    void _setAnimation();
    void stopAnimation();

    bool _spins = false;
    pf::Ref<pf::Image> _spinnerImage;
};

// A spinning spinner above a centred prompt, the waiting content of whole screens.
class GXWaitPromptControl : public GXControl {
public:
    GXWaitPromptControl();
    static pf::Value themeAttributes();

    void setPrompt(pf::Ref<pf::AttributedString> prompt);
    pf::AttributedString* prompt() const;
    // Empty for an empty text; a prompt set even so moves the spinner to its place.
    void setPromptText(const std::string& text);
    std::string promptText() const;
    GXWaitSpinnerControl* spinner() const { return _spinner.get(); }
    GXTextControl* promptControl() const { return _prompt.get(); }

    void layoutSubcontrols() override;
    void controlWasActivated() override;
    bool isAccessibilityElement() const override { return true; }
    bool accessibilityOutputsRange() const { return false; }
    std::string accessibilityLabel() const override;

protected:
    ~GXWaitPromptControl() override;

private:
    pf::Ref<GXWaitSpinnerControl> _spinner;
    pf::Ref<GXTextControl> _prompt;
};
