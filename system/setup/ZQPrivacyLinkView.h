#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXTextControl;
class KRXImage;
class ZQPrivacyLinkButton;

// A caption above a focusable link button that opens a privacy text; settings screens and the
// privacy welcome place it under their content.
class ZQPrivacyLinkView final : public GXControl {
public:
    static constexpr float kCaptionGap = 30;

    // The large-icon flag is taken for the callers' sake; the icon keeps the size given.
    ZQPrivacyLinkView(std::string caption, std::string buttonText, pf::Ref<KRXImage> image, pf::Size imageSize,
                      bool useLargeIcon);

    ZQPrivacyLinkButton* linkButton() const { return _linkButton.get(); }
    GXTextControl* captionView() const { return _captionView.get(); }
    const std::string& captionText() const { return _captionText; }
    const std::string& buttonText() const { return _buttonText; }

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    GXControl* initialFocus() override;

private:
    ~ZQPrivacyLinkView() override;

    pf::Ref<ZQPrivacyLinkButton> _linkButton;
    pf::Ref<GXTextControl> _captionView;
    std::string _captionText;
    std::string _buttonText;
};
