#pragma once

#include "ui/controls/GXHeaderControl.h"

// The header of a channel's privacy welcome: the title and message of a screen header, with a
// control (the privacy link) below them at the bottom edge. The header takes the focus exactly
// when that control does. Main thread.
class KRXPrivacyWelcomeHeader final : public GXHeaderControl {
public:
    KRXPrivacyWelcomeHeader();

    GXControl* bottomControl() const { return _bottomControl.get(); }
    // The same control again changes nothing; another one takes the old one's place.
    void setBottomControl(pf::Ref<GXControl> control);
    // Normalised to the screen's height.
    float bottomControlSpacing() const { return _bottomControlSpacing; }
    void setBottomControlSpacing(float spacing);

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    GXControl* initialFocus() override;

    // Moves the subtitle and the icon up above the bottom control.
    void _repositionExistingControls();

private:
    ~KRXPrivacyWelcomeHeader() override;
    double spacingInPoints() const;

    pf::Ref<GXControl> _bottomControl;
    float _bottomControlSpacing = 0;
};
