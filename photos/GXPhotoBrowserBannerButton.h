#pragma once

#include "ui/controls/GXTextControl.h"

// A button of a photo header or a markup document's banner: a focusable text. Its drawing is
// the plain text control's until the photo headers give it their own.
class GXPhotoBrowserBannerButton : public GXTextControl {
public:
    GXPhotoBrowserBannerButton();

    static pf::Value defaultTextAttributes();
    void setAttributedText(pf::Ref<pf::AttributedString> text);

protected:
    ~GXPhotoBrowserBannerButton() override;
};

// Lets markup documents' banners make these buttons.
void GXInstallPhotoBrowserBannerButtonMaker();
