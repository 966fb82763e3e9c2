#pragma once

#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXImageControl;
class GXTextControl;
class KRXImage;

// What the display-recovery screen shows above its list: the maker's logo, the mode being shown,
// the countdown to the next change and the question whether the logo can be seen. Follows its
// parent's size.
class KRXBSRLayer final : public GXControl {
public:
    KRXBSRLayer();

    // The mode's name, shown as "now displaying".
    void setCurrentResolutionString(const std::string& text);
    // None shows a blank.
    void setSecondsLeftBeforeNextDisplayModeChangeString(const std::optional<std::string>& text);

    GXImageControl* zeltoLogo() const { return _zeltoLogo.get(); }
    GXTextControl* currentResolutionLabel() const { return _currentResolutionLabel.get(); }
    GXTextControl* countDownToNextResolutionLabel() const { return _countDownToNextResolutionLabel.get(); }
    GXTextControl* canYouSeeTheZeltoLogoLabel() const { return _canYouSeeTheZeltoLogoLabel.get(); }
    // The logo in place of the shipped picture.
    void setLogoImage(pf::Ref<KRXImage> image);

    void layoutSubcontrols() override;

    static pf::Value _centeredTextAttributesForAttributes(const pf::Value& attributes);
    static pf::Value _bsrCountDownLabelAttributes();

private:
    ~KRXBSRLayer() override;
    // Places a text at its own size, centred, at `y`.
    void placeText(GXTextControl& label, double y) const;

    pf::Ref<GXImageControl> _zeltoLogo;
    pf::Ref<GXTextControl> _currentResolutionLabel;
    pf::Ref<GXTextControl> _countDownToNextResolutionLabel;
    pf::Ref<GXTextControl> _canYouSeeTheZeltoLogoLabel;
};
