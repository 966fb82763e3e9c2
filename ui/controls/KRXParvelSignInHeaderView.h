#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXImageControl;
class GXTextControl;
class KRXImage;

// The header of the cloud account's sign-in screens: a title, the service's picture and two
// instruction texts, stacked top to bottom and centred. It sizes itself to what it shows (an
// empty text takes no room); a screen that shows it may widen its list to it.
class KRXParvelSignInHeaderView : public GXControl {
public:
    KRXParvelSignInHeaderView();
    static pf::Ref<KRXParvelSignInHeaderView> control();

    void setTitle(const std::string& title);
    void setMainImage(pf::Ref<KRXImage> image);
    void setInstructionText(const std::string& text);
    void setLowerInstructionText(const std::string& text);

    std::string title() const;
    std::string instructionText() const;
    std::string lowerInstructionText() const;
    KRXImage* mainImage() const;

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    // The width the texts are set in, in design units of the 1280 x 720 screen.
    static constexpr float kDesignWidth = 520;

protected:
    ~KRXParvelSignInHeaderView() override;

private:
    void setText(GXTextControl& control, const std::string& text, float pointSize, int style);
    // The pieces in order from the top with their heights; the hidden ones are left out.
    std::vector<std::pair<GXControl*, float>> stack(float width) const;

    pf::Ref<GXTextControl> _title;
    pf::Ref<GXImageControl> _image;
    pf::Ref<GXTextControl> _instructions;
    pf::Ref<GXTextControl> _lowerInstructions;
};
